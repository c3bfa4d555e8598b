// A screen that can no longer be written (the reader of a pipe gone, as
// after "qlm NET < fifo | head -c 50") ends the run as an interruption does:
// no key is taken unseen, nothing is left in the TMP directory, exit status
// 141; the keyboard input stays open all the while.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/files_session_fixture.h"

using namespace session_test;

namespace {

// A run of net "abc" in a laid-out scratch directory with its keyboard and
// screen pipes held by the test.
struct PipedRun {
    pid_t child = -1;
    int keys = -1;
    int screen = -1;
};

PipedRun startPiped(const std::string& directory) {
    int keysPipe[2], screenPipe[2];
    PipedRun run;
    if (pipe2(keysPipe, O_CLOEXEC) != 0 || pipe2(screenPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make pipes";
        return run;
    }
    signal(SIGPIPE, SIG_IGN);
    run.child = fork();
    if (run.child == 0) {
        dup2(keysPipe[0], STDIN_FILENO);
        dup2(screenPipe[1], STDOUT_FILENO);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL);
        const std::string program = directory + "/bin/qlm";
        const std::string home = "HOME=" + directory;
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("abc"), nullptr};
        char* const envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("LANG=C"),
                              const_cast<char*>(home.c_str()), nullptr};
        if (chdir(directory.c_str()) == 0) {
            execve(program.c_str(), argv, envp);
        }
        _exit(127);
    }
    close(keysPipe[0]);
    close(screenPipe[1]);
    run.keys = keysPipe[1];
    run.screen = screenPipe[0];
    return run;
}

// Reads the screen until the text has come (true) or the time is up.
bool readScreenUntil(int screen, const std::string& text, std::string& shown) {
    for (int waited = 0; shown.find(text) == std::string::npos; ++waited) {
        pollfd wanted{screen, POLLIN, 0};
        if (waited > 200 || poll(&wanted, 1, 100) < 0) {
            return false;
        }
        char buffer[4096];
        ssize_t got = (wanted.revents & (POLLIN | POLLHUP)) != 0 ? read(screen, buffer, sizeof buffer) : 0;
        if (got < 0 || (got == 0 && (wanted.revents & POLLHUP) != 0)) {
            return false;
        }
        shown.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

// The exit status once the run has ended within the time, else -1.
int statusWithin(pid_t child, int seconds) {
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        usleep(10000);
    }
    return -1;
}

struct ClosedScreenCase {
    const char* name;
    std::string keys;  // typed after the reader of the screen has gone
};

class ClosedScreen : public ::testing::TestWithParam<ClosedScreenCase> {};

TEST_P(ClosedScreen, EndsTheRunWith141AndTakesNoKeyUnseen) {
    SessionOptions options;
    options.installLines = {"ｴﾃﾞｨﾀ名→sh ./ed.sh"};
    Scenario layout = sessionScenario(
        {captureLog({"FILE NEWS :", "#001 TOOLS     ････ 検索中 ...", "", "No.  ファイル名", "----",
                     "  1  A QLMTOOL .LZH   123      tool", "----", "検索が終了しました。"})},
        "", options);
    layout.files["ed.sh"] = "printf 'body\\r\\n' > \"$1\"\n";
    layout.args = {"-V"};
    layout.keep = true;
    RunResult laidOut = runScenario(layout);
    laidOut.keep = false;

    PipedRun run = startPiped(laidOut.directory);
    ASSERT_GT(run.child, 0);
    std::string shown;
    ASSERT_TRUE(readScreenUntil(run.screen, kMainPrompt, shown)) << toUtf8(shown);
    close(run.screen);
    ASSERT_EQ(write(run.keys, GetParam().keys.data(), GetParam().keys.size()),
              static_cast<ssize_t>(GetParam().keys.size()));
    const int status = statusWithin(run.child, 10);
    close(run.keys);
    if (status < 0) {
        kill(run.child, SIGKILL);
        waitpid(run.child, nullptr, 0);
    }
    EXPECT_EQ(status, 141);
    EXPECT_FALSE(laidOut.exists("txt/AB.SIM")) << laidOut.file("txt/AB.SIM");
    EXPECT_EQ(laidOut.listDirectory("tmp"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedScreen,
                         ::testing::Values(
                             // The echo of the key is the first write that fails.
                             ClosedScreenCase{"KeyAtATime", "P"},
                             // Keys typed ahead are not taken once the reader has gone, although
                             // no write is due before them.
                             ClosedScreenCase{"TypedAhead", "FN\nD\nD\nQ\n\nP\nY\nO\nY\n"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
