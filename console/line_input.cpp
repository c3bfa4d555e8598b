// Line input with the "|" typeahead queue, and the text conversions that
// every command parser uses.
#include "console/line_input.h"

#include <algorithm>
#include <cstdint>

#include "console/run_config.h"
#include "platform/platform.h"

namespace {

// Lead bytes as the keyboard line sees them.
bool isKeyboardLead(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Lead bytes as findSingleByte steps over them.
bool isSearchLead(uint8_t c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE);
}

// Bytes of the line's last character: 2 for a complete double-byte
// character, else 1.
size_t lastCharacterWidth(const std::string& line) {
    size_t i = 0;
    size_t width = 1;
    while (i < line.size()) {
        width = (isKeyboardLead(static_cast<uint8_t>(line[i])) && i + 1 < line.size()) ? 2 : 1;
        i += width;
    }
    return width;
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
    run.pageLineCounter = 0;
    run.outputEnabled = true;
    std::string line;
    if (run.typeaheadQueue.empty()) {
        line = readKeyboardLine();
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

std::string readKeyboardLine() {
    std::string line;
    bool trailDue = false;   // the last key was a lead byte
    bool dropTrail = false;  // that lead byte did not fit and was left out
    for (;;) {
        uint8_t key = readKey();
        if (key == '\r') {
            break;
        }
        if (key >= 0x20) {
            bool isTrail = trailDue;
            trailDue = !isTrail && isKeyboardLead(key);
            if (isTrail && dropTrail) {
                dropTrail = false;
                continue;
            }
            // A line holds at most 255 bytes; a double-byte character that
            // would be cut is left out whole.
            if (line.size() >= kMaxLine || (trailDue && line.size() + 1 == kMaxLine)) {
                dropTrail = trailDue;
                continue;
            }
            line += static_cast<char>(key);
            consoleWrite(std::string(1, static_cast<char>(key)));
        } else if (key == 0x08 && !line.empty()) {
            trailDue = false;
            // A double-byte character takes two columns and two erase
            // sequences. Its start is found from the start of the line: a
            // trail byte can hold a lead byte's value (件 ends in 0x8F), so
            // the byte before the last alone cannot tell.
            size_t width = lastCharacterWidth(line);
            line.resize(line.size() - width);
            for (size_t i = 0; i < width; ++i) {
                consoleWrite("\b \b");
            }
        }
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
