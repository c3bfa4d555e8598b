// Program start on POSIX: the command line, the program path and the
// signals that end the run, with the steps of the end that are POSIX's own.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/console_state.h"
#include "platform/run_end.h"

const char kPlatformName[] = "UNIX";

namespace {

std::vector<std::string> arguments;
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t pendingFromTerminal = 0;
volatile sig_atomic_t resumedFromStop = 0;
bool started = false;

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
    std::atexit(endAtProgramExit);
    std::set_terminate(endOnUncaughtException);
}

void checkPendingSignal() {
    if (pendingSignal != 0 && !runIsEnding()) {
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

void resetRunEnd() {
    clearRunEnd();
    pendingSignal = 0;
    pendingFromTerminal = 0;
    resumedFromStop = 0;
}

int lostScreenInterruption() {
    return SIGPIPE;
}

void restoreConsoleBeforeEnd() {
    restoreTerminalMode();
}

void restoreConsoleAtExit() {
    restoreTerminalMode();
}

// Nobody waits for the end on POSIX systems: a signal's handler returns at once.
void noteRunFinished() {}
