// Program start and end on POSIX: the command line, the program path, the
// exit handler, run-time errors and the signals that end the run.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/console_state.h"
#include "platform/run_time_errors.h"

const char kPlatformName[] = "UNIX";

namespace {

std::vector<std::string> arguments;
ExitHandler exitHandler = nullptr;
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t pendingFromTerminal = 0;
volatile sig_atomic_t resumedFromStop = 0;
bool started = false;
bool terminating = false;
std::string lastFailedPath;

// Records the signal and whether the terminal raised it (a key such as
// Ctrl-C, which reaches an outside program as well) or a process sent it;
// the blocking call it interrupts ends the run.
extern "C" void noteSignal(int signalNumber, siginfo_t* info, void*) {
    pendingSignal = signalNumber;
    pendingFromTerminal = info != nullptr && info->si_code == SI_KERNEL ? 1 : 0;
}

// Ctrl-Z: the terminal gets its own mode back before the program stops, as
// any terminal program leaves it; after SIGCONT the console takes its key
// mode again and shows the line it was on (resumeAfterStop).
extern "C" void stopOnSignal(int) {
    int savedErrno = errno;
    // The shell may have taken the terminal back already (the rest of the
    // job stopped first); the mode is put back all the same, without the
    // SIGTTOU stop that would otherwise come before this one.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &previous);
    restoreTerminalMode();
    sigaction(SIGTTOU, &previous, nullptr);
    signal(SIGTSTP, SIG_DFL);
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stopping, nullptr);
    raise(SIGTSTP);
    // Continued: catch the next Ctrl-Z the same way.
    struct sigaction again {};
    again.sa_handler = stopOnSignal;
    sigemptyset(&again.sa_mask);
    sigaction(SIGTSTP, &again, nullptr);
    resumedFromStop = 1;
    errno = savedErrno;
}

// Flushes the console when the program returns from main.
void flushAtExit() {
    consoleFlush();
    removePrivateDirectory();
    restoreTerminalMode();
}

// An exception nobody caught ends the run as a run-time error, so it is
// reported and logged instead of aborting.
[[noreturn]] void endOnUncaughtException() {
    const int code = uncaughtExceptionCode();
    lastFailedPath.clear();
    runTimeError(code);
}

}  // namespace

// Installs the signal dispositions the whole run relies on.
void startPlatform() {
    if (started) {
        return;
    }
    started = true;
    struct sigaction action {};
    action.sa_sigaction = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a waiting read returns EINTR
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction stop {};
    stop.sa_handler = stopOnSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    signal(SIGQUIT, SIG_IGN);
    // A full pipe or a file size limit must come back as a write error.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    std::atexit(flushAtExit);
    std::set_terminate(endOnUncaughtException);
}

void checkPendingSignal() {
    if (pendingSignal != 0 && !terminating) {
        int signalNumber = pendingSignal;
        pendingSignal = 0;
        endInterrupted(signalNumber);
    }
}

int takePendingSignal(bool& fromTerminal) {
    int signalNumber = pendingSignal;
    fromTerminal = pendingFromTerminal != 0;
    pendingSignal = 0;
    return signalNumber;
}

bool takeResumedFromStop() {
    bool resumed = resumedFromStop != 0;
    resumedFromStop = 0;
    return resumed;
}

void setCommandLine(int argc, char** argv) {
    startPlatform();
    arguments.assign(argv, argv + argc);
}

int argumentCount() {
    return arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1;
}

std::string argumentText(int n) {
    if (n == 0) {
        return programPath();
    }
    if (n < 0 || n > argumentCount()) {
        return "";
    }
    return arguments[static_cast<size_t>(n)];
}

namespace {

std::string findProgramPath() {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length > 0) {
        return std::string(buffer.data(), static_cast<size_t>(length));
    }
    // Without /proc the first argument, made absolute, names the program.
    std::string first = arguments.empty() ? std::string("qlm") : arguments[0];
    if (!first.empty() && first[0] != '/') {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            first = std::string(buffer.data()) + "/" + first;
        }
    }
    return first;
}

}  // namespace

std::string programPath() {
    // Asked several times a start; /proc answers a link slowly, and the
    // program's place does not change while it runs.
    static const std::string path = findProgramPath();
    return path;
}

void setExitHandler(ExitHandler handler) {
    exitHandler = handler;
}

namespace {

uint32_t exitAddress = 0;
RunEnd endKind = RunEnd::orderly;

// Ends through the exit handler, telling it how the run ended.
[[noreturn]] void endRun(RunEnd how, int exitCode) {
    if (!terminating) {
        endKind = how;
    }
    terminate(exitCode);
}

}  // namespace

void endInterrupted(int signalNumber) {
    endRun(RunEnd::interrupted, 128 + signalNumber);
}

void endAtLostScreen() {
    if (!terminating) {
        endInterrupted(SIGPIPE);
    }
}

void endAtEndOfInput() {
    endRun(RunEnd::inputEnded, kExitSetupFailed);
}

std::string failedPath() {
    return lastFailedPath;
}

void noteFailedPath(const std::string& path) {
    lastFailedPath = path;
}

void terminate(int exitCode) {
    static int firstCode = 0;
    if (terminating) {
        // A failure inside the exit handler: end at once with the first code.
        restoreTerminalMode();
        consoleFlush();
        removePrivateDirectory();
        std::_Exit(firstCode);
    }
    terminating = true;
    firstCode = exitCode;
    consoleFlush();
    // The terminal is back in its own mode before anything is said, and
    // nothing is left running behind the end.
    restoreTerminalMode();
    if (exitHandler != nullptr) {
        exitHandler(endKind, exitCode, exitAddress);
    }
    consoleFlush();
    removePrivateDirectory();
    restoreTerminalMode();
    std::exit(exitCode);
}

void runTimeError(int code, std::source_location where) {
    exitAddress = errorAddressOf(where);
    endRun(RunEnd::runTimeError, code);
}

void resetRunEnd() {
    terminating = false;
    endKind = RunEnd::orderly;
    exitAddress = 0;
    lastFailedPath.clear();
    pendingSignal = 0;
    pendingFromTerminal = 0;
    resumedFromStop = 0;
}
