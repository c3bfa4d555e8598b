// The program driven through pipes by a program that types each answer only
// once it has seen the question: every prompt reaches the pipe before the
// program waits for its key, though output that has a key waiting for it
// already is written later, in one go.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "tests/e2e/launcher_fixture.h"

namespace {

// The program of the scenario's directory, its input and output on pipes.
class PipeDriver {
  public:
    explicit PipeDriver(const std::string& directory) {
        // A program that ended early makes a write fail, not end the test.
        signal(SIGPIPE, SIG_IGN);
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0) {
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            dup2(output[1], STDERR_FILENO);
            close(input[1]);
            close(output[0]);
            // Shift-JIS on the pipe, as the tests' texts are.
            setenv("LC_ALL", "C", 1);
            if (chdir(directory.c_str()) == 0) {
                execl("./bin/qlm", "./bin/qlm", "abc", static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        toProgram_ = input[1];
        fromProgram_ = output[0];
    }
    ~PipeDriver() {
        if (toProgram_ >= 0) {
            close(toProgram_);
        }
        if (fromProgram_ >= 0) {
            close(fromProgram_);
        }
        if (child_ > 0 && !ended_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
    }
    PipeDriver(const PipeDriver&) = delete;
    PipeDriver& operator=(const PipeDriver&) = delete;

    // Waits up to ten seconds for the text to come after what was seen so
    // far, without typing anything.
    bool waitFor(const std::string& text) {
        for (int waited = 0; waited < 100 && seen_.find(text, from_) == std::string::npos; ++waited) {
            struct pollfd ready {
                fromProgram_, POLLIN, 0
            };
            if (poll(&ready, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t got = read(fromProgram_, buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                seen_.append(buffer, static_cast<size_t>(got));
            }
        }
        const size_t at = seen_.find(text, from_);
        if (at == std::string::npos) {
            return false;
        }
        from_ = at + text.size();
        return true;
    }
    void type(const std::string& keys) {
        if (write(toProgram_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
            ADD_FAILURE() << "the program took no keys";
        }
    }
    // The exit status once the program has ended.
    int end() {
        int status = 0;
        waitpid(child_, &status, 0);
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& seen() const { return seen_; }

  private:
    pid_t child_ = -1;
    int toProgram_ = -1;
    int fromProgram_ = -1;
    bool ended_ = false;
    std::string seen_;
    size_t from_ = 0;
};

}  // namespace

TEST(PipeDriver, SeesEachQuestionBeforeItTypesTheAnswer) {
    Scenario scenario = oneNetScenario({"LOG名→cap.log"});
    scenario.files["cap.log"] = crlfLines({"CONNECT", "User ID  = AB12345", "ようこそ", "MAIN"});
    scenario.keys = "@\nY\n";
    RunResult files = runScenario(scenario);
    ASSERT_EQ(files.exitStatus, 0) << files.output;

    PipeDriver driver(files.directory);
    // The main prompt, then the question of the logout, each answered only
    // once it has come.
    ASSERT_TRUE(driver.waitFor("ﾒｲﾝ")) << driver.seen();
    ASSERT_TRUE(driver.waitFor(") >")) << driver.seen();
    driver.type("@\n");
    ASSERT_TRUE(driver.waitFor("終了しますか")) << driver.seen();
    ASSERT_TRUE(driver.waitFor(") >")) << driver.seen();
    driver.type("Y\n");
    EXPECT_EQ(driver.end(), 0) << driver.seen();
}
