// qlm --setup: the first net of a new user in a scratch HOME, the file it
// writes, what it never replaces, and a run on the net it made.
#include <sstream>

#include "tests/e2e/launcher_fixture.h"
#include "tests/support/system.h"

namespace {

const std::string kNet = ".local/share/qlm/MyNet/";
const std::string kDefinition = ".config/qlm/QLM.DEF";
const std::string kMade = "  \x1b[33m作りました:\x1b[m ";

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

Scenario setupIn(const std::string& callName) {
    Scenario scenario;
    scenario.args = {"--setup", callName};
    return scenario;
}

TEST(Setup, WritesACommentedDefinitionAndTheNetDirectories) {
    SKIP_ON_WINDOWS("qlm --setup writes the POSIX directories below $HOME");
    RunResult result = runScenario(setupIn("MyNet"));
    EXPECT_EQ(result.exitStatus, 0);
    const std::string root = result.directory + "/";
    EXPECT_TRUE(containsInOrder(
        result.output,
        {bannerOutput(), kMade + root + ".config/qlm/", kMade + root + kDefinition,
         kMade + root + kNet + "txt/", kMade + root + kNet + "tmp/", "次にすること",
         root + kDefinition + " の LOG名 と ID頭文字", root + kNet + "log/", "qlm MyNet で始めます。"}));
    for (const char* directory : {"txt", "up", "down", "log", "tmp"}) {
        EXPECT_TRUE(result.exists(kNet + directory)) << directory;
    }
    const std::vector<std::string> lines = crlfSplit(result.file(kDefinition));
    for (const char* wanted :
         {"#NET(MyNet)", "LOG名→MyNet*.LOG", "ID頭文字→MYNE", "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→~/.local/share/qlm/MyNet/txt/"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(wanted)), lines.end()) << toUtf8(wanted);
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

TEST(Setup, NeverReplacesWhatIsThere) {
    SKIP_ON_WINDOWS("qlm --setup writes the POSIX directories below $HOME");
    Scenario scenario = setupIn("MyNet");
    scenario.files[kDefinition] = "mine\r\n";
    scenario.files[kNet + "log/MyNet0101.LOG"] = "log\r\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.file(kDefinition), "mine\r\n");
    EXPECT_EQ(result.file(kNet + "log/MyNet0101.LOG"), "log\r\n");
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"すでにあるので、そのままにしました:\x1b[m " + result.directory + "/" + kDefinition,
         kMade + result.directory + "/" + kNet + "txt/", "#NET(MyNet) のブロックがなければ書き足します。"}));
    EXPECT_TRUE(lacks(result.output, kMade + result.directory + "/" + kNet + "log/"));
}

TEST(Setup, TakesADefinitionFileInOtherLettersAsThere) {
    Scenario scenario = setupIn("MyNet");
    scenario.files[".config/qlm/qlm.def"] = "mine\r\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.listDirectory(".config/qlm"), std::vector<std::string>{"qlm.def"});
    EXPECT_EQ(result.file(".config/qlm/qlm.def"), "mine\r\n");
}

TEST(Setup, RefusesACallNameThatIsNoPlainWord) {
    for (const std::string& name : {std::string(), std::string("a/b"), std::string(".."), std::string("-L"),
                                    std::string("a b"), std::string(31, 'n')}) {
        RunResult result = runScenario(setupIn(name));
        EXPECT_EQ(result.exitStatus, 2) << name;
        EXPECT_TRUE(containsInOrder(result.output, {"\x1b[31m呼び出し名には英数字と"})) << name;
        EXPECT_FALSE(result.exists(".config")) << name;
        EXPECT_FALSE(result.exists(".local")) << name;
    }
}

// The net that --setup made runs as it stands: QLM.DEF is found in
// ~/.config/qlm/, the "~/" directories start at HOME, and without an
// ｴﾃﾞｨﾀ名 the editor is qlm-edit beside the program, asked for before
// the profile is composed.
TEST(Setup, TheNetItMadeRuns) {
    SKIP_ON_WINDOWS("qlm --setup writes the POSIX directories below $HOME");
    const std::string capture =
        crlfLines({"ようこそ", "User ID  = MYNE0001", "ﾒｲﾝ (N,B,M,O) >", "さようなら"});
    Scenario scenario;
    scenario.setupCommand = "HOME=\"$PWD\" bin/qlm --setup MyNet >/dev/null";
    scenario.files[kNet + "log/MyNet0101.LOG"] = capture;
    scenario.args = {"mynet"};
    scenario.keys = "\nP\n@\nY\n";
    RunResult missing = runScenario(scenario);
    EXPECT_EQ(missing.exitStatus, 0);
    EXPECT_TRUE(containsInOrder(missing.output, {"  \x1b[31mエディタ " + missing.directory +
                                                 "/bin/qlm-edit が見つかりません。\x1b[m\n\n"}));
    EXPECT_FALSE(missing.exists(kNet + "txt/MYNE.SIM"));

    scenario.executables["bin/qlm-edit"] = "#!/bin/sh\nprintf 'Hello\\r\\n' > \"$1\"\n";
    scenario.keys = "\nP\n\n@\nY\n";
    RunResult written = runScenario(scenario);
    EXPECT_EQ(written.exitStatus, 0);
    const std::string body = written.directory + "/" + kNet + "txt/MYNE_0.TXT";
    EXPECT_TRUE(sameBytes(written.file(kNet + "txt/MYNE.SIM"),
                          crlfLines({"TITLE:", "BOARD:", "RES  :", "TYPE :PROF", "FILE :" + body, ""})));
    EXPECT_EQ(written.file(kNet + "txt/MYNE_0.TXT"), "Hello\r\n");
}

}  // namespace
