// The end of a run on every system: through the exit handler once, with how
// the run ended; a failure inside the handler ends at once with the first
// exit code. The console is restored before anything is said and the
// private directory removed at every end.
#include "platform/run_end.h"

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/run_time_errors.h"

namespace {

ExitHandler exitHandler = nullptr;
bool terminating = false;
std::string lastFailedPath;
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

bool runIsEnding() {
    return terminating;
}

void clearRunEnd() {
    terminating = false;
    endKind = RunEnd::orderly;
    exitAddress = 0;
    lastFailedPath.clear();
}

void endAtProgramExit() {
    consoleFlush();
    removePrivateDirectory();
    restoreConsoleAtExit();
    noteRunFinished();
}

void endOnUncaughtException() {
    const int code = uncaughtExceptionCode();
    lastFailedPath.clear();
    runTimeError(code);
}

void setExitHandler(ExitHandler handler) {
    exitHandler = handler;
}

void endInterrupted(int signalNumber) {
    endRun(RunEnd::interrupted, 128 + signalNumber);
}

void endAtLostScreen() {
    if (!terminating) {
        endInterrupted(lostScreenInterruption());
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
        consoleFlush();
        restoreConsoleAtExit();
        removePrivateDirectory();
        noteRunFinished();
        std::_Exit(firstCode);
    }
    terminating = true;
    firstCode = exitCode;
    consoleFlush();
    // The console is back in its own mode before anything is said, and
    // nothing is left running behind the end.
    restoreConsoleBeforeEnd();
    if (exitHandler != nullptr) {
        exitHandler(endKind, exitCode, exitAddress);
    }
    consoleFlush();
    removePrivateDirectory();
    restoreConsoleAtExit();
    noteRunFinished();
    std::exit(exitCode);
}

void runTimeError(int code, std::source_location where) {
    exitAddress = errorAddressOf(where);
    endRun(RunEnd::runTimeError, code);
}
