// Program start on Windows: the command line in code page 932, the program
// path and the console events (Ctrl-C, Ctrl-Break, the window closed) that
// end the run, with the steps of the end that are Windows' own.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/run_end.h"
#include "platform/windows/console_state.h"

const char kPlatformName[] = "Windows";

namespace {

std::vector<std::string> arguments;
volatile LONG pendingInterruption = 0;
HANDLE interruption = nullptr;
HANDLE mainThread = nullptr;
volatile LONG finished = 0;
bool started = false;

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
    std::atexit(endAtProgramExit);
    std::set_terminate(endOnUncaughtException);
}

HANDLE interruptionEvent() {
    startPlatform();
    return interruption;
}

void checkPendingSignal() {
    if (pendingInterruption != 0 && !runIsEnding()) {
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

int lostScreenInterruption() {
    return kInterruptLostScreen;
}

void restoreConsoleBeforeEnd() {
    restoreTerminalMode();
}

void restoreConsoleAtExit() {
    restoreConsoleAtEnd();
}

// A console event's handler waits for this before it lets the process end.
void noteRunFinished() {
    InterlockedExchange(&finished, 1);
}
