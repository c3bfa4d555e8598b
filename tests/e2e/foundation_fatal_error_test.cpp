// The ways a run ends badly: a run-time error, Ctrl-C and the end of the
// keyboard input, each reported on the screen and in ERROR.LOG beside the
// program; bad input never hangs or crashes the program.
#include <regex>

#include "tests/e2e/launcher_fixture.h"
#include "tests/support/system.h"

namespace {

// isLogEntry compares an entry's first line with this whole text, so it must follow any change to
// the banner's name, version or date.
const std::string kPlainBanner =
    "《Quilmora+ for " + testedPlatformName() + "》 Ver 1.90  " + std::string(kMakersNotice) + "  1998/01/29";
const std::string kMinus71(71, '-');

// A capture whose login ends at the main menu, so the next key is awaited
// there; extra lines come before the menu.
std::string captureWith(const std::vector<std::string>& before) {
    std::vector<std::string> lines{"CONNECT", "User ID  = AB12345", "Welcome"};
    lines.insert(lines.end(), before.begin(), before.end());
    lines.push_back("MAIN");
    return crlfLines(lines);
}

// Both lists may stay empty: the capture then holds only the login and the menu. A TMP directory
// that does not exist, given in directoryLines, is how the tests below bring on error 3.
Scenario mainMenuScenario(const std::vector<std::string>& captureLines = {},
                          const std::vector<std::string>& directoryLines = {}) {
    Scenario scenario = oneNetScenario({"LOG名→cap.log"}, directoryLines);
    scenario.files["cap.log"] = captureWith(captureLines);
    return scenario;
}

// The screen report of an error code with its category and cause.
std::vector<std::string> screenReport(int code, const std::string& category, const std::string& cause) {
    // The report comes back in pieces for containsInOrder because the address is not known
    // beforehand: one piece stops at its label and the next begins after the value. The closing
    // text must stay the last element, since a caller inserts the file's line just before it.
    return {"\n\n" + category + "\n", "    エラーコード   : " + std::to_string(code) + "\n",
            "    原因予想       : " + cause + "\n", "    エラーアドレス : ",
            "\n\n  バグと思われる場合は、お手数ですが、作者までこのエラーの報告をお願いします。\n\n" +
                std::string(kMakersContact) + "\n"};
}

// Checks one ERROR.LOG entry starting at the given line: seven lines, or
// eight with the line naming the file of the failed call.
::testing::AssertionResult isLogEntry(const std::string& log, size_t firstLine, int code,
                                      const std::string& category, const std::string& cause,
                                      const std::string& target = "") {
    std::vector<std::string> lines;
    size_t start = 0;
    // Each pass cuts off one line at its CR LF: "a\r\nb\r\n" gives "a" and "b" and leaves start at
    // 6, the size of the log. A last line without CR LF leaves start short of the size, which the
    // check below refuses.
    for (size_t end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n", start)) {
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    if (start != log.size()) {
        return ::testing::AssertionFailure() << "ERROR.LOG does not end in CR LF:\n" << toUtf8(log);
    }
    // The line naming the file moves the closing empty line from index 6 of the entry to index 7,
    // so the length check and the last comparison both add this.
    size_t targetLines = target.empty() ? 0 : 1;
    if (lines.size() < firstLine + 7 + targetLines) {
        return ::testing::AssertionFailure() << "ERROR.LOG too short:\n" << toUtf8(log);
    }
    std::string expectedDateHead = "    発生日時       : ";
    std::string expectedAddressHead = "    エラーアドレス : ";
    // The order of the terms matters: substr throws when its start lies beyond the line, and the
    // starts_with before it ends the chain for a line that short. Date and address vary, so only
    // their shape is matched, while category, code and cause must be equal.
    bool ok = lines[firstLine] == kPlainBanner && lines[firstLine + 1].starts_with(expectedDateHead) &&
              std::regex_match(lines[firstLine + 1].substr(expectedDateHead.size()),
                               std::regex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")) &&
              lines[firstLine + 2] == category &&
              lines[firstLine + 3] == "    エラーコード   : " + std::to_string(code) &&
              lines[firstLine + 4] == "    原因予想       : " + cause &&
              lines[firstLine + 5].starts_with(expectedAddressHead) &&
              std::regex_match(lines[firstLine + 5].substr(expectedAddressHead.size()),
                               std::regex("[0-9A-F]{4}:[0-9A-F]{4}")) &&
              (target.empty() || lines[firstLine + 6] == "    対象ファイル   : " + target) &&
              lines[firstLine + 6 + targetLines].empty();
    if (!ok) {
        return ::testing::AssertionFailure()
               << "not the entry for code " << code << " at line " << firstLine << ":\n"
               << toUtf8(log);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(FatalError, FailedCreateIsReportedLoggedAndEndsWithItsCode) {
    SKIP_ON_WINDOWS("ERROR.LOG is written at the root of the program's drive on Windows");
    // The run's temporary directory cannot be made in a TMP directory that
    // does not exist: found before the first connection, its path named.
    Scenario scenario = mainMenuScenario({"Gather world", kMinus71, "entry head", " its text", kMinus71},
                                         {"TMPﾃﾞｨﾚｸﾄﾘ→nodir\\"});
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 3);
    std::vector<std::string> report = screenReport(3, "    ☆ＤＯＳエラー", "パスが見つかりません。");
    // Goes between the address label and the closing text, and begins with the line end that
    // finishes the address line. The path is expected without the backslash that the definition
    // gives it.
    report.insert(report.end() - 1, "\n    対象ファイル   : nodir");
    EXPECT_TRUE(containsInOrder(result.output, report));
    EXPECT_TRUE(lacks(result.output, kLoginLine));
    ASSERT_TRUE(result.exists("bin/ERROR.LOG"));
    EXPECT_TRUE(containsInOrder(
        result.output, {"  このエラーは " + result.directory + "/bin/ERROR.LOG に記録しました。\n"}));
    EXPECT_TRUE(isLogEntry(result.file("bin/ERROR.LOG"), 0, 3, "    ☆ＤＯＳエラー", "パスが見つかりません。",
                           "nodir"));
    EXPECT_FALSE(result.exists("ERROR.LOG"));
}

TEST(FatalError, AnExistingLogGetsTheEntryAtItsEnd) {
    SKIP_ON_WINDOWS("ERROR.LOG is written at the root of the program's drive on Windows");
    Scenario scenario =
        mainMenuScenario({"Gather world", kMinus71, "entry head", kMinus71}, {"TMPﾃﾞｨﾚｸﾄﾘ→nodir\\"});
    std::string old = crlfLines({"earlier entry", ""});
    scenario.files["bin/ERROR.LOG"] = old;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 3);
    std::string log = result.file("bin/ERROR.LOG");
    EXPECT_TRUE(log.starts_with(old));
    EXPECT_TRUE(isLogEntry(log, 2, 3, "    ☆ＤＯＳエラー", "パスが見つかりません。", "nodir"));
}

TEST(FatalError, AnOrderlyEndLeavesTheLogUntouched) {
    // A usage error, the net list, the end of input and "@" all end without
    // a report.
    const struct {
        // With no keys the input is at its end when the main menu asks, hence status 1 for "abc"
        // alone, whereas "@" answered with Y ends with 0.
        std::vector<std::string> args;
        std::string keys;
        int status;
    } ends[] = {{{}, "", 2}, {{"-L"}, "", 0}, {{"abc"}, "", 1}, {{"abc"}, "@\nY\n", 0}};
    for (const auto& end : ends) {
        Scenario scenario = mainMenuScenario();
        scenario.args = end.args;
        scenario.keys = end.keys;
        scenario.files["bin/ERROR.LOG"] = "kept\r\n";
        RunResult result = runScenario(scenario);
        EXPECT_EQ(result.exitStatus, end.status);
        EXPECT_EQ(result.file("bin/ERROR.LOG"), "kept\r\n");
        EXPECT_TRUE(lacks(result.output, "エラーコード"));
    }
    // In the loop the log existed beforehand; this run starts without one and shows that an
    // orderly end does not create it either.
    Scenario scenario = mainMenuScenario();
    scenario.args = {};
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.exists("bin/ERROR.LOG"));
}

TEST(FatalError, CtrlCAndEndOfInputWhileAKeyIsAwaitedEndInOrder) {
    struct Case {
        const char* name;
        std::string keys;
        int status;
        const char* line;
    } const cases[] = {{"end of input", "", 1, "\n  \x1b[31m入力が終わりました。\x1b[m\n"},
                       {"Ctrl-C byte", "\x03", 130, "\n  \x1b[31m中断しました。\x1b[m\n"},
                       {"Ctrl-C after typing", "BL\x03", 130, "\n  \x1b[31m中断しました。\x1b[m\n"}};
    for (const Case& c : cases) {
        Scenario scenario = mainMenuScenario();
        scenario.keys = c.keys;
        RunResult result = runScenario(scenario);
        EXPECT_FALSE(result.timedOut) << c.name;
        EXPECT_EQ(result.exitStatus, c.status) << c.name;
        // Nothing may be printed after the closing line, not even a new prompt, so this looks at
        // the end of the output. The status tells the causes apart: 1 for the end of input, and
        // 130, which is 128 + SIGINT (2), for Ctrl-C, with or without letters typed before it.
        EXPECT_TRUE(result.output.ends_with(c.line)) << c.name << "\n" << toUtf8(result.output);
        EXPECT_TRUE(lacks(result.output, "エラーコード")) << c.name;
        EXPECT_FALSE(result.exists("bin/ERROR.LOG")) << c.name;
    }
}

TEST(FatalError, UnwritableLogBesideTheProgramGoesToTheStateDirectory) {
    SKIP_ON_WINDOWS("ERROR.LOG is written at the root of the program's drive on Windows");
    Scenario scenario = mainMenuScenario({}, {"TMPﾃﾞｨﾚｸﾄﾘ→nodir/"});
    scenario.files["bin/ERROR.LOG/blocker"] = "";  // a directory in the log's place
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_TRUE(containsInOrder(
        result.output, {"    エラーコード   : 3\n", "  このエラーは " + result.directory +
                                                        "/.local/state/qlm/ERROR.LOG に記録しました。\n"}));
    EXPECT_TRUE(isLogEntry(result.file(".local/state/qlm/ERROR.LOG"), 0, 3, "    ☆ＤＯＳエラー",
                           "パスが見つかりません。", "nodir"));
}

// The input with NUL bytes is given its length, 11, since as a plain literal it would end at the
// first of them and be empty.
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
    // The fixed seed gives the same four inputs on each run, so a failure can be repeated by its
    // number. Unsigned arithmetic wraps without harm, and the byte comes from bits 16 to 23
    // because the low bits of such a generator repeat in short cycles.
    unsigned seed = 12345;
    for (int n = 0; n < 4; ++n) {
        std::string keys;
        for (int i = 0; i < 3000; ++i) {
            seed = seed * 1103515245u + 12345u;
            char c = static_cast<char>((seed >> 16) & 0xFF);
            // A Ctrl-C byte would end the run with 130, which the check below does not accept, so
            // it becomes a carriage return.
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
        // 0 is an end by command and 1 the end of the input; the 2 of a usage error or the 3 of a
        // missing path would fail here.
        EXPECT_TRUE(result.exitStatus == 0 || result.exitStatus == 1)
            << "input " << i << " exit " << result.exitStatus << "\n"
            << toUtf8(result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0));
    }
}
