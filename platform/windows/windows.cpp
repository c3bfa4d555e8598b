// Program start and end on Windows: the command line in code page 932, the
// program path, the exit handler, run-time errors and the console events
// (Ctrl-C, Ctrl-Break, the window closed) that end the run.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/run_time_errors.h"
#include "platform/windows/console_state.h"

const char kPlatformName[] = "Windows";

namespace {

std::vector<std::string> arguments;
ExitHandler exitHandler = nullptr;
volatile LONG pendingInterruption = 0;
HANDLE interruption = nullptr;
HANDLE mainThread = nullptr;
volatile LONG finished = 0;
bool started = false;
bool terminating = false;
std::string lastFailedPath;

// Runs on a thread of its own: notes the event and wakes the main thread
// from its wait, where the run then ends as an interruption. A close or a
// shutdown ends the process when the handler returns, so the handler waits
// a little for the main thread's orderly end first.
BOOL WINAPI noteConsoleEvent(DWORD event) {
    LONG number = kInterruptKey;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT) {
        number = kInterruptClose;
    } else if (event == CTRL_SHUTDOWN_EVENT) {
        number = kInterruptSystem;
    }
    InterlockedExchange(&pendingInterruption, number);
    SetEvent(interruption);
    if (mainThread != nullptr) {
        CancelSynchronousIo(mainThread);
    }
    if (number != kInterruptKey) {
        for (int waited = 0; waited < 40 && finished == 0; ++waited) {
            Sleep(100);
        }
    }
    return TRUE;
}

// Flushes the console when the program returns from main.
void flushAtExit() {
    consoleFlush();
    removePrivateDirectory();
    restoreConsoleAtEnd();
    InterlockedExchange(&finished, 1);
}

// An exception nobody caught ends the run as a run-time error, so it is
// reported and logged instead of aborting.
[[noreturn]] void endOnUncaughtException() {
    const int code = uncaughtExceptionCode();
    lastFailedPath.clear();
    runTimeError(code);
}

}  // namespace

void startPlatform() {
    if (started) {
        return;
    }
    started = true;
    // No dialog box for a missing disk or a crash: the run reports it on the
    // console, where its user is.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    interruption = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(noteConsoleEvent, TRUE);
    std::atexit(flushAtExit);
    std::set_terminate(endOnUncaughtException);
}

HANDLE interruptionEvent() {
    startPlatform();
    return interruption;
}

void checkPendingSignal() {
    if (pendingInterruption != 0 && !terminating) {
        endInterrupted(takePendingSignal());
    }
}

int takePendingSignal() {
    const LONG number = InterlockedExchange(&pendingInterruption, 0);
    if (interruption != nullptr) {
        ResetEvent(interruption);
    }
    return static_cast<int>(number);
}

// The arguments as the system holds them, in UTF-16, so that a Japanese
// argument arrives whatever the system's ANSI code page is.
void setCommandLine(int argc, char** argv) {
    startPlatform();
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    arguments.clear();
    if (wide == nullptr) {
        arguments.assign(argv, argv + argc);
        return;
    }
    for (int n = 0; n < count; ++n) {
        arguments.push_back(codePageText(wide[n]));
    }
    LocalFree(wide);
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

std::string programPath() {
    static const std::string path = [] {
        std::wstring buffer(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length =
                GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (length < buffer.size()) {
                buffer.resize(length);
                break;
            }
            buffer.resize(buffer.size() * 2);
        }
        return codePageText(buffer);
    }();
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
        endInterrupted(kInterruptLostScreen);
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
        restoreConsoleAtEnd();
        removePrivateDirectory();
        InterlockedExchange(&finished, 1);
        std::_Exit(firstCode);
    }
    terminating = true;
    firstCode = exitCode;
    consoleFlush();
    restoreTerminalMode();
    if (exitHandler != nullptr) {
        exitHandler(endKind, exitCode, exitAddress);
    }
    consoleFlush();
    removePrivateDirectory();
    restoreConsoleAtEnd();
    InterlockedExchange(&finished, 1);
    std::exit(exitCode);
}

void runTimeError(int code, std::source_location where) {
    exitAddress = errorAddressOf(where);
    endRun(RunEnd::runTimeError, code);
}
