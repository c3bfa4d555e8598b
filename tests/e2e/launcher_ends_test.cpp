// How a run ends, seen from outside: the options of the command line, the
// setup mistakes named with exit status 1, the end of the key input, and
// SIGTERM, SIGHUP and SIGINT as orderly interruptions.
#include "tests/e2e/launcher_fixture.h"
#include "tests/support/system.h"

namespace {

// Both closing messages start with a line feed, since they may come in the middle of a prompt
// line. Tests match them with ends_with(), so nothing may be printed after them.
const std::string kInterrupted = "\n  \x1b[31m中断しました。\x1b[m\n";
const std::string kInputEnded = "\n  \x1b[31m入力が終わりました。\x1b[m\n";

// Net "abc" with a capture whose login ends at the main menu, the TMP
// directory tmp/ and a post-launch command that announces itself.
Scenario mainMenuNet(const std::vector<std::string>& netLines = {}) {
    // Lines passed by the caller go after the two fixed ones, inside the same net block.
    std::vector<std::string> lines{"LOG名→cap.log", "後起動ｿﾌﾄ1→echo post"};
    lines.insert(lines.end(), netLines.begin(), netLines.end());
    Scenario scenario = oneNetScenario(lines, {"TMPﾃﾞｨﾚｸﾄﾘ→tmp/"});
    // The placeholder makes tmp/ exist before the run, and noTemporaryFiles() counts on finding it
    // there.
    scenario.files["tmp/.keep"] = "";
    scenario.files["cap.log"] = crlfLines({"CONNECT", "User ID  = AB12345", "MAIN"});
    return scenario;
}

// Nothing of the run is left in the TMP directory.
::testing::AssertionResult noTemporaryFiles(const RunResult& result) {
    std::vector<std::string> left = result.listDirectory("tmp");
    // The comparison is exact, so a run that deleted the placeholder would fail as well as one
    // that left a file behind.
    if (left == std::vector<std::string>{".keep"}) {
        return ::testing::AssertionSuccess();
    }
    std::string names;
    for (const std::string& name : left) {
        names += name + " ";
    }
    return ::testing::AssertionFailure() << "left in tmp/: " << names;
}

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> output;  // on standard output, in this order
    std::vector<std::string> errors;  // on standard error, in this order; none when empty
};

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, TakeTheTableAndNothingElse) {
    // A net whose pre-launch command announces that QLM.DEF was read and the
    // net selected.
    Scenario scenario = mainMenuNet({"前起動ｿﾌﾄ1→echo selected"});
    scenario.files["QLM.DEF"] += crlfLines({"#NET(-X)", "#END"});
    scenario.args = GetParam().args;
    scenario.separateErrors = true;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, GetParam().status) << toUtf8(result.output) << toUtf8(result.errors);
    EXPECT_TRUE(containsInOrder(result.output, GetParam().output));
    if (GetParam().errors.empty()) {
        EXPECT_TRUE(sameBytes(result.errors, ""));
    } else {
        // A usage error: the banner opens the screen, the error goes apart.
        EXPECT_TRUE(sameBytes(result.output, bannerOutput()));
        EXPECT_TRUE(containsInOrder(result.errors, GetParam().errors));
    }
    // Into a pipe, nothing of it is coloured and nothing rings.
    EXPECT_TRUE(lacks(result.errors, "\x1b"));
    EXPECT_TRUE(lacks(result.errors, "\a"));
    if (!GetParam().errors.empty()) {
        return;
    }
    EXPECT_TRUE(lacks(result.output, "\x1b"));
    EXPECT_TRUE(lacks(result.output, "\a"));
    EXPECT_TRUE(lacks(result.output, "echo selected"));
    EXPECT_FALSE(result.exists("bin/ERROR.LOG"));
}

const std::vector<std::string> kHelp = {
    "  実行法:\n",
    "    QLM <ﾈｯﾄ呼び出し名>                 ネットのキャプチャログを再生します。\n",
    "    QLM -L, --list                      登録ネット呼び出し名の一覧を表示します。\n",
    "    QLM -R, --requests <ﾈｯﾄ呼び出し名>  依頼ファイルを見直します。\n",
    "    QLM --check <ﾈｯﾄ呼び出し名>         キャプチャログから読み取れるものと足りないものを表示します。\n",
    "    QLM --setup <ﾈｯﾄ呼び出し名>         ネットを QLM.DEF に加え、そのディレクトリを作ります。\n",
    "    QLM -h, --help                      この使い方を表示します。\n",
    "    QLM -V, --version                   プログラム名と版数を表示します。\n",
    "  終了ステータス:\n",
    "    0      正常終了",
    "    1      QLM.DEF",
    "           前起動ソフト・後起動ソフトが失敗した\n",
    "           (--check) 使えないキャプチャログがある\n",
    "    2      パラメータの誤り\n",
    "    128+n  シグナル n による中断",
    "実行時エラーのエラーコード"};
const std::vector<std::string> kUsage = {"  パラメータが違います。\n", "    QLM -L\n", "    QLM -h\n",
                                         "    QLM -V\n", "  詳しくはDOCをご覧ください。\n"};

std::vector<std::string> unknownOption(const std::string& option) {
    return {"  パラメータが違います。\n  " + option + " というオプションはありません。\n", "    QLM -L\n"};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    ::testing::Values(OptionCase{"Help", {"--help"}, 0, kHelp, {}},
                      OptionCase{"ShortHelp", {"-h"}, 0, kHelp, {}},
                      // One line, and nothing before it.
                      OptionCase{"Version", {"--version"}, 0, {"qlm 1.90\n"}, {}},
                      OptionCase{"ShortVersion", {"-V"}, 0, {"qlm 1.90\n"}, {}},
                      // The call names alone, one a line.
                      OptionCase{"LongList", {"--list"}, 0, {"abc\n-X\n"}, {}},
                      OptionCase{"UnknownOption", {"-x"}, 2, {}, unknownOption("-x")},
                      OptionCase{"UnknownLongOption", {"--lsit"}, 2, {}, unknownOption("--lsit")},
                      OptionCase{"DashNameIsNoCallName", {"-X"}, 2, {}, unknownOption("-X")},
                      OptionCase{"ListWithAnArgument", {"-L", "abc"}, 2, {}, kUsage},
                      OptionCase{"HelpWithAnArgument", {"--help", "abc"}, 2, {}, kUsage}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Options, VersionAndListAreTheWholeOutput) {
    Scenario scenario = mainMenuNet();
    for (const auto& [option, whole] : std::vector<std::pair<std::string, std::string>>{
             {"-V", "qlm 1.90\n"}, {"-L", "abc\n"}, {"-l", "abc\n"}}) {
        scenario.args = {option};
        RunResult result = runScenario(scenario);
        EXPECT_EQ(result.exitStatus, 0) << option;
        EXPECT_TRUE(sameBytes(result.output, whole)) << option;
    }
}

struct StreamCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> netLines;  // of net "abc"
    std::vector<std::string> directoryLines;
    int status;
    std::string error;   // on standard error, not on standard output
    std::string screen;  // on standard output after the banner, not on standard error
};

class Streams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streams, ErrorLinesGoToStandardErrorAndTheScreenStays) {
    Scenario scenario = mainMenuNet(GetParam().netLines);
    if (!GetParam().directoryLines.empty()) {
        scenario.files["QLM.DEF"] = oneNetDefinition({"LOG名→cap.log"}, GetParam().directoryLines);
    }
    if (!GetParam().args.empty()) {
        scenario.args = GetParam().args;
    }
    scenario.keys = "@\nY\n";
    scenario.separateErrors = true;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, GetParam().status) << toUtf8(result.output) << toUtf8(result.errors);
    EXPECT_TRUE(containsInOrder(result.errors, {GetParam().error}));
    EXPECT_TRUE(lacks(result.output, GetParam().error));
    EXPECT_TRUE(containsInOrder(result.output, {bannerOutput(), GetParam().screen}));
    if (!GetParam().screen.empty()) {
        EXPECT_TRUE(lacks(result.errors, GetParam().screen));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Streams,
    ::testing::Values(
        StreamCase{"UnregisteredNet", {"xyz"}, {}, {}, 1, "  指定のネットが登録されていません。", ""},
        StreamCase{"MissingCapabilityFile",
                   {},
                   {"ｺﾝﾊﾞｰﾀ名→./none"},
                   {},
                   1,
                   "\n  コンバータのデータファイルがありません。",
                   ""},
        StreamCase{
            "OverlongLaunchCommand",
            {},
            // 26 call names of 3 bytes: past 80 bytes once expanded.
            {"前起動ｿﾌﾄ1→echo $C$C$C$C$C$C$C$C$C$C$C$C$C$C$C$C$C$C$C$C$C$C$C$C$C$C", "前起動ｿﾌﾄ2→echo pre"},
            {},
            0,
            "バイトを超えるため起動しません。\n",
            launchLine("echo pre") + "\n" + echoedLine("pre") + "\n" + normalEndLine("echo pre") + "\n" +
                kLoginLine},
        StreamCase{"RunTimeError",
                   {},
                   {},
                   {"ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→missing/"},
                   3,
                   "\n\n    ☆ＤＯＳエラー\n    エラーコード   : 3\n",
                   ""},
        StreamCase{"UnknownKey",
                   {},
                   {"ＬＯＧ名→y"},
                   {},
                   0,
                   "」は #NET(abc) のキーではないので無視しました。\n",
                   kLoginLine}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SetupMistakes, LogNameMatchingNothingNamesThePatternAndEndsWithStatus1) {
    Scenario scenario = oneNetScenario({"LOG名→AB*.LOG", "後起動ｿﾌﾄ1→echo post"}, {"LOGﾃﾞｨﾚｸﾄﾘ→log/"});
    // A file that does not match makes log/ exist, so it is the pattern that fails here and not
    // the directory.
    scenario.files["log/other.LOG"] = "x";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    // Comparing the whole output also proves that there was no login and no post-launch command.
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + noCaptureEnd("log/AB*.LOG")));
    EXPECT_FALSE(result.exists("bin/ERROR.LOG"));
}

// After the last connection and before the post-launch commands, one line
// names the request file, its records and the review; none without one.
TEST(RunEnd, NamesTheRequestFileBeforeThePostLaunchCommands) {
    Scenario scenario = mainMenuNet();
    scenario.files["AB.SIM"] = crlfLines({"TITLE:", "BOARD:", "RES  :", "TYPE :PROF", "FILE :AB_0.TXT", "",
                                          "TITLE:", "BOARD:", "RES  :", "TYPE :PROF", "FILE :AB_1.TXT", ""});
    scenario.keys = "\nO\nY\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {kLoginLine,
         "\n  \x1b[33m依頼ファイル AB.SIM に 2 件の依頼があります。見直すには: qlm -R abc\x1b[m\n" +
             launchLine("echo post")}));

    scenario.files.erase("AB.SIM");
    scenario.keys = "O\nY\n";
    result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(result.output, {kLoginLine, launchLine("echo post")}));
    EXPECT_TRUE(lacks(result.output, "依頼ファイル"));
}

// The screen of a launch command that echoes the Japanese value of its
// QLM.DEF line, up to the login: the launch line QLM writes, then the echo.
// The Windows command processor echoes Japanese in the code page of the
// system it runs on (under Wine that of its locale), so there the launch
// line alone shows how the value was read.
std::vector<std::string> withEchoedValue(const std::string& launched) {
    if (runningOnWindows()) {
        return {launched, kLoginLine};
    }
    return {launched, "漢字のｶﾅ\n", kLoginLine};
}

// UTF-8 is an ordinary way to write QLM.DEF: read as Shift-JIS would be,
// without a word about it, with a byte-order mark or without.
TEST(SetupMistakes, Utf8DefinitionFileIsReadWithoutANotice) {
    Scenario scenario = mainMenuNet({"前起動ｿﾌﾄ1→echo 漢字のｶﾅ"});
    const std::string definition = scenario.files["QLM.DEF"];
    scenario.keys = "@\nY\n";
    for (const std::string& text : {definition, toUtf8(definition), "\xEF\xBB\xBF" + toUtf8(definition)}) {
        scenario.files["QLM.DEF"] = text;
        RunResult result = runScenario(scenario);
        EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
        EXPECT_TRUE(
            containsInOrder(result.output, withEchoedValue(bannerOutput() + launchLine("echo 漢字のｶﾅ"))));
        EXPECT_TRUE(lacks(result.output, "UTF-8"));
    }
}

// A line valid in neither encoding is named once, the first of them; the
// file is still read in the encoding of its other lines.
TEST(SetupMistakes, LineInNeitherEncodingIsNamedOnce) {
    Scenario scenario = mainMenuNet({"前起動ｿﾌﾄ1→echo 漢字のｶﾅ"});
    const std::string definition = toUtf8(scenario.files["QLM.DEF"]);
    // 0x80 and 0xFF begin no character of either.
    scenario.files["QLM.DEF"] = "; \x80\xff\r\n; \xff\r\n" + definition;
    scenario.keys = "@\nY\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(result.output, withEchoedValue(bannerOutput() +
                                                               "  QLM.DEF 1行目は UTF-8 としても Shift-JIS "
                                                               "としても読めない文字を含んでいます。\n" +
                                                               launchLine("echo 漢字のｶﾅ"))));
    EXPECT_TRUE(lacks(result.output, "2行目"));
}

TEST(SetupMistakes, UnknownKeysAreNamedWithTheirLineAndTheRunGoesOn) {
    Scenario scenario;
    scenario.files["QLM.DEF"] = crlfLines({
        "#INSTALL",
        "モアスイッチ→20",          // full-width katakana: not the key
        "ﾓｱｽｲｯﾁ  →20 ; known key",  // blanks before the arrow are allowed
        "; a comment → here",
        "no arrow on this line",
        "#END",
        "#DIRECTORY",
        "LOGﾃﾞｨﾚｸﾄﾘ→log.d/",  // known, refused for its ".": no warning
        "  TMPﾃﾞｨﾚｸﾄﾘ→tmp/",  // not at the start of the line
        "#END",
        "#NET(abc)",
        "LOG名→x",
        "ＬＯＧ名→y",
        "#END",
    });
    scenario.args = {"-L"};
    scenario.separateErrors = true;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    // The warnings apart from the list, which a script reads alone.
    EXPECT_TRUE(sameBytes(result.output, "abc\n"));
    EXPECT_TRUE(sameBytes(result.errors,
                          "  QLM.DEF 2行目: 「モアスイッチ」は #INSTALL のキーではないので無視しました。\n"
                          "  QLM.DEF 9行目: 「  TMPﾃﾞｨﾚｸﾄﾘ」は #DIRECTORY のキーではないので無視しました。\n"
                          "  QLM.DEF 13行目: 「ＬＯＧ名」は #NET(abc) のキーではないので無視しました。\n"));
}

TEST(SetupMistakes, MissingTextDirectoryIsReportedWithItsPathBeforeAnyConnection) {
    SKIP_ON_WINDOWS("ERROR.LOG is written at the root of the program's drive on Windows");
    Scenario scenario = mainMenuNet();
    scenario.files["QLM.DEF"] = oneNetDefinition({"LOG名→cap.log"}, {"ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→missing/"});
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"    エラーコード   : 3\n", "    エラーアドレス : ",
         "\n    対象ファイル   : " + onThisSystem("missing/AB.LCK", "missing\\AB.LCK") + "\n"}));
    EXPECT_TRUE(lacks(result.output, kLoginLine));
    EXPECT_TRUE(containsInOrder(result.file("bin/ERROR.LOG"), {"    対象ファイル   : missing/AB.LCK\r\n"}));
}

TEST(SetupMistakes, SecondRunOnTheSameRequestFileEndsWithStatus1AndNoReport) {
    // The pre-launch command starts a second run of the same net while the
    // first holds the request file.
    // cmd's echo keeps the error level of the second run: the batch file
    // ends with 0 as the shell script does after its echo.
    Scenario scenario = mainMenuNet({"前起動ｿﾌﾄ1→" + scriptCommand("second")});
    addScript(scenario, "second",
              {"bin/qlm abc </dev/null\necho second=$?\n",
               "@bin\\qlm abc <NUL\n@echo second=%ERRORLEVEL%\n@exit /b 0\n"});
    scenario.keys = "@\nY\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(result.output,
                                {"  AB.SIM は別のQLMが使用中です。\n", echoedLine("second=1"), kLoginLine}));
    EXPECT_TRUE(lacks(result.output, "エラーコード"));
    EXPECT_FALSE(result.exists("bin/ERROR.LOG"));
}

TEST(RunEnd, EndOfInputEndsAsTheEndCommandWithStatus1) {
    // The key script stops at the main menu, the first of two connections.
    Scenario scenario = mainMenuNet();
    // The pattern matches more than one capture, so the single login line checked below proves
    // that the loop did not go on to the next.
    scenario.files["QLM.DEF"] =
        oneNetDefinition({"LOG名→cap*.log", "後起動ｿﾌﾄ1→echo post"}, {"TMPﾃﾞｨﾚｸﾄﾘ→tmp/"});
    scenario.files["cap1.log"] = scenario.files["cap.log"];
    scenario.files["cap2.log"] = scenario.files["cap.log"];
    scenario.keys = "N\n";
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut);
    // The end command "@" gives 0; status 1 tells a script that its input ran out first.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.output.ends_with(kInputEnded)) << toUtf8(result.output);
    EXPECT_EQ(occurrences(result.output, kLoginLine), 1);
    EXPECT_TRUE(lacks(result.output, "echo post"));
    EXPECT_TRUE(noTemporaryFiles(result));
    EXPECT_FALSE(result.exists("bin/ERROR.LOG"));
}

struct SignalCase {
    const char* name;
    const char* signal;
    // 128 plus the signal number: TERM is 15 and gives 143, HUP is 1 and gives 129, INT is 2 and
    // gives 130.
    int status;
};

class Interruption : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Interruption, WaitsForTheProgramAndEndsWith128PlusTheSignal) {
    SKIP_ON_WINDOWS("POSIX signals sent to the run");
    // The first post-launch command signals QLM, which waits for it to end
    // and then runs no further command (";;" is a literal ";" in QLM.DEF).
    Scenario scenario = mainMenuNet();
    scenario.files["QLM.DEF"] = oneNetDefinition(
        {"LOG名→cap.log",
         std::string("後起動ｿﾌﾄ1→kill -s ") + GetParam().signal + " $PPID;; sleep 1;; echo waited",
         "後起動ｿﾌﾄ2→echo never"},
        {"TMPﾃﾞｨﾚｸﾄﾘ→tmp/"});
    scenario.keys = "O\nY\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, GetParam().status) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(result.output, {kLoginLine, "\nwaited\n", kInterrupted}));
    EXPECT_TRUE(result.output.ends_with(kInterrupted)) << toUtf8(result.output);
    EXPECT_TRUE(lacks(result.output, "echo never"));
    EXPECT_TRUE(lacks(result.output, "エラーコード"));
    EXPECT_TRUE(noTemporaryFiles(result));
    EXPECT_FALSE(result.exists("bin/ERROR.LOG"));
}

INSTANTIATE_TEST_SUITE_P(Signals, Interruption,
                         ::testing::Values(SignalCase{"Term", "TERM", 143}, SignalCase{"Hangup", "HUP", 129},
                                           SignalCase{"Interrupt", "INT", 130}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
