// The console on Windows: buffered output in code page 932 with the
// console's virtual-terminal processing, single keys read as console events
// without echo, cursor and function keys as 0 and their DOS scan codes, line
// input through the console's own line editing, and the window's height.
// Where standard input or output is no console (a pipe, a file), bytes pass
// as they are, as on every system.
#include <io.h>
#include <windows.h>

#include <deque>
#include <string>

#include "platform/pending_output.h"
#include "platform/platform.h"
#include "platform/windows/console_state.h"

namespace {

constexpr int kEndOfInput = -1;
constexpr UINT kShiftJis = 932;

struct Console {
    bool started = false;
    HANDLE inputHandle = INVALID_HANDLE_VALUE;
    HANDLE outputHandle = INVALID_HANDLE_VALUE;
    bool inputIsConsole = false;
    bool outputIsConsole = false;
    bool errorIsConsole = false;
    bool outputLost = false;  // the reader of a pipe has gone
    DWORD savedInputMode = 0;
    DWORD savedOutputMode = 0;
    UINT savedOutputCodePage = 0;
    UINT savedInputCodePage = 0;
    PendingOutput output;
    std::string input;  // bytes of a pipe or file not yet taken
    size_t inputPosition = 0;
    bool inputEnded = false;
    bool skipLineFeed = false;    // the LF of a CR LF still to come
    std::deque<uint8_t> pending;  // bytes of a key already decoded
};

Console console;
ConsoleOutputStage outputStage = nullptr;

// The handle behind a descriptor of the C runtime: standard input and
// output are descriptors 0 and 1, as on every system, so that a program
// that redirects them (dup2) redirects the console's bytes too.
HANDLE standardHandle(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

void startConsole() {
    if (console.started) {
        return;
    }
    console.started = true;
    startPlatform();
    console.inputHandle = standardHandle(0);
    console.outputHandle = standardHandle(1);
    console.inputIsConsole = GetConsoleMode(console.inputHandle, &console.savedInputMode) != 0;
    console.outputIsConsole = GetConsoleMode(console.outputHandle, &console.savedOutputMode) != 0;
    DWORD errorMode = 0;
    console.errorIsConsole = GetConsoleMode(standardHandle(2), &errorMode) != 0;
    if (console.outputIsConsole) {
        console.savedOutputCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(kShiftJis);
        // The colours and the clearing of the screen are escape sequences;
        // the console's processing adds the CR of each LF.
        SetConsoleMode(console.outputHandle, console.savedOutputMode | ENABLE_PROCESSED_OUTPUT |
                                                 ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    if (console.inputIsConsole) {
        console.savedInputCodePage = GetConsoleCP();
        SetConsoleCP(kShiftJis);
    }
}

// Waits until the handle is ready or an interruption arrives, which ends
// the run here.
void waitForHandle(HANDLE handle) {
    HANDLE both[2] = {handle, interruptionEvent()};
    for (;;) {
        checkPendingSignal();
        const DWORD ready = WaitForMultipleObjects(2, both, FALSE, INFINITE);
        checkPendingSignal();
        if (ready == WAIT_OBJECT_0 || ready == WAIT_FAILED) {
            return;
        }
    }
}

// The next byte of a pipe or file on standard input; kEndOfInput at its end.
int nextByte() {
    if (console.inputPosition >= console.input.size()) {
        console.input.clear();
        console.inputPosition = 0;
        if (console.inputEnded) {
            return kEndOfInput;
        }
        char buffer[4096];
        DWORD got = 0;
        checkPendingSignal();
        const BOOL read = ReadFile(standardHandle(0), buffer, sizeof buffer, &got, nullptr);
        checkPendingSignal();
        if (!read || got == 0) {
            console.inputEnded = true;
            return kEndOfInput;
        }
        console.input.assign(buffer, got);
    }
    return static_cast<uint8_t>(console.input[console.inputPosition++]);
}

// The next byte with CR LF taken as one CR.
int nextInputByte() {
    int byte = nextByte();
    if (console.skipLineFeed) {
        console.skipLineFeed = false;
        if (byte == '\n') {
            byte = nextByte();
        }
    }
    return byte;
}

// The DOS scan code of a cursor or function key's virtual key, 0 for any
// other key that brings no character.
int scanCodeOf(WORD virtualKey) {
    switch (virtualKey) {
        case VK_UP:
            return 0x48;
        case VK_DOWN:
            return 0x50;
        case VK_LEFT:
            return 0x4B;
        case VK_RIGHT:
            return 0x4D;
        case VK_HOME:
            return 0x47;
        case VK_END:
            return 0x4F;
        case VK_PRIOR:
            return 0x49;
        case VK_NEXT:
            return 0x51;
        case VK_INSERT:
            return 0x52;
        case VK_DELETE:
            return 0x53;
        default:
            return virtualKey >= VK_F1 && virtualKey <= VK_F10 ? 0x3B + (virtualKey - VK_F1) : 0;
    }
}

// One key from the console: key events read without echo and without the
// console's own handling of Ctrl-C, which arrives as the byte 3. A
// character code page 932 cannot hold is refused with the bell.
int consoleKey() {
    SetConsoleMode(
        console.inputHandle,
        console.savedInputMode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                     ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT));
    int key = kEndOfInput;
    bool have = false;
    while (!have) {
        waitForHandle(console.inputHandle);
        INPUT_RECORD record{};
        DWORD got = 0;
        if (!ReadConsoleInputW(console.inputHandle, &record, 1, &got)) {
            break;
        }
        if (got == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
            continue;
        }
        const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
        const wchar_t character = event.uChar.UnicodeChar;
        if (character == 0) {
            if (const int scan = scanCodeOf(event.wVirtualKeyCode); scan != 0) {
                console.pending.push_back(static_cast<uint8_t>(scan));
                key = 0;
                have = true;
            }
            continue;
        }
        if (character == 0x7F) {
            key = 0x08;
            have = true;
            continue;
        }
        // Ctrl-Z, the console's end-of-file key, as the terminal's Ctrl-D.
        if (character == 0x1A) {
            key = kEndOfInputKey;
            have = true;
            continue;
        }
        bool lost = false;
        const std::string bytes = codePageText(std::wstring_view(&character, 1), &lost);
        if (lost || bytes.empty()) {
            consoleWrite("\a");
            consoleFlush();
            continue;
        }
        key = static_cast<uint8_t>(bytes[0]);
        for (size_t n = 1; n < bytes.size(); ++n) {
            console.pending.push_back(static_cast<uint8_t>(bytes[n]));
        }
        have = true;
    }
    restoreTerminalMode();
    return key;
}

// One line from the console with its own line editing and echo; Ctrl-C
// there raises the console's event, which ends the run.
std::string consoleLine() {
    SetConsoleMode(console.inputHandle,
                   console.savedInputMode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
    std::wstring line;
    wchar_t buffer[512];
    bool ended = false;
    while (!ended) {
        DWORD got = 0;
        const BOOL read = ReadConsoleW(console.inputHandle, buffer, 512, &got, nullptr);
        checkPendingSignal();
        if (!read || got == 0) {
            break;
        }
        for (DWORD n = 0; n < got && !ended; ++n) {
            if (buffer[n] == L'\r' || buffer[n] == L'\n') {
                ended = true;
            } else {
                line += buffer[n];
            }
        }
    }
    restoreTerminalMode();
    return codePageText(line);
}

// Writes the output before a key is read, unless the key is read in
// already, as on every system.
void flushUnlessKeyWaits() {
    size_t next = console.inputPosition;
    if (console.skipLineFeed && next < console.input.size() && console.input[next] == '\n') {
        ++next;
    }
    if (console.pending.empty() && next >= console.input.size()) {
        consoleFlush();
    }
}

}  // namespace

void restoreTerminalMode() {
    if (console.inputIsConsole) {
        SetConsoleMode(console.inputHandle, console.savedInputMode);
    }
}

// The code pages and the output mode go back only at the very end: an
// outside program started meanwhile shows its text in code page 932 too.
void restoreConsoleAtEnd() {
    restoreTerminalMode();
    if (console.outputIsConsole) {
        SetConsoleMode(console.outputHandle, console.savedOutputMode);
        SetConsoleOutputCP(console.savedOutputCodePage);
    }
    if (console.inputIsConsole) {
        SetConsoleCP(console.savedInputCodePage);
    }
}

void consoleWrite(std::string_view text) {
    startConsole();
    checkPendingSignal();
    if (outputStage != nullptr) {
        outputStage(text);
    } else {
        consoleWriteBytes(text);
    }
}

void consoleWriteLine(std::string_view text) {
    consoleWrite(text);
    consoleWrite("\n");
}

void setConsoleOutputStage(ConsoleOutputStage stage) {
    outputStage = stage;
}

void consoleWriteBytes(std::string_view bytes) {
    if (appendPending(console.output, bytes)) {
        consoleFlush();
    }
}

char* consoleWriteRoom(size_t size) {
    return roomAfterPending(console.output, size);
}

void consoleKeepWritten(const char* end) {
    if (keepPending(console.output, end)) {
        consoleFlush();
    }
}

int consoleWindowRows() {
    startConsole();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!console.outputIsConsole || !GetConsoleScreenBufferInfo(console.outputHandle, &info)) {
        return 0;
    }
    return info.srWindow.Bottom - info.srWindow.Top + 1;
}

// Writes all bytes to the handle; false when it takes them no longer.
bool writeAll(HANDLE handle, std::string_view bytes, DWORD& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t left = bytes.size() - done;
        const DWORD wanted = left > 0x10000 ? 0x10000 : static_cast<DWORD>(left);
        DWORD put = 0;
        if (!WriteFile(handle, bytes.data() + done, wanted, &put, nullptr) || put == 0) {
            error = GetLastError();
            return false;
        }
        done += put;
    }
    return true;
}

void consoleFlush() {
    if (console.output.size == 0 || console.outputLost) {
        console.output.size = 0;
        return;
    }
    DWORD error = 0;
    const bool written = writeAll(standardHandle(1), pendingBytes(console.output), error);
    console.output.size = 0;
    // A pipe whose reader has gone: the run ends as on a closed screen
    // anywhere; a console that is gone otherwise shows nothing more.
    if (!written && (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE)) {
        console.outputLost = true;
        endAtLostScreen();
    }
}

void consoleWriteErrorBytes(std::string_view bytes) {
    consoleFlush();
    DWORD error = 0;
    writeAll(standardHandle(2), bytes, error);  // nowhere to say it: the run goes on
}

bool consoleIsTerminal(ConsoleStream stream) {
    startConsole();
    return stream == ConsoleStream::output ? console.outputIsConsole : console.errorIsConsole;
}

void consoleFlushIfTerminal() {
    startConsole();
    if (console.outputIsConsole) {
        consoleFlush();
    }
}

// A scan writes its progress marks faster than the eye follows: a console's
// output is flushed at most every few hundredths of a second.
void consoleFlushProgress() {
    static ULONGLONG lastFlush = 0;
    startConsole();
    if (!console.outputIsConsole) {
        return;
    }
    const ULONGLONG now = GetTickCount64();
    if (lastFlush == 0 || now - lastFlush >= 40) {
        lastFlush = now;
        consoleFlush();
    }
}

uint8_t readKey() {
    startConsole();
    flushUnlessKeyWaits();
    if (!console.pending.empty()) {
        const uint8_t key = console.pending.front();
        console.pending.pop_front();
        return key;
    }
    const int key = console.inputIsConsole ? consoleKey() : nextInputByte();
    if (key == kEndOfInput) {
        endAtEndOfInput();
    }
    if (key == 3) {
        endInterrupted(kInterruptKey);
    }
    if (key == '\r' || key == '\n') {
        // The console sends Return as one CR; only a pipe or file brings the
        // LF of a CR LF, which must not answer the next line read.
        console.skipLineFeed = key == '\r' && !console.inputIsConsole;
        return '\r';
    }
    return static_cast<uint8_t>(key);
}

std::string consoleReadLine() {
    startConsole();
    flushUnlessKeyWaits();
    std::string line;
    while (!console.pending.empty()) {
        line += static_cast<char>(console.pending.front());
        console.pending.pop_front();
    }
    if (console.inputIsConsole) {
        line += consoleLine();
    } else {
        int byte = nextInputByte();
        while (byte != kEndOfInput && byte != '\r' && byte != '\n') {
            line += static_cast<char>(byte);
            byte = nextByte();
        }
        console.skipLineFeed = byte == '\r';
    }
    if (line.size() > 255) {
        line.resize(255);
    }
    return line;
}

void resetConsoleState() {
    consoleFlush();
    restoreConsoleAtEnd();
    console = Console{};
}
