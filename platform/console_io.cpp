// The console on POSIX: buffered output with Shift-JIS to UTF-8 conversion
// for UTF-8 terminals, single keys in non-canonical mode with the DOS scan
// codes of cursor and function keys, and line input from the same buffer.
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/character_sets.h"
#include "platform/console_state.h"
#include "platform/platform.h"

namespace {

constexpr int kEndOfInput = -1;
constexpr int kNoByteYet = -2;
constexpr size_t kOutputLimit = 16384;
// The screen line kept for showing it again after a Ctrl-Z stop.
constexpr size_t kScreenLineLimit = 1024;

struct Console {
    bool started = false;
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    bool utf8Terminal = false;
    bool haveSavedMode = false;
    struct termios savedMode {};
    bool inKeyMode = false;  // a key is being read in non-canonical mode
    struct termios keyMode {};
    std::string screenLine;  // what was written since the last line end
    iconv_t toUtf8 = reinterpret_cast<iconv_t>(-1);
    iconv_t fromUtf8 = reinterpret_cast<iconv_t>(-1);
    std::string output;
    std::string heldLead;  // a lead byte waiting for its trail byte
    std::string input;
    size_t inputPosition = 0;
    bool inputEnded = false;
    bool skipLineFeed = false;    // the LF of a CR LF still to come
    std::deque<uint8_t> pending;  // bytes of a key already decoded
};

Console console;

bool isLeadByte(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

void startConsole() {
    if (console.started) {
        return;
    }
    console.started = true;
    startPlatform();
    // The user's character set is read from the locale, which is then put
    // back, so nothing else in the program depends on it.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string previous = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    bool utf8Locale =
        codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    std::setlocale(LC_CTYPE, previous.c_str());
    console.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
    console.utf8Terminal = utf8Locale && console.outputIsTerminal;
    console.inputIsTerminal = isatty(STDIN_FILENO) == 1;
    if (console.inputIsTerminal && tcgetattr(STDIN_FILENO, &console.savedMode) == 0) {
        console.haveSavedMode = true;
    }
    if (console.utf8Terminal) {
        console.toUtf8 = iconv_open("UTF-8", "CP932");
        console.fromUtf8 = iconv_open("CP932", "UTF-8");
        if (console.toUtf8 == reinterpret_cast<iconv_t>(-1)) {
            console.utf8Terminal = false;
        }
    }
}

// Converts with iconv; a byte it cannot convert becomes "?".
std::string convert(iconv_t converter, const std::string& text) {
    bool complete = true;
    return convertWithIconv(converter, text, complete);
}

// The Shift-JIS text as UTF-8; a lead byte at the end is held back.
std::string terminalText(std::string_view text) {
    std::string whole = console.heldLead;
    whole.append(text);
    console.heldLead.clear();
    size_t i = 0;
    while (i < whole.size()) {
        if (isLeadByte(static_cast<uint8_t>(whole[i]))) {
            if (i + 1 == whole.size()) {
                console.heldLead = whole.substr(i);
                whole.resize(i);
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    return convert(console.toUtf8, whole);
}

// Continued after a Ctrl-Z stop: the key mode back, and the line the user
// was on (a prompt and what was typed after it) shown again.
void resumeAfterStop() {
    if (console.inKeyMode) {
        tcsetattr(STDIN_FILENO, TCSANOW, &console.keyMode);
    }
    std::string line = console.screenLine;
    console.output += console.utf8Terminal ? terminalText(line) : line;
    consoleFlush();
}

// A wait that a signal interrupted: an interruption ends the run here, a
// stop that is over brings the screen back.
void afterInterruptedWait() {
    checkPendingSignal();
    if (takeResumedFromStop()) {
        resumeAfterStop();
    }
}

// Waits for input; false when the wait ran out.
bool waitForInput(int timeoutMs) {
    struct pollfd wanted {
        STDIN_FILENO, POLLIN, 0
    };
    for (;;) {
        int ready = poll(&wanted, 1, timeoutMs);
        if (ready >= 0) {
            return ready > 0;
        }
        if (errno != EINTR) {
            return true;
        }
        afterInterruptedWait();
    }
}

// The next byte of standard input; kEndOfInput at its end, kNoByteYet when
// timeoutMs (>= 0) passed first.
int nextByte(int timeoutMs = -1) {
    if (console.inputPosition >= console.input.size()) {
        console.input.clear();
        console.inputPosition = 0;
        if (console.inputEnded) {
            return kEndOfInput;
        }
        if (timeoutMs >= 0 && !waitForInput(timeoutMs)) {
            return kNoByteYet;
        }
        char buffer[4096];
        for (;;) {
            checkPendingSignal();
            ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0) {
                console.input.assign(buffer, static_cast<size_t>(got));
                break;
            }
            if (got < 0 && errno == EINTR) {
                afterInterruptedWait();
                continue;
            }
            console.inputEnded = true;
            return kEndOfInput;
        }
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

// Puts a byte read too far back in front of the input.
void unreadByte() {
    if (console.inputPosition > 0) {
        --console.inputPosition;
    }
}

// The DOS scan code of the escape sequence after ESC, 0 when unknown,
// -1 when no sequence followed.
int scanCodeAfterEscape() {
    int introducer = nextByte(50);
    if (introducer == kNoByteYet || introducer == kEndOfInput) {
        return -1;
    }
    if (introducer != '[' && introducer != 'O') {
        unreadByte();
        return -1;
    }
    std::string body;
    int final = 0;
    for (int count = 0; count < 8; ++count) {
        int byte = nextByte(50);
        if (byte < 0) {
            return 0;
        }
        if (byte >= 0x40 && byte <= 0x7E && !(body.empty() && byte == '[' && introducer == '[')) {
            final = byte;
            break;
        }
        body += static_cast<char>(byte);
    }
    if (body == "[" && final >= 'A' && final <= 'E') {
        return 0x3B + (final - 'A');  // F1 to F5 of the Linux console
    }
    switch (final) {
        case 'A':
            return 0x48;
        case 'B':
            return 0x50;
        case 'C':
            return 0x4D;
        case 'D':
            return 0x4B;
        case 'H':
            return 0x47;
        case 'F':
            return 0x4F;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return 0x3B + (final - 'P');
        case '~':
            break;
        default:
            return 0;
    }
    int number = std::atoi(body.c_str());
    switch (number) {
        case 1:
        case 7:
            return 0x47;
        case 2:
            return 0x52;
        case 3:
            return 0x53;
        case 4:
        case 8:
            return 0x4F;
        case 5:
            return 0x49;
        case 6:
            return 0x51;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return 0x3B + (number - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return 0x40 + (number - 17);
        default:
            return 0;
    }
}

// Reads the rest of a UTF-8 character from the terminal and queues its
// Shift-JIS bytes; false when it has none.
bool queueTypedCharacter(int first) {
    std::string character(1, static_cast<char>(first));
    int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    while (static_cast<int>(character.size()) < length) {
        int byte = nextByte(100);
        if (byte < 0 || (byte & 0xC0) != 0x80) {
            if (byte >= 0) {
                unreadByte();
            }
            return false;
        }
        character += static_cast<char>(byte);
    }
    if (console.fromUtf8 == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::string sjis = convert(console.fromUtf8, character);
    if (sjis.empty() || sjis == "?") {
        return false;
    }
    for (char c : sjis) {
        console.pending.push_back(static_cast<uint8_t>(c));
    }
    return true;
}

// One key from the terminal, in non-canonical mode without echo.
int terminalKey() {
    struct termios raw = console.savedMode;
    // ISIG stays: Ctrl-C, Ctrl-Z and Ctrl-\ raise their signals as in any
    // terminal program, and every one of them puts the terminal's own mode
    // back before the program ends or stops.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    console.keyMode = raw;
    console.inKeyMode = true;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    int key = kNoByteYet;
    while (key == kNoByteYet) {
        int byte = nextInputByte();
        if (byte == 0x7F) {
            key = 0x08;
        } else if (byte == 0x1B) {
            int scan = scanCodeAfterEscape();
            if (scan < 0) {
                key = 0x1B;
            } else if (scan > 0) {
                console.pending.push_back(static_cast<uint8_t>(scan));
                key = 0;
            }
        } else if (byte >= 0xC0 && console.utf8Terminal) {
            if (queueTypedCharacter(byte)) {
                key = console.pending.front();
                console.pending.pop_front();
            }
        } else if (byte >= 0x80 && byte < 0xC0 && console.utf8Terminal) {
            // A stray continuation byte carries no key.
        } else {
            key = byte;
        }
    }
    console.inKeyMode = false;
    restoreTerminalMode();
    return key;
}

// Keeps the text written since the last line end, for resumeAfterStop.
// A line end after a stop starts a fresh line: nothing is to be shown again.
void noteScreenLine(std::string_view text) {
    size_t lineEnd = text.find_last_of('\n');
    if (lineEnd != std::string_view::npos) {
        takeResumedFromStop();
        console.screenLine.assign(text.substr(lineEnd + 1));
    } else if (console.screenLine.size() + text.size() <= kScreenLineLimit) {
        console.screenLine.append(text);
    }
}

}  // namespace

void restoreTerminalMode() {
    if (console.haveSavedMode) {
        tcsetattr(STDIN_FILENO, TCSANOW, &console.savedMode);
    }
}

void consoleWrite(std::string_view text) {
    startConsole();
    checkPendingSignal();
    noteScreenLine(text);
    if (console.utf8Terminal) {
        console.output += terminalText(text);
    } else {
        console.output.append(text);
    }
    if (console.output.size() >= kOutputLimit) {
        consoleFlush();
    }
}

void consoleFlush() {
    size_t done = 0;
    while (done < console.output.size()) {
        ssize_t put = write(STDOUT_FILENO, console.output.data() + done, console.output.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;  // the console is gone; the output cannot be shown
        }
        done += static_cast<size_t>(put);
    }
    console.output.clear();
}

// A prompt or progress mark must show while the work behind it goes on only
// where someone watches; elsewhere it waits for the next flush, and a long
// scan does not pay one write for each of its progress dots.
void consoleFlushIfTerminal() {
    startConsole();
    if (console.outputIsTerminal) {
        consoleFlush();
    }
}

uint8_t readKey() {
    startConsole();
    consoleFlush();
    if (!console.pending.empty()) {
        uint8_t key = console.pending.front();
        console.pending.pop_front();
        return key;
    }
    // Stopped after the prompt was written: the shell's lines stand below it.
    if (takeResumedFromStop()) {
        resumeAfterStop();
    }
    int key = console.haveSavedMode ? terminalKey() : nextInputByte();
    if (key == kEndOfInput) {
        endAtEndOfInput();
    }
    if (key == 3) {
        endInterrupted(SIGINT);
    }
    if (key == '\r' || key == '\n') {
        // A terminal sends Return as one CR; only a pipe or file brings the
        // LF of a CR LF, which must not answer the next line read.
        console.skipLineFeed = key == '\r' && !console.haveSavedMode;
        key = '\r';
    }
    return static_cast<uint8_t>(key);
}

std::string consoleReadLine() {
    startConsole();
    consoleFlush();
    std::string line;
    while (!console.pending.empty()) {
        line += static_cast<char>(console.pending.front());
        console.pending.pop_front();
    }
    if (takeResumedFromStop()) {
        resumeAfterStop();
    }
    int byte = nextInputByte();
    while (byte != kEndOfInput && byte != '\r' && byte != '\n') {
        line += static_cast<char>(byte);
        byte = nextByte();
    }
    console.skipLineFeed = byte == '\r';
    if (console.utf8Terminal && console.inputIsTerminal &&
        console.fromUtf8 != reinterpret_cast<iconv_t>(-1)) {
        line = convert(console.fromUtf8, line);
    }
    if (line.size() > 255) {
        line.resize(255);
    }
    return line;
}

void resetConsoleState() {
    consoleFlush();
    restoreTerminalMode();
    if (console.toUtf8 != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(console.toUtf8);
    }
    if (console.fromUtf8 != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(console.fromUtf8);
    }
    console = Console{};
}
