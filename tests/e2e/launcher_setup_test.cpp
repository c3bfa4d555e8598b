// qlm --setup: the first net of a new user in a scratch HOME, the file it
// writes in the user's encoding, the nets added to the file in use, and runs
// on the nets it made. The new user's files lie where the system keeps
// them: below ~/.config and ~/.local/share on POSIX systems, in %APPDATA%
// and %LOCALAPPDATA% on Windows.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/e2e/launcher_fixture.h"

namespace {

// A path spelled with the system's separator: "\\" on Windows.
std::string systemSpelled(const std::string& path) {
    std::string spelled = path;
    if (runningOnWindows()) {
        std::replace(spelled.begin(), spelled.end(), '/', '\\');
    }
    return spelled;
}

// The configuration directory and the shared directories below the scratch
// HOME, as the program spells them (the test support sets APPDATA and
// LOCALAPPDATA below HOME on Windows).
const std::string kConfig = onThisSystem(".config/qlm/", "AppData/Roaming\\qlm\\");
const std::string kSharedRoot = onThisSystem(".local/share/qlm/", "AppData/Local\\qlm\\");
// A path below the shared directories, e.g. shared("log/MyNet/").
std::string shared(const std::string& below) {
    return kSharedRoot + systemSpelled(below);
}
const std::string kDefinition = kConfig + "QLM.DEF";
// The path of a definition file found in use, as the program names it: on
// Windows a found file's path is spelled with "\\" throughout.
std::string foundPath(const std::string& path) {
    return onThisSystem(path, systemSpelled(path));
}
const std::string kMade = "  \x1b[33m作りました:\x1b[m ";
// The main prompt with every command offered.
const std::string kEveryCommand = "\x1b[36mﾒｲﾝ\x1b[m (\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O,@\x1b[m) >";
const std::string kWarning = "コンバータ(使用可能なコマンド)が指定してありません。";

// Every key of the definition file, as the written file must hold it.
const char* const kKeys[] = {"ｴﾃﾞｨﾀ名",     "ﾓｱｽｲｯﾁ",      "ﾍｯﾀﾞﾌﾗｯｼｭ",  "引用符",     "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ",
                             "ｱｯﾌﾟﾃﾞｨﾚｸﾄﾘ", "ﾀﾞｳﾝﾃﾞｨﾚｸﾄﾘ", "LOGﾃﾞｨﾚｸﾄﾘ", "TMPﾃﾞｨﾚｸﾄﾘ", "LOG名",
                             "ID頭文字",    "ｻｲﾝｱｯﾌﾟ",     "ｺﾝﾊﾞｰﾀ名",   "前起動ｿﾌﾄ1", "後起動ｿﾌﾄ1"};

// The file's lines without their CR LF; a line without CR is reported.
std::vector<std::string> crlfSplit(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(line.ends_with("\r")) << toUtf8(line);
        if (line.ends_with("\r")) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

bool holdsLine(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

Scenario setupIn(const std::string& callName) {
    Scenario scenario;
    scenario.args = {"--setup", callName};
    return scenario;
}

// The same scratch HOME again, kept for the next step.
Scenario again(const RunResult& earlier, const std::vector<std::string>& args) {
    Scenario scenario;
    scenario.directory = earlier.directory;
    scenario.keep = true;
    scenario.args = args;
    return scenario;
}

// A capture that reaches the main prompt, for a net whose member IDs begin
// with the prefix.
std::string captureFor(const std::string& idPrefix) {
    return crlfLines({"ようこそ", "User ID  = " + idPrefix + "0001", "ﾒｲﾝ (N,B,M,O) >", "さようなら"});
}

// The editor of a net without an ｴﾃﾞｨﾀ名, writing one line into the body:
// qlm-edit beside the program on POSIX systems; Notepad on Windows, which the
// command processor looks for in the working directory first, where a batch
// file stands in for it.
const std::string kEditorFile = onThisSystem("bin/qlm-edit", "notepad.bat");
const std::string kEditor = onThisSystem("#!/bin/sh\nprintf 'Hello\\r\\n' > \"$1\"\n", "@echo Hello> %1\r\n");

// The permission bits of a file.
unsigned modeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(Setup, WritesACommentedDefinitionAndTheSharedDirectories) {
    RunResult result = runScenario(setupIn("MyNet"));
    EXPECT_EQ(result.exitStatus, 0);
    const std::string root = result.directory + "/";
    EXPECT_TRUE(sameBytes(
        result.output, bannerOutput() + kMade + root + kConfig + "\n" + kMade + root + kDefinition +
                           "（#NET(MyNet)、ID頭文字 MYNE）\n" + kMade + root + shared("txt/") + "\n" + kMade +
                           root + shared("up/") + "\n" + kMade + root + shared("down/") + "\n" + kMade +
                           root + shared("log/") + "\n" + kMade + root + shared("tmp/") + "\n" + kMade +
                           root + shared("log/MyNet/") +
                           "\n\n  \x1b[33m次にすること:\x1b[m\n    1. 通信ソフトが保存したキャプチャログを " +
                           root + shared("log/MyNet/") +
                           " に置きます。\n    2. qlm MyNet で始めます。\n    3. コンバータを決めたら、" +
                           root + kDefinition + " の #NET(MyNet) の ｺﾝﾊﾞｰﾀ名 をその名前に書き換えます。\n"));
    for (const char* directory : {"txt", "up", "down", "log", "tmp", "log/MyNet"}) {
        EXPECT_TRUE(result.exists(shared(directory))) << directory;
    }
    // Shift-JIS with CR LF in the C locale; the directories as the system
    // spells them, "~/" standing for HOME where the system has one.
    const std::vector<std::string> lines = crlfSplit(result.file(kDefinition));
    const std::string sharedSpelled = onThisSystem("~/" + kSharedRoot, root + kSharedRoot);
    for (const std::string& wanted :
         {std::string("#NET(MyNet)"), std::string("LOG名→MyNet/*.LOG"), std::string("ID頭文字→MYNE"),
          std::string("ｺﾝﾊﾞｰﾀ名→なし"), "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→" + sharedSpelled + systemSpelled("txt/"),
          "LOGﾃﾞｨﾚｸﾄﾘ→" + sharedSpelled + systemSpelled("log/")}) {
        EXPECT_TRUE(holdsLine(lines, wanted)) << toUtf8(wanted);
    }
    // The comments speak of this system's editor, separator and commands;
    // no line of another system nor a tag is left.
    for (const std::string& wanted :
         {onThisSystem(";ｴﾃﾞｨﾀ名→qlm-edit", ";ｴﾃﾞｨﾀ名→notepad"),
          onThisSystem("; ディレクトリは「/」で終わるように書きます。「~/」はホームディレクトリです。",
                       "; ディレクトリは「\\」で終わるように書きます。"),
          onThisSystem(";後起動ｿﾌﾄ1→!cnv $T/$I.SIM", ";後起動ｿﾌﾄ1→!cnv $T\\$I.SIM")}) {
        EXPECT_TRUE(holdsLine(lines, wanted)) << toUtf8(wanted);
    }
    for (const std::string& line : lines) {
        EXPECT_TRUE(!line.starts_with("{") && lacks(line, onThisSystem("notepad", "qlm-edit")))
            << toUtf8(line);
    }
    // Each key, set or left commented out, has a Japanese comment above it.
    for (const char* key : kKeys) {
        auto keyLine = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(key) || line.starts_with(std::string(";") + key);
        });
        ASSERT_NE(keyLine, lines.end()) << toUtf8(key);
        ASSERT_NE(keyLine, lines.begin());
        EXPECT_TRUE((keyLine - 1)->starts_with("; ") || (keyLine - 1)->starts_with(";ｻｲﾝ")) << toUtf8(key);
    }
}

// The file is written in the user's own encoding, and a later run of the
// net reads it without a word about its encoding.
struct LocaleCase {
    const char* name;
    const char* lang;
    bool utf8;
};

class SetupLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(SetupLocale, WritesTheFileInTheLocalesEncoding) {
    const LocaleCase& c = GetParam();
    if (c.utf8) {
        SKIP_ON_WINDOWS("the Windows console speaks code page 932 whatever the locale says");
    }
    Scenario scenario = setupIn("MyNet");
    scenario.env["LANG"] = c.lang;
    scenario.keep = true;
    RunResult setup = runScenario(scenario);
    EXPECT_EQ(setup.exitStatus, 0);
    const std::string text = setup.file(kDefinition);
    const std::string prefixLine = "ID頭文字→MYNE";
    if (c.utf8) {
        EXPECT_NE(text.find(toUtf8(prefixLine) + "\n"), std::string::npos);
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(text.find(prefixLine), std::string::npos);
    } else {
        EXPECT_NE(text.find(prefixLine + "\r\n"), std::string::npos);
        EXPECT_EQ(text.find(toUtf8(prefixLine)), std::string::npos);
    }

    Scenario run = again(setup, {"MyNet"});
    run.keep = false;
    run.env["LANG"] = c.lang;
    run.files[shared("log/MyNet/MyNet0101.LOG")] = captureFor("MYNE");
    run.keys = "@\nY\n";
    RunResult result = runScenario(run);
    EXPECT_EQ(result.exitStatus, 0);
    const std::string prompt = "ﾒｲﾝ";
    EXPECT_TRUE(containsInOrder(result.output, {c.utf8 ? toUtf8(prompt) : prompt}));
    EXPECT_TRUE(lacks(result.output, "UTF-8"));
    EXPECT_TRUE(lacks(result.output, kNoConverterPrompt));
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupLocale,
                         ::testing::Values(LocaleCase{"CLocale", "C", false},
                                           LocaleCase{"Utf8Locale", "C.UTF-8", true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Three nets made one after another share the directories, each with its
// own capture folder and ID prefix, so that each records into its own
// request file and a later setup leaves the earlier records alone.
TEST(Setup, ThreeNetsOneAfterAnother) {
    Scenario first = setupIn("First");
    first.keep = true;
    first.executables[kEditorFile] = kEditor;
    RunResult made = runScenario(first);
    EXPECT_EQ(made.exitStatus, 0);
    const std::string root = made.directory + "/";
    const std::string definition = foundPath(root + kDefinition);

    // The first net records a profile.
    Scenario firstRun = again(made, {"First"});
    firstRun.files[shared("log/First/First0101.LOG")] = captureFor("FIRS");
    firstRun.keys = "P\n\nO\nY\n";
    RunResult firstResult = runScenario(firstRun);
    EXPECT_EQ(firstResult.exitStatus, 0) << toUtf8(firstResult.output);
    const std::string firstRecords = made.file(shared("txt/FIRS.SIM"));
    EXPECT_TRUE(sameBytes(firstRecords, crlfLines({"TITLE:", "BOARD:", "RES  :", "TYPE :PROF",
                                                   "FILE :" + root + shared("txt/FIRS_0.TXT"), ""})));
    chmod(definition.c_str(), 0640);
    const std::string before = made.file(kDefinition);

    struct Later {
        std::string callName;
        std::string idPrefix;
    };
    // "FirstB" begins like "First": its prefix gives way to a number.
    for (const Later& later : {Later{"Second", "SECO"}, Later{"FirstB", "FIR2"}}) {
        RunResult added = runScenario(again(made, {"--setup", later.callName}));
        EXPECT_EQ(added.exitStatus, 0) << later.callName;
        const std::string folder = root + shared("log/" + later.callName + "/");
        EXPECT_TRUE(containsInOrder(
            added.output,
            {bannerOutput() + "  \x1b[33m書き足しました:\x1b[m " + definition + " に #NET(" + later.callName +
                 ")（ID頭文字 " + later.idPrefix + "）\n" + kMade + folder + "\n",
             "1. 通信ソフトが保存したキャプチャログを " + folder + " に置きます。"}))
            << later.callName;
        const std::vector<std::string> lines = crlfSplit(made.file(kDefinition));
        EXPECT_TRUE(holdsLine(lines, "#NET(" + later.callName + ")"));
        EXPECT_TRUE(holdsLine(lines, "LOG名→" + later.callName + "/*.LOG"));
        EXPECT_TRUE(holdsLine(lines, "ID頭文字→" + later.idPrefix));
        if (!runningOnWindows()) {
            EXPECT_EQ(modeOf(definition), 0640u) << later.callName;
        }

        Scenario laterRun = again(made, {later.callName});
        laterRun.files[shared("log/" + later.callName + "/A.LOG")] = captureFor(later.idPrefix);
        laterRun.keys = "P\n\nO\nY\n";
        RunResult laterResult = runScenario(laterRun);
        EXPECT_EQ(laterResult.exitStatus, 0) << toUtf8(laterResult.output);
        EXPECT_TRUE(containsInOrder(laterResult.output, {kEveryCommand, "書き込みました。"}));
        EXPECT_TRUE(lacks(laterResult.output, kWarning));
        EXPECT_TRUE(sameBytes(made.file(shared("txt/" + later.idPrefix + ".SIM")),
                              crlfLines({"TITLE:", "BOARD:", "RES  :", "TYPE :PROF",
                                         "FILE :" + root + shared("txt/" + later.idPrefix + "_0.TXT"), ""})));
    }
    // The old text stays byte for byte ahead of the added blocks.
    EXPECT_TRUE(made.file(kDefinition).starts_with(before));
    EXPECT_TRUE(sameBytes(made.file(shared("txt/FIRS.SIM")), firstRecords));

    // A name given twice, in any letters, is refused and changes nothing.
    const std::string all = made.file(kDefinition);
    Scenario twice = again(made, {"--setup", "SECOND"});
    twice.keep = false;
    RunResult refused = runScenario(twice);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_TRUE(sameBytes(refused.output,
                          bannerOutput() + "  SECOND は " + definition + " にすでに登録されています。\n"));
    EXPECT_EQ(refused.file(kDefinition), all);
}

// A QLM.DEF in use that --setup did not write gets the block in its own
// encoding and line ends, after its last line, whatever it ended with; the
// capture folder lies in its LOG directory.
struct FormCase {
    const char* name;
    std::string text;  // the file in use
    bool utf8;
    std::string lineEnd;
};

class SetupAddsInTheFilesForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(SetupAddsInTheFilesForm, KeepsTheOldTextAndItsForm) {
    const FormCase& c = GetParam();
    Scenario scenario = setupIn("Other");
    scenario.files["QLM.DEF"] = c.text;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    const std::string text = result.file("QLM.DEF");
    ASSERT_TRUE(text.starts_with(c.text));
    std::string added = text.substr(c.text.size());
    const std::string header = "#NET(Other)" + c.lineEnd;
    EXPECT_NE(added.find(c.lineEnd + header), std::string::npos);
    const std::string logName = "LOG名→Other/*.LOG" + c.lineEnd;
    EXPECT_NE(added.find(c.utf8 ? toUtf8(logName) : logName), std::string::npos);
    if (c.lineEnd == "\n") {
        EXPECT_EQ(added.find('\r'), std::string::npos);
    }
    EXPECT_TRUE(containsInOrder(result.output,
                                {kMade + "logs/Other/\n", "キャプチャログを logs/Other/ に置きます。"}));
    EXPECT_TRUE(result.exists("logs/Other"));
    EXPECT_FALSE(result.exists(".config/qlm/QLM.DEF"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupAddsInTheFilesForm,
    ::testing::Values(FormCase{"ShiftJisWithCrLf",
                               crlfLines({"#DIRECTORY", "LOGﾃﾞｨﾚｸﾄﾘ→logs/ ; ログ", "#END"}), false, "\r\n"},
                      FormCase{"Utf8WithLfAndNoLastLineEnd",
                               toUtf8("#DIRECTORY\nLOGﾃﾞｨﾚｸﾄﾘ→logs/ ; ログ\n#END"), true, "\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A QLM.DEF reached through a link is replaced at its target, the link kept;
// a 0x1A that ends its text stays after the added block, which a run reads.
TEST(Setup, AddsThroughALinkAndBeforeTheEndOfText) {
    SKIP_ON_WINDOWS("its link is made by ln -s, and Windows links need rights a user seldom has");
    Scenario scenario = setupIn("Other");
    scenario.files["defs/real.def"] = crlfLines({"#NET(First)", "ID頭文字→FIRS", "#END"}) + "\x1a";
    scenario.setupCommand = "ln -s defs/real.def QLM.DEF";
    scenario.keep = true;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    EXPECT_TRUE(std::filesystem::is_symlink(result.directory + "/QLM.DEF"));
    const std::string text = result.file("defs/real.def");
    EXPECT_TRUE(text.starts_with(crlfLines({"#NET(First)", "ID頭文字→FIRS", "#END", ""})));
    EXPECT_TRUE(text.ends_with("#END\r\n\x1a"));
    EXPECT_EQ(text.find('\x1a'), text.size() - 1);

    Scenario list = again(result, {"-L"});
    list.keep = false;
    RunResult listed = runScenario(list);
    EXPECT_TRUE(containsInOrder(listed.output, {"First\n", "Other\n"}));
}

TEST(Setup, TakesADefinitionFileInOtherLettersAsThere) {
    Scenario scenario = setupIn("MyNet");
    scenario.files[kConfig + "qlm.def"] = "mine\r\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.listDirectory(kConfig), std::vector<std::string>{"qlm.def"});
    EXPECT_TRUE(result.file(kConfig + "qlm.def").starts_with("mine\r\n\r\n"));
    EXPECT_TRUE(containsInOrder(
        result.output, {"書き足しました:\x1b[m " + foundPath(result.directory + "/" + kConfig + "qlm.def")}));
}

TEST(Setup, RefusesACallNameThatIsNoPlainWord) {
    for (const std::string& name : {std::string(), std::string("a/b"), std::string(".."), std::string("-L"),
                                    std::string("a b"), std::string(31, 'n')}) {
        RunResult result = runScenario(setupIn(name));
        EXPECT_EQ(result.exitStatus, 2) << name;
        EXPECT_TRUE(containsInOrder(result.output, {"  呼び出し名には英数字と"})) << name;
        EXPECT_FALSE(result.exists(onThisSystem(".config", "AppData"))) << name;
        EXPECT_FALSE(result.exists(onThisSystem(".local", "AppData"))) << name;
    }
}

// Without a variable the user's directories come from, nothing is made and
// the variable is named.
TEST(Setup, NamesTheVariableItLacks) {
    const std::vector<std::string> variables = runningOnWindows()
                                                   ? std::vector<std::string>{"APPDATA", "LOCALAPPDATA"}
                                                   : std::vector<std::string>{"HOME"};
    for (const std::string& variable : variables) {
        Scenario scenario = setupIn("MyNet");
        scenario.unsetEnv = {variable};
        RunResult result = runScenario(scenario);
        EXPECT_EQ(result.exitStatus, 1) << variable;
        EXPECT_TRUE(
            sameBytes(result.output, bannerOutput() + "  環境変数 " + variable + " が設定されていません。\n"))
            << variable;
        EXPECT_FALSE(result.exists(onThisSystem(".config", "AppData"))) << variable;
        EXPECT_FALSE(result.exists(onThisSystem(".local", "AppData"))) << variable;
    }
}

// The net that --setup made runs as it stands: QLM.DEF is found in the
// user's configuration directory, the shared directories are found, the net
// says it has no converter yet (every command offered, no warning, no wait),
// and without an ｴﾃﾞｨﾀ名 the editor is the system's own: qlm-edit beside the
// program, asked for before the profile is composed, or Notepad. The end of
// the run names the request file, and only when there is one.
TEST(Setup, TheNetItMadeRuns) {
    Scenario setup = setupIn("MyNet");
    setup.keep = true;
    RunResult made = runScenario(setup);
    ASSERT_EQ(made.exitStatus, 0) << toUtf8(made.output);
    Scenario scenario = again(made, {"mynet"});
    scenario.files[shared("log/MyNet/MyNet0101.LOG")] = captureFor("MYNE");
    // Notepad is always there on Windows.
    if (!runningOnWindows()) {
        scenario.keys = "P\n@\nY\n";
        RunResult missing = runScenario(scenario);
        EXPECT_EQ(missing.exitStatus, 0);
        EXPECT_TRUE(containsInOrder(missing.output, {bannerOutput() + "\n" + kLoginLine, kEveryCommand,
                                                     "  \x1b[31mエディタ " + missing.directory +
                                                         "/bin/qlm-edit が見つかりません。\x1b[m\n\n"}));
        EXPECT_TRUE(lacks(missing.output, kWarning));
        EXPECT_TRUE(lacks(missing.output, "依頼ファイル"));
        EXPECT_FALSE(missing.exists(shared("txt/MYNE.SIM")));
    }

    scenario.executables[kEditorFile] = kEditor;
    scenario.keys = "P\n\nO\nY\n";
    scenario.keep = false;
    RunResult written = runScenario(scenario);
    EXPECT_TRUE(lacks(written.output, kWarning));
    EXPECT_EQ(written.exitStatus, 0);
    const std::string request = written.directory + "/" + shared("txt/MYNE.SIM");
    EXPECT_TRUE(sameBytes(written.file(shared("txt/MYNE.SIM")),
                          crlfLines({"TITLE:", "BOARD:", "RES  :", "TYPE :PROF",
                                     "FILE :" + written.directory + "/" + shared("txt/MYNE_0.TXT"), ""})));
    EXPECT_EQ(written.file(shared("txt/MYNE_0.TXT")), "Hello\r\n");
    EXPECT_TRUE(written.output.ends_with("\n  \x1b[33m依頼ファイル " + request +
                                         " に 1 件の依頼があります。見直すには: qlm -R MyNet\x1b[m\n"))
        << toUtf8(written.output);
}

}  // namespace
