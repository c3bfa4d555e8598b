// Line input with the "|" typeahead queue, and the text conversions that
// every command parser uses.
#include "console/line_input.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "console/run_config.h"
#include "platform/platform.h"

namespace {

// Lead bytes as findSingleByte steps over them.
bool isSearchLead(uint8_t c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE);
}

constexpr uint8_t kEraseLine = 0x15;  // Ctrl-U
constexpr uint8_t kEraseWord = 0x17;  // Ctrl-W

// Bytes of the line's last character: 2 for a complete double-byte
// character, else 1. Its start is found from the start of the line: a trail
// byte can hold a lead byte's value (件 ends in 0x8F), so the byte before
// the last alone cannot tell.
size_t lastCharacterWidth(const std::string& line) {
    size_t i = 0;
    size_t width = 1;
    while (i < line.size()) {
        width = (isShiftJisLead(static_cast<uint8_t>(line[i])) && i + 1 < line.size()) ? 2 : 1;
        i += width;
    }
    return width;
}

// The text cut to at most limit bytes without splitting a double-byte
// character.
std::string cutToCharacters(const std::string& text, size_t limit) {
    size_t kept = 0;
    while (kept < text.size()) {
        size_t width = (isShiftJisLead(static_cast<uint8_t>(text[kept])) && kept + 1 < text.size()) ? 2 : 1;
        if (kept + width > limit) {
            break;
        }
        kept += width;
    }
    return text.substr(0, kept);
}

// Takes the line's last character off the line and off the screen: a
// double-byte character takes two columns and two erase sequences. A column
// of the ruler gets its underscore back, so that no hole stays between the
// text and the rest of the ruler.
void eraseLastCharacter(std::string& line, FieldRuler ruler) {
    size_t width = lastCharacterWidth(line);
    line.resize(line.size() - width);
    for (size_t column = line.size() + width; column > line.size(); --column) {
        consoleWrite(column <= ruler.width ? "\b_\b" : "\b \b");
    }
}

// A blank or a full-width blank ends a word.
bool endsInBlank(const std::string& line) {
    if (lastCharacterWidth(line) == 2) {
        return line.ends_with("\x81\x40");
    }
    return line.back() == ' ' || line.back() == '\t';
}

// Ctrl-W: the blanks before the cursor, then the word before them.
void eraseLastWord(std::string& line, FieldRuler ruler) {
    while (!line.empty() && endsInBlank(line)) {
        eraseLastCharacter(line, ruler);
    }
    while (!line.empty() && !endsInBlank(line)) {
        eraseLastCharacter(line, ruler);
    }
}

// readCommand with the keyboard line read as a field of the limit.
std::string nextCommand(size_t limit, FieldRuler ruler) {
    run.pageLineCounter = 0;
    run.outputEnabled = true;
    std::string line;
    if (run.typeaheadQueue.empty()) {
        line = readKeyboardField(limit, ruler);
        size_t p = findSingleByte('|', line);
        if (p > 0) {
            run.typeaheadQueue = line.substr(p);
            line.resize(p - 1);
        }
    } else {
        // In the queue a "|" at the front follows another "|", so it ends an
        // empty command ("A||B" gives A, the empty command and B).
        size_t p = run.typeaheadQueue[0] == '|' ? 1 : findSingleByte('|', run.typeaheadQueue);
        if (p > 0) {
            line = run.typeaheadQueue.substr(0, p - 1);
            run.typeaheadQueue = run.typeaheadQueue.substr(p);
        } else {
            line = run.typeaheadQueue;
            run.typeaheadQueue.clear();
        }
    }
    return line;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string readCommand() {
    return nextCommand(kMaxLine, FieldRuler{});
}

std::string readFieldCommand(size_t limit, FieldRuler ruler) {
    return cutToCharacters(nextCommand(limit, ruler), limit);
}

std::string readKeyboardLine() {
    return readKeyboardField(kMaxLine, FieldRuler{});
}

std::string readKeyboardField(size_t limit, FieldRuler ruler) {
    std::string line;
    bool trailDue = false;   // the last key was a lead byte
    bool dropTrail = false;  // that lead byte did not fit and was left out
    for (;;) {
        uint8_t key = readKey();
        if (key == '\r') {
            break;
        }
        if (key == 0) {
            readKey();  // the scan code of a cursor or function key
            continue;
        }
        // Ctrl-D: the end of input on an empty line, nothing inside one.
        if (key == kEndOfInputKey && line.empty()) {
            endAtEndOfInput();
        }
        if (key >= 0x20) {
            bool isTrail = trailDue;
            trailDue = !isTrail && isShiftJisLead(key);
            if (isTrail && dropTrail) {
                dropTrail = false;
                continue;
            }
            // A double-byte character that would be cut is left out whole.
            if (line.size() >= limit || (trailDue && line.size() + 1 >= limit)) {
                dropTrail = trailDue;
                consoleWrite("\a");
                continue;
            }
            line += static_cast<char>(key);
            consoleWrite(std::string(1, static_cast<char>(key)));
            continue;
        }
        trailDue = false;
        if (key == 0x08 && !line.empty()) {
            eraseLastCharacter(line, ruler);
        } else if (key == kEraseLine) {
            while (!line.empty()) {
                eraseLastCharacter(line, ruler);
            }
        } else if (key == kEraseWord) {
            eraseLastWord(line, ruler);
        }
    }
    // Bytes and columns are one: what is left of the ruler is blanked.
    if (line.size() < ruler.width) {
        consoleWrite(std::string(ruler.width - line.size(), ' '));
    }
    consoleWrite("\n");
    return line;
}

size_t findSingleByte(char c, const std::string& text) {
    size_t n = text.size();
    size_t position = 1;
    do {
        if (position <= n && isSearchLead(static_cast<uint8_t>(text[position - 1]))) {
            ++position;
        }
        ++position;
    } while (position <= n && text[position - 1] != c);
    return position <= n ? position : 0;
}

std::string upperCase(const std::string& text) {
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return result;
}

int32_t textToNumber(const std::string& text) {
    // Plain digits, as a header's fields are, are read at once.
    if (!text.empty() && text.size() <= 9 &&
        std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::accumulate(text.begin(), text.end(), int32_t{0},
                               [](int32_t value, char c) { return value * 10 + (c - '0'); });
    }
    std::string t;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' || text[i] == '\t') {
            continue;
        }
        if (text[i] == '\x81' && i + 1 < text.size() && text[i + 1] == '\x40') {
            ++i;
            continue;
        }
        t += text[i];
    }
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    if (i >= t.size()) {
        return 0;
    }
    if (t[i] == '$') {
        ++i;
        if (i >= t.size()) {
            return 0;
        }
        uint64_t value = 0;
        for (; i < t.size(); ++i) {
            int digit = hexDigit(t[i]);
            if (digit < 0) {
                return 0;
            }
            value = value * 16 + static_cast<uint64_t>(digit);
            if (value > 0xFFFFFFFFull) {
                return 0;
            }
        }
        uint32_t bits = static_cast<uint32_t>(value);
        if (negative) {
            bits = 0u - bits;
        }
        return static_cast<int32_t>(bits);
    }
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') {
            return 0;
        }
        value = value * 10 + (t[i] - '0');
        if (value > 2147483648LL) {
            return 0;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT32_MAX || value < INT32_MIN) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

std::string readConsoleLine() {
    return consoleReadLine();
}
