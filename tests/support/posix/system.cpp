// The test support on POSIX: the program started with fork and exec, keys
// and output through pipes, iconv for text, and /bin/sh for the fixtures.
#include "tests/support/system.h"

#include "tests/support/scenario.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Reads the monotonic clock, so a change of the system time does not shift it. The nanosecond part
// may be negative and still adds up: from 1.9 s to 3.1 s gives 2 + (-0.8) = 1.2.
double secondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) +
           static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Reads what the pipe holds now, without waiting.
void drainOutput(int outputFd, std::string& output) {
    char buffer[65536];
    pollfd wanted{outputFd, POLLIN, 0};
    // A zero timeout makes poll return at once. Without it the read could block for as long as a
    // background program holds the pipe open without writing.
    while (poll(&wanted, 1, 0) > 0 && (wanted.revents & POLLIN)) {
        ssize_t got = read(outputFd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        output.append(buffer, static_cast<size_t>(got));
    }
}

// Feeds the keys and collects the output until the program has ended and
// its output is read, or the time runs out (false). A program started in
// the background that keeps the output open does not hold the run up.
bool exchange(int keysFd, int outputFd, const ProgramStart& program, std::string& output, pid_t child,
              int& status) {
    const int timeoutSeconds = program.timeoutSeconds;
    const std::vector<KeyPause>& pauses = program.pauses;
    // A copy that grows as pauses are met; written is the offset in it up to which the pipe has
    // taken the keys.
    std::string keys = program.keys;
    size_t written = 0;
    // The pauses still to come, and where the next one looks from.
    size_t nextPause = 0;
    // Stands just past the last awaited text, so awaiting the same text twice needs two
    // occurrences in the output.
    size_t lookFrom = 0;
    // With nothing to type, the program sees the end of its input from the start.
    if (keys.empty() && pauses.empty()) {
        close(keysFd);
        keysFd = -1;
    }
    bool ended = false;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (!ended) {
        // The limit covers the whole run, not each wait, and is checked on every pass.
        double left = timeoutSeconds - secondsSince(start);
        if (left <= 0) {
            kill(child, SIGKILL);
            // Reaps the killed child and fills status; ended stays false, which the caller reports
            // as a timeout.
            waitpid(child, &status, 0);
            break;
        }
        // Every key typed before a pause: its text awaited, its action done
        // and its keys typed next.
        if (keysFd >= 0 && written == keys.size() && nextPause < pauses.size()) {
            const KeyPause& pause = pauses[nextPause];
            // Searches all the output collected so far, so a text split between two reads is still
            // found. An empty awaited text matches at once.
            const size_t found = output.find(pause.awaited, lookFrom);
            if (found != std::string::npos) {
                lookFrom = found + pause.awaited.size();
                // The action runs before the pause's keys are queued, so its effect is in place
                // when the program reads them.
                if (pause.action) {
                    pause.action(program.directory);
                }
                keys += pause.keys;
                ++nextPause;
            }
        }
        const bool typing = keysFd >= 0 && written < keys.size();
        // Needed when the last pause brings no keys: the write branch below does not run then, and
        // the program would wait for its end of input.
        if (keysFd >= 0 && !typing && nextPause == pauses.size()) {
            close(keysFd);
            keysFd = -1;
        }
        pollfd wanted[2] = {{outputFd, POLLIN, 0}, {keysFd, POLLOUT, 0}};
        // The keys pipe is polled only while there are keys to write. An idle pipe is nearly
        // always writable and would make poll return at once on every pass.
        nfds_t count = outputFd < 0 ? 0 : typing ? 2 : 1;
        // Short waits, so the end of the program is seen soon.
        int ready = count == 0 ? 0 : poll(wanted, count, 20);
        if (count == 0) {
            usleep(2000);
        }
        if (ready < 0 && errno != EINTR) {
            break;
        }
        // A hang-up is read too, because a read of 0 bytes is what marks the end of the output.
        if (count > 0 && (wanted[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[65536];
            ssize_t got = read(outputFd, buffer, sizeof buffer);
            if (got > 0) {
                output.append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(outputFd);
                outputFd = -1;
            }
        }
        if (count == 2 && (wanted[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put = (wanted[1].revents & POLLOUT) ? write(keysFd, keys.data() + written,
                                                                std::min<size_t>(keys.size() - written, 4096))
                                                        : -1;
            if (put > 0) {
                written += static_cast<size_t>(put);
            }
            // A negative put closes the pipe for good, also when poll reported only an error or a
            // hang-up. Otherwise it closes once the last key is written and no pause is left.
            if (put < 0 || (written == keys.size() && nextPause == pauses.size())) {
                close(keysFd);
                keysFd = -1;
            }
        }
        // Does not wait, so the loop goes on feeding keys and reading output while the program
        // runs.
        pid_t done = waitpid(child, &status, WNOHANG);
        ended = done == child || (done < 0 && errno != EINTR);
    }
    // The program may have written more between the last read and its end. Only what is in the
    // pipe now is taken; waiting for end of file could hang on a background program.
    if (outputFd >= 0) {
        drainOutput(outputFd, output);
        close(outputFd);
    }
    if (keysFd >= 0) {
        close(keysFd);
    }
    return ended;
}

}  // namespace

std::string convertText(const char* to, const char* from, const std::string& text) {
    iconv_t converter = iconv_open(to, from);
    // A pair of encodings that iconv does not know gives the text back unchanged.
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return text;
    }
    std::string result;
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        // Appended before the error check, since iconv may have converted a good stretch before it
        // stopped.
        result.append(buffer, static_cast<size_t>(out - buffer));
        // E2BIG only means the buffer is full, and the loop goes on with the rest. Any other error
        // skips one byte and tries again from the next.
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            // Shows a byte that does not convert as \xNN.
            char shown[8];
            // The cast keeps a byte such as 0xFF from being sign-extended, so it shows as two
            // digits.
            std::snprintf(shown, sizeof shown, "\\x%02X", static_cast<unsigned char>(*in));
            result += shown;
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return result;
}

std::string basePath() {
    return "/usr/bin:/bin";
}

// Nothing is inherited from the test process: runProgram hands execve just the map it is given.
std::map<std::string, std::string> baseEnvironment(const std::string& home) {
    return {{"PATH", basePath()}, {"HOME", home}, {"LANG", "C"}};
}

std::string programFileName(const std::string& path) {
    return path;
}

void setTestEnvironment(const std::string& name, const char* value) {
    // Null removes the variable, while an empty string leaves it set but empty.
    if (value == nullptr) {
        unsetenv(name.c_str());
    } else {
        setenv(name.c_str(), value, 1);
    }
}

std::string onThisSystem(const std::string& posix, const std::string& /*windows*/) {
    return posix;
}

std::string testedPlatformName() {
    return "UNIX";
}

bool runningOnWindows() {
    return false;
}

HeldRunLock::HeldRunLock(const std::string& path) {
    // Close-on-exec matters here: a started program that inherited the descriptor would keep the
    // lock after this object has closed its own.
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Does not wait: if another holder has the lock, held is false and the descriptor stays open
    // until the destructor.
    held = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    // Stored plus one, so a failed open (-1) becomes a null handle and descriptor 0 does not.
    handle = reinterpret_cast<void*>(static_cast<intptr_t>(descriptor + 1));
}

HeldRunLock::~HeldRunLock() {
    const auto descriptor = static_cast<int>(reinterpret_cast<intptr_t>(handle)) - 1;
    if (descriptor >= 0) {
        close(descriptor);
    }
}

void followStandardDescriptors() {}

bool makeTestPipe(int ends[2]) {
    return pipe(ends) == 0;
}

bool posixShellAvailable() {
    return true;
}

bool runShellCommand(const std::string& directory, const std::string& command) {
    // The same C locale as the run, so that a qlm started here writes
    // Shift-JIS bytes too.
    const std::string line = "cd '" + directory + "' && export LANG=C && unset LC_ALL LC_CTYPE && " + command;
    return std::system(line.c_str()) == 0;
}

bool handOverToUnprivilegedUser(const std::string& root) {
    // Only root can give files away. With false, runScenario starts the program as the current
    // user.
    if (geteuid() != 0) {
        return false;
    }
    const std::string owner = std::to_string(kUnprivilegedUser);
    const std::string command = "chown -R " + owner + ":" + owner + " '" + root + "'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "cannot hand the scratch directory over: " << command;
    }
    return true;
}

ProgramRun runProgram(const ProgramStart& start) {
    const std::string& program = start.program;
    const std::string& directory = start.directory;
    const long fileSizeLimit = start.fileSizeLimit;
    ProgramRun run;
    std::vector<std::string> entries;
    for (const auto& [name, value] : start.environment) {
        entries.push_back(name + "=" + value);
    }
    // One more than the entries, for the closing null. The pointers lead into entries, which must
    // not grow or change from here on.
    std::vector<char*> envp(entries.size() + 1, nullptr);
    std::transform(entries.begin(), entries.end(), envp.begin(),
                   [](std::string& entry) { return entry.data(); });
    std::vector<std::string> words{program};
    words.insert(words.end(), start.args.begin(), start.args.end());
    std::vector<char*> argv(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), argv.begin(), [](std::string& arg) { return arg.data(); });

    int keysPipe[2], outputPipe[2];
    // Close-on-exec keeps the pipe ends out of the program; the dup2 copies lose the flag. With
    // the write end of its own input still open, it would never see end of file.
    if (pipe2(keysPipe, O_CLOEXEC) != 0 || pipe2(outputPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make pipes";
        return run;
    }
    // Standard error apart goes to a file: a second pipe would have to be
    // drained alongside the first.
    int errorsFd = -1;
    if (!start.errorsPath.empty()) {
        errorsFd = open(start.errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (errorsFd < 0) {
            ADD_FAILURE() << "cannot make " << start.errorsPath;
            return run;
        }
    }
    // A program that stops reading must not end the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    pid_t child = fork();
    if (child == 0) {
        dup2(keysPipe[0], STDIN_FILENO);
        dup2(outputPipe[1], STDOUT_FILENO);
        dup2(errorsFd >= 0 ? errorsFd : outputPipe[1], STDERR_FILENO);
        // An ignored signal stays ignored across exec, so the default is put back for the program.
        signal(SIGPIPE, SIG_DFL);
        // The groups go before the user: after setuid the process no longer has the right to
        // change them.
        if (start.unprivileged && (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedUser) != 0 ||
                                   setuid(kUnprivilegedUser) != 0)) {
            // _exit skips the exit handlers and the buffered output copied from the test process.
            // The codes 125, 126 and 127 tell a failed change of user, of directory and of program
            // apart.
            _exit(125);
        }
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        if (fileSizeLimit > 0) {
            // Set after the fork, so the limit binds the program and not the tests.
            rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent must drop its copies of the child's ends, or the output pipe would never report
    // end of file.
    close(keysPipe[0]);
    close(outputPipe[1]);
    if (errorsFd >= 0) {
        close(errorsFd);
    }
    if (child < 0) {
        close(keysPipe[1]);
        close(outputPipe[0]);
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    // A program that does not read its keys would otherwise block the write, and exchange could
    // not keep its time limit.
    fcntl(keysPipe[1], F_SETFL, O_NONBLOCK);
    int status = 0;
    run.timedOut = !exchange(keysPipe[1], outputPipe[0], start, run.output, child, status);
    if (WIFEXITED(status)) {
        run.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // Follows the shell's convention: a run killed by SIGKILL (9) gives 137.
        run.exitStatus = 128 + WTERMSIG(status);
    }
    return run;
}
