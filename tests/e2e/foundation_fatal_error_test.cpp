// The ways a run ends badly: a run-time error, Ctrl-C and the end of the
// keyboard input, each reported on the screen and in ERROR.LOG beside the
// program; bad input never hangs or crashes the program.
#include <regex>

#include "tests/e2e/launcher_fixture.h"

namespace {

const std::string kPlainBanner =
    "《Quilmora+ for UNIX》 Ver 1.90  " + std::string(kMakersNotice) + "  1998/01/29";
const std::string kMinus71(71, '-');

// A capture whose login ends at the main menu, so the next key is awaited
// there; extra lines come before the menu.
std::string captureWith(const std::vector<std::string>& before) {
    std::vector<std::string> lines{"CONNECT", "User ID  = AB12345", "Welcome"};
    lines.insert(lines.end(), before.begin(), before.end());
    lines.push_back("MAIN");
    return crlfLines(lines);
}

Scenario mainMenuScenario(const std::vector<std::string>& captureLines = {},
                          const std::vector<std::string>& directoryLines = {}) {
    Scenario scenario = oneNetScenario({"LOG名→cap.log"}, directoryLines);
    scenario.files["cap.log"] = captureWith(captureLines);
    return scenario;
}

// The screen report of an error code with its category and cause.
std::vector<std::string> screenReport(int code, const std::string& category, const std::string& cause) {
    return {"\n\n" + category + "\n", "    エラーコード   : " + std::to_string(code) + "\n",
            "    原因予想       : " + cause + "\n", "    エラーアドレス : ",
            "\n\n  バグと思われる場合は、お手数ですが、作者までこのエラーの報告をお願いします。\n\n" +
                std::string(kMakersContact) + "\n"};
}

// Checks one ERROR.LOG entry of seven lines starting at the given line.
::testing::AssertionResult isLogEntry(const std::string& log, size_t firstLine, int code,
                                      const std::string& category, const std::string& cause) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n", start)) {
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    if (start != log.size()) {
        return ::testing::AssertionFailure() << "ERROR.LOG does not end in CR LF:\n" << toUtf8(log);
    }
    if (lines.size() < firstLine + 7) {
        return ::testing::AssertionFailure() << "ERROR.LOG too short:\n" << toUtf8(log);
    }
    std::string expectedDateHead = "    発生日時       : ";
    std::string expectedAddressHead = "    エラーアドレス : ";
    bool ok =
        lines[firstLine] == kPlainBanner && lines[firstLine + 1].starts_with(expectedDateHead) &&
        std::regex_match(lines[firstLine + 1].substr(expectedDateHead.size()),
                         std::regex("[0-9]{4}/[0-9]{1,2}/[0-9]{1,2} [0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}")) &&
        lines[firstLine + 2] == category &&
        lines[firstLine + 3] == "    エラーコード   : " + std::to_string(code) &&
        lines[firstLine + 4] == "    原因予想       : " + cause &&
        lines[firstLine + 5].starts_with(expectedAddressHead) &&
        std::regex_match(lines[firstLine + 5].substr(expectedAddressHead.size()),
                         std::regex("[0-9A-F]{4}:[0-9A-F]{4}")) &&
        lines[firstLine + 6].empty();
    if (!ok) {
        return ::testing::AssertionFailure()
               << "not the entry for code " << code << " at line " << firstLine << ":\n"
               << toUtf8(log);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(FatalError, FailedCreateIsReportedLoggedAndEndsWithItsCode) {
    // The gather screen of the capture makes the connection create its
    // gather file in a TMP directory that does not exist.
    Scenario scenario = mainMenuScenario({"Gather world", kMinus71, "entry head", " its text", kMinus71},
                                         {"TMPﾃﾞｨﾚｸﾄﾘ→nodir\\"});
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_TRUE(
        containsInOrder(result.output, screenReport(3, "    ☆ＤＯＳエラー", "パスが見つかりません。")));
    ASSERT_TRUE(result.exists("bin/ERROR.LOG"));
    EXPECT_TRUE(
        isLogEntry(result.file("bin/ERROR.LOG"), 0, 3, "    ☆ＤＯＳエラー", "パスが見つかりません。"));
    EXPECT_FALSE(result.exists("ERROR.LOG"));
}

TEST(FatalError, AnExistingLogGetsTheEntryAtItsEnd) {
    Scenario scenario =
        mainMenuScenario({"Gather world", kMinus71, "entry head", kMinus71}, {"TMPﾃﾞｨﾚｸﾄﾘ→nodir\\"});
    std::string old = crlfLines({"earlier entry", ""});
    scenario.files["bin/ERROR.LOG"] = old;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 3);
    std::string log = result.file("bin/ERROR.LOG");
    EXPECT_TRUE(log.starts_with(old));
    EXPECT_TRUE(isLogEntry(log, 2, 3, "    ☆ＤＯＳエラー", "パスが見つかりません。"));
}

TEST(FatalError, AnOrderlyEndLeavesTheLogUntouched) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"-L"}}) {
        Scenario scenario = mainMenuScenario();
        scenario.args = args;
        scenario.files["bin/ERROR.LOG"] = "kept\r\n";
        RunResult result = runScenario(scenario);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.file("bin/ERROR.LOG"), "kept\r\n");
        EXPECT_TRUE(lacks(result.output, "エラーコード"));
    }
    Scenario scenario = mainMenuScenario();
    scenario.args = {};
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.exists("bin/ERROR.LOG"));
}

TEST(FatalError, CtrlCAndEndOfInputWhileAKeyIsAwaitedEndWith255) {
    struct Case {
        const char* name;
        std::string keys;
    } const cases[] = {{"end of input", ""}, {"Ctrl-C byte", "\x03"}, {"Ctrl-C after typing", "BL\x03"}};
    for (const Case& c : cases) {
        Scenario scenario = mainMenuScenario();
        scenario.keys = c.keys;
        RunResult result = runScenario(scenario);
        EXPECT_FALSE(result.timedOut) << c.name;
        EXPECT_EQ(result.exitStatus, 255) << c.name;
        EXPECT_TRUE(
            containsInOrder(result.output, screenReport(255, "    ☆致命的エラー", "原因の詳細は不明です。")))
            << c.name;
        EXPECT_TRUE(
            isLogEntry(result.file("bin/ERROR.LOG"), 0, 255, "    ☆致命的エラー", "原因の詳細は不明です。"))
            << c.name;
    }
}

TEST(FatalError, UnwritableLogStillEndsWithTheCode) {
    Scenario scenario = mainMenuScenario();
    scenario.files["bin/ERROR.LOG/blocker"] = "";  // a directory in the log's place
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_TRUE(containsInOrder(result.output, {"    エラーコード   : 255\n"}));
}

TEST(BadInput, NeverHangsLoopsOrCrashes) {
    // Random bytes, control characters, endless bars and long lines as
    // keys: every run ends (the input runs out) without a crash or hang.
    std::vector<std::string> inputs{
        std::string(5000, '|') + "\n",
        std::string(2000, 'x') + "\n" + std::string(2000, '\x08') + "\n",
        std::string("\x00\x00\x00\x1b[A\x81\n\xFF\xFE\n", 11),
        "B\n0\nQ\n@\n",
        "?\n0\nH\n0\nV\nI\n0\n",
    };
    unsigned seed = 12345;
    for (int n = 0; n < 4; ++n) {
        std::string keys;
        for (int i = 0; i < 3000; ++i) {
            seed = seed * 1103515245u + 12345u;
            char c = static_cast<char>((seed >> 16) & 0xFF);
            keys += c == '\x03' ? '\r' : c;
        }
        inputs.push_back(keys);
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        Scenario scenario = mainMenuScenario();
        scenario.keys = inputs[i];
        scenario.timeoutSeconds = 20;
        RunResult result = runScenario(scenario);
        EXPECT_FALSE(result.timedOut) << "input " << i;
        EXPECT_TRUE(result.exitStatus == 0 || result.exitStatus == 255)
            << "input " << i << " exit " << result.exitStatus << "\n"
            << toUtf8(result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0));
    }
}
