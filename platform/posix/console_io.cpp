// The console on POSIX: buffered output behind the output stage, single keys
// in non-canonical mode with the DOS scan codes of cursor and function keys,
// typed text converted from the locale's character set, line input from the
// same buffer, and the window's height.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>

#include "platform/pending_output.h"
#include "platform/platform.h"
#include "platform/posix/console_state.h"

namespace {

constexpr int kEndOfInput = -1;
constexpr int kNoByteYet = -2;
// The screen line kept for showing it again after a Ctrl-Z stop.
constexpr size_t kScreenLineLimit = 1024;

struct Console {
    bool started = false;
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    bool errorIsTerminal = false;
    bool outputIsPipe = false;   // a pipe or socket, whose reader may go
    bool outputLost = false;     // a write failed: nothing more can be shown
    bool convertsInput = false;  // the locale's set is not Shift-JIS
    bool haveSavedMode = false;
    struct termios savedMode {};
    bool inKeyMode = false;  // a key is being read in non-canonical mode
    struct termios keyMode {};
    std::string screenLine;  // what was written since the last line end
    PendingOutput output;
    std::string input;
    size_t inputPosition = 0;
    bool inputEnded = false;
    bool skipLineFeed = false;    // the LF of a CR LF still to come
    std::deque<uint8_t> pending;  // bytes of a key already decoded
};

Console console;
ConsoleOutputStage outputStage = nullptr;
volatile sig_atomic_t windowResized = 1;
int windowRows = 0;

extern "C" void noteWindowResized(int /*signalNumber*/) {
    windowResized = 1;
}

// SA_RESTART keeps a resize from interrupting a read.
void followWindowSize() {
    struct sigaction action {};
    action.sa_handler = noteWindowResized;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
}

void startConsole() {
    if (console.started) {
        return;
    }
    console.started = true;
    startPlatform();
    console.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
    console.errorIsTerminal = isatty(STDERR_FILENO) == 1;
    struct stat output {};
    console.outputIsPipe =
        fstat(STDOUT_FILENO, &output) == 0 && (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
    console.convertsInput = consoleCharacterSet() != ConsoleCharacterSet::shiftJis;
    console.inputIsTerminal = isatty(STDIN_FILENO) == 1;
    if (console.inputIsTerminal && tcgetattr(STDIN_FILENO, &console.savedMode) == 0) {
        console.haveSavedMode = true;
    }
    if (console.outputIsTerminal) {
        followWindowSize();
    }
}

// Continued after a Ctrl-Z stop: the key mode back, and the line the user
// was on (a prompt and what was typed after it) shown again.
void resumeAfterStop() {
    if (console.inKeyMode) {
        tcsetattr(STDIN_FILENO, TCSANOW, &console.keyMode);
    }
    std::string line = console.screenLine;
    if (outputStage != nullptr) {
        outputStage(line);
    } else {
        consoleWriteBytes(line);
    }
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

// Bytes of the character in the console's set that begins with the byte
// (0x80 or above); 0 when no character begins with it.
int typedCharacterLength(int first) {
    if (consoleCharacterSet() == ConsoleCharacterSet::eucJp) {
        if (first == 0x8F) {
            return 3;  // JIS X 0212
        }
        return (first == 0x8E || (first >= 0xA1 && first <= 0xFE)) ? 2 : 0;
    }
    if (first >= 0xC2 && first <= 0xDF) {
        return 2;
    }
    if (first >= 0xE0 && first <= 0xEF) {
        return 3;
    }
    return (first >= 0xF0 && first <= 0xF4) ? 4 : 0;
}

// Whether the byte may follow the first byte of a typed character.
bool isFollowingByte(int byte) {
    if (consoleCharacterSet() == ConsoleCharacterSet::eucJp) {
        return byte >= 0xA1 && byte <= 0xFE;
    }
    return (byte & 0xC0) == 0x80;
}

// Reads the rest of a typed character, waiting for its bytes however they
// arrive, and queues its Shift-JIS bytes. A character that Shift-JIS cannot
// hold, or a broken one, is refused with the bell and false.
bool queueTypedCharacter(int first) {
    std::string character(1, static_cast<char>(first));
    const size_t length = static_cast<size_t>(typedCharacterLength(first));
    bool broken = length == 0;
    while (!broken && character.size() < length) {
        int byte = nextByte();
        if (byte < 0 || !isFollowingByte(byte)) {
            if (byte >= 0) {
                unreadByte();
            }
            broken = true;
        } else {
            character += static_cast<char>(byte);
        }
    }
    bool refused = false;
    std::string sjis = broken ? std::string() : consoleToShiftJis(character, refused);
    if (broken || refused || sjis.empty()) {
        consoleWrite("\a");
        consoleFlush();
        return false;
    }
    for (char c : sjis) {
        console.pending.push_back(static_cast<uint8_t>(c));
    }
    return true;
}

// The next key from a pipe or file: its bytes as they come, typed text
// converted to Shift-JIS.
int pipedKey() {
    for (;;) {
        int byte = nextInputByte();
        if (byte < 0x80 || !console.convertsInput) {
            return byte;
        }
        if (queueTypedCharacter(byte)) {
            int key = console.pending.front();
            console.pending.pop_front();
            return key;
        }
    }
}

// The terminal's end-of-file key (Ctrl-D unless stty set another), which
// in canonical mode ends the input on an empty line; -1 when it is off.
int endOfFileKey() {
    const cc_t key = console.savedMode.c_cc[VEOF];
    return key == _POSIX_VDISABLE ? -1 : key;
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
        } else if (byte >= 0 && byte == endOfFileKey()) {
            key = kEndOfInputKey;
        } else if (byte == 0x1B) {
            int scan = scanCodeAfterEscape();
            if (scan < 0) {
                key = 0x1B;
            } else if (scan > 0) {
                console.pending.push_back(static_cast<uint8_t>(scan));
                key = 0;
            }
        } else if (byte >= 0x80 && console.convertsInput) {
            if (queueTypedCharacter(byte)) {
                key = console.pending.front();
                console.pending.pop_front();
            }
        } else {
            key = byte;
        }
    }
    console.inKeyMode = false;
    restoreTerminalMode();
    return key;
}

// The screen's output can no longer be written: what is still to be shown
// is given up, and the run ends as an interruption by SIGPIPE would.
void loseOutput() {
    console.output.size = 0;
    console.outputLost = true;
    endAtLostScreen();
}

// A pipe whose reader has gone cannot take the output that waits: found out
// before a key that is already read in is taken, so that no typed-ahead key
// acts unseen.
void checkReaderOfOutput() {
    if (!console.outputIsPipe || console.outputLost) {
        return;
    }
    struct pollfd output {
        STDOUT_FILENO, POLLOUT, 0
    };
    if (poll(&output, 1, 0) > 0 && (output.revents & (POLLERR | POLLHUP)) != 0) {
        loseOutput();
    }
}

// Writes the output before a key is read, unless the key is read in
// already: then nobody waits on the screen for it, and the output goes out
// with the wait for a later key (or when it fills the buffer). Keys given
// at once, from a file or typed ahead, thus cost no write each.
void flushUnlessKeyWaits() {
    size_t next = console.inputPosition;
    if (console.skipLineFeed && next < console.input.size() && console.input[next] == '\n') {
        ++next;
    }
    if (console.pending.empty() && next >= console.input.size()) {
        consoleFlush();
    } else {
        checkReaderOfOutput();
    }
}

// Keeps the text written since the last line end, for resumeAfterStop.
// A line end after a stop starts a fresh line: nothing is to be shown again.
void noteScreenLine(std::string_view text) {
    // memrchr: every line shown passes here, and the byte loop of a find
    // from the back costs as much as the rest of the write.
    if (const void* lineEnd = text.empty() ? nullptr : memrchr(text.data(), '\n', text.size())) {
        takeResumedFromStop();
        console.screenLine.assign(static_cast<const char*>(lineEnd) + 1, text.data() + text.size());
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
    if (outputStage != nullptr) {
        outputStage(text);
    } else {
        consoleWriteBytes(text);
    }
}

void consoleWriteLine(std::string_view text) {
    consoleWrite(text);
    // The line end as consoleWrite("\n") takes it, without searching it.
    checkPendingSignal();
    takeResumedFromStop();
    console.screenLine.clear();
    if (outputStage != nullptr) {
        outputStage("\n");
    } else {
        consoleWriteBytes("\n");
    }
}

void setConsoleOutputStage(ConsoleOutputStage stage) {
    outputStage = stage;
}

void consoleWriteBytes(std::string_view bytes) {
    if (console.outputLost) {
        return;
    }
    if (appendPending(console.output, bytes)) {
        consoleFlush();
    }
}

char* consoleWriteRoom(size_t size) {
    return roomAfterPending(console.output, size);
}

void consoleKeepWritten(const char* end) {
    if (console.outputLost) {
        return;
    }
    if (keepPending(console.output, end)) {
        consoleFlush();
    }
}

void consoleWriteErrorBytes(std::string_view bytes) {
    consoleFlush();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;  // nowhere to say it; the run goes on as it would
        }
        done += static_cast<size_t>(put);
    }
}

bool consoleIsTerminal(ConsoleStream stream) {
    startConsole();
    return stream == ConsoleStream::output ? console.outputIsTerminal : console.errorIsTerminal;
}

int consoleWindowRows() {
    startConsole();
    if (!console.outputIsTerminal) {
        return 0;
    }
    if (windowResized != 0) {
        windowResized = 0;
        struct winsize size {};
        windowRows = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
    }
    return windowRows;
}

void consoleFlush() {
    const std::string_view pending = pendingBytes(console.output);
    size_t done = 0;
    while (done < pending.size()) {
        ssize_t put = write(STDOUT_FILENO, pending.data() + done, pending.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Output left non-blocking by another program: wait until it
            // takes more.
            struct pollfd output {
                STDOUT_FILENO, POLLOUT, 0
            };
            poll(&output, 1, -1);
            continue;
        }
        if (put <= 0) {
            // A closed pipe, a full disk, a terminal gone.
            loseOutput();
            return;
        }
        done += static_cast<size_t>(put);
    }
    console.output.size = 0;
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

// A scan of a large capture writes tens of thousands of dots a second: one
// write each to a terminal would cost more than the scan. The eye sees no
// difference between that and a write every few hundredths of a second.
void consoleFlushProgress() {
    constexpr int64_t kProgressSpacing = 40'000'000;  // nanoseconds
    static int64_t lastFlush = 0;
    startConsole();
    if (!console.outputIsTerminal) {
        return;
    }
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t moment = int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    if (lastFlush == 0 || moment - lastFlush >= kProgressSpacing) {
        lastFlush = moment;
        consoleFlush();
    }
}

uint8_t readKey() {
    startConsole();
    flushUnlessKeyWaits();
    if (!console.pending.empty()) {
        uint8_t key = console.pending.front();
        console.pending.pop_front();
        return key;
    }
    // Stopped after the prompt was written: the shell's lines stand below it.
    if (takeResumedFromStop()) {
        resumeAfterStop();
    }
    int key = console.haveSavedMode ? terminalKey() : pipedKey();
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
    flushUnlessKeyWaits();
    // Bytes of a key already decoded are Shift-JIS; the rest of the line
    // is still in the console's set.
    std::string decoded;
    while (!console.pending.empty()) {
        decoded += static_cast<char>(console.pending.front());
        console.pending.pop_front();
    }
    if (takeResumedFromStop()) {
        resumeAfterStop();
    }
    std::string line;
    int byte = nextInputByte();
    while (byte != kEndOfInput && byte != '\r' && byte != '\n') {
        line += static_cast<char>(byte);
        byte = nextByte();
    }
    console.skipLineFeed = byte == '\r';
    bool refused = false;
    line = decoded + consoleToShiftJis(line, refused);
    if (refused) {
        consoleWrite("\a");
    }
    if (line.size() > 255) {
        line.resize(255);
    }
    return line;
}

void resetConsoleState() {
    consoleFlush();
    restoreTerminalMode();
    forgetConsoleCharacterSet();
    console = Console{};
    windowResized = 1;
}
