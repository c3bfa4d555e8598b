// The run's private temporary directory: links planted in the TMP directory
// are never followed, nothing is left after any end, and what a killed run
// left is removed by the next run without being read.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/files_session_fixture.h"
#include "tests/e2e/temporary_files_fixture.h"
#include "tests/support/system.h"

using namespace session_test;
using namespace temporary_files_test;

namespace {

// The editor of the scenarios that have one: a script run by the shell on
// POSIX systems, a batch file on Windows.
const std::string kEditorLine = onThisSystem("ｴﾃﾞｨﾀ名→sh ./ed.sh", "ｴﾃﾞｨﾀ名→ed.bat");
const std::string kEditorFile = onThisSystem("ed.sh", "ed.bat");

TEST(PrivateTemporaryFiles, LinksPlantedInTheTmpDirectoryAreNeverFollowed) {
    SKIP_ON_WINDOWS(
        "the links planted are symbolic links, which Windows lets only users given the right make");
    Scenario scenario =
        sessionScenario({captureLog(busyCapture("こんにちは"))}, "BN\n\n\nG\nmine\n\nO\nY\n\n");
    for (const char* name : {"GATHER.$$$", "LAST.$$$", "BOARD.$$$", "1.$$$"}) {
        scenario.files[std::string("victims/") + name] = "not to be touched";
        scenario.setupCommand += std::string(scenario.setupCommand.empty() ? "" : " && ") +
                                 "ln -s '../victims/" + name + "' 'tmp/" + name + "'";
    }
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {"本文の行です。", "AB00002 :こんにちは"}));
    for (const char* name : {"GATHER.$$$", "LAST.$$$", "BOARD.$$$", "1.$$$"}) {
        EXPECT_EQ(result.file(std::string("victims/") + name), "not to be touched") << name;
    }
    EXPECT_EQ(leftInTmp(result), (std::vector<std::string>{"1.$$$", "BOARD.$$$", "GATHER.$$$", "LAST.$$$"}));
}

struct EndCase {
    const char* name;
    std::string keys;
    FixtureScript editor;  // the editor script, empty for none
    std::string signUp;    // the net's sign-up line, empty for none
    long fileSizeLimit;
    int exitStatus;  // -1: any status but 0
};

class EveryEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(EveryEnd, LeavesNoPrivateDirectory) {
    const EndCase& c = GetParam();
    if (!c.editor.shell.empty() && c.editor.batch.empty()) {
        SKIP_ON_WINDOWS(
            "its editor makes a symbolic link, which Windows lets only users given the right make");
    }
    if (c.fileSizeLimit > 0) {
        SKIP_ON_WINDOWS("no file size limit is set on Windows");
    }
    SessionOptions options;
    if (!c.editor.shell.empty()) {
        options.installLines = {kEditorLine};
    }
    Scenario scenario = sessionScenario({captureLog(busyCapture("こんにちは"))}, c.keys, options);
    if (!c.signUp.empty()) {
        std::string& definition = scenario.files["QLM.DEF"];
        const std::string logLine = "LOG名→*.LOG\r\n";
        definition.insert(definition.find(logLine) + logLine.size(), c.signUp + "\r\n");
    }
    if (!c.editor.shell.empty()) {
        scenario.files[kEditorFile] = scriptText(c.editor);
    }
    scenario.fileSizeLimitBytes = c.fileSizeLimit;
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut);
    if (c.exitStatus >= 0) {
        EXPECT_EQ(result.exitStatus, c.exitStatus) << toUtf8(result.output);
    } else {
        EXPECT_NE(result.exitStatus, 0) << toUtf8(result.output);
    }
    EXPECT_EQ(leftInTmp(result), std::vector<std::string>{});
    if (result.exists("elsewhere.txt")) {
        EXPECT_EQ(result.file("elsewhere.txt"), "x\r\n") << "the sign-up went through the link";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EveryEnd,
    ::testing::Values(
        EndCase{"NormalEnd", "BN\n\n\nO\nY\n\n", {}, "", 0, 0},
        // The end of the keyboard input while a command is awaited.
        EndCase{"EndOfInput", "BN\n\n\n", {}, "", 0, -1}, EndCase{"CtrlC", "\x03", {}, "", 0, -1},
        // The pre-scan's gather file passes the file size limit.
        EndCase{"FullDisk101", "", {}, "", 10, 101},
        // The editor puts a link in the body's place: the sign-up is not
        // appended through it, no record is written, and the run goes
        // on to the end of the input.
        EndCase{"LinkedBody",
                "P\n\n",
                {"printf 'x\\r\\n' > elsewhere.txt; ln -s \"$PWD/elsewhere.txt\" \"$1\"\n", ""},
                "ｻｲﾝｱｯﾌﾟ→\"sign\"",
                0,
                1},
        // Something takes the request file's name while the editor runs.
        EndCase{"RequestFileTaken5",
                "P\n\n",
                {"printf 'x\\r\\n' > \"$1\"; mkdir txt/AB.SIM\n", "@>%1 echo x\n@mkdir txt\\AB.SIM\n"},
                "",
                0,
                5}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PrivateTemporaryFiles, KilledRunsDirectoryIsRemovedUnreadByTheNext) {
    // The first run's editor kills it after the user's own chat line went
    // into its gather file: with SIGKILL on POSIX systems, by taskkill /f on
    // Windows, where the exit code is the one taskkill chooses (1 on
    // Windows, 0 under Wine); the private directory left shows the run did
    // not end itself.
    SessionOptions options;
    options.installLines = {kEditorLine};
    Scenario first = sessionScenario({captureLog(busyCapture("secret of the first capture"))},
                                     "G\nmy own words\n\nP\n", options);
    first.files[kEditorFile] = scriptText(
        {"for d in tmp/qlm-*; do p=${d#tmp/qlm-}; kill -9 ${p%%-*}; done\n",
         "@for /f \"tokens=2 delims=-\" %%p in ('dir /b /ad tmp\\qlm-*') do @taskkill /f /pid %%p >nul\n"});
    first.keep = true;
    RunResult killed = runScenario(first);
    if (!runningOnWindows()) {
        EXPECT_EQ(killed.exitStatus, 128 + 9) << toUtf8(killed.output);
    }
    ASSERT_EQ(leftInTmp(killed).size(), 1u);
    EXPECT_TRUE(leftInTmp(killed)[0].starts_with("qlm-"));

    // The next run, on another capture, shows nothing of the first.
    // The first line keeps the request file of the killed run's chat.
    Scenario next = sessionScenario({}, "\nG\n\nO\nY\n\n");
    next.files["logs/2.LOG"] = captureLog({"Gather world", kRule71, "AB00003 :another capture", kRule71});
    std::filesystem::remove(killed.directory + "/logs/1.LOG");
    next.directory = killed.directory;
    RunResult result = runScenario(next);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {"AB00003 :another capture"}));
    EXPECT_TRUE(lacks(result.output, "secret of the first capture"));
    EXPECT_TRUE(lacks(result.output, "my own words"));
    EXPECT_EQ(leftInTmp(result), std::vector<std::string>{});
}

}  // namespace
