// Removal of escape sequences and control bytes from text copied out of a
// capture: a body file starts as a quoted message, and the converter would
// post the host's colour codes and stray controls as they stand; a file
// name from a capture is checked for the same bytes.
#include "console/escape_sequences.h"

#include <cstdint>

#include "platform/platform.h"

namespace {

constexpr char kEscape = '\x1b';

bool inRange(char byte, uint8_t low, uint8_t high) {
    const auto value = static_cast<uint8_t>(byte);
    return value >= low && value <= high;
}

bool endsLine(char byte) {
    return byte == '\r' || byte == '\n';
}

// The end of the sequence whose ESC stands at `at`.
size_t sequenceEnd(std::string_view text, size_t at) {
    size_t next = at + 1;
    if (next >= text.size()) {
        return next;
    }
    const char kind = text[next];
    if (kind == '[') {
        // CSI: parameter bytes, intermediate bytes, one final byte. A byte
        // that fits none of them ends the sequence and stays.
        ++next;
        while (next < text.size() && inRange(text[next], 0x30, 0x3f)) {
            ++next;
        }
        while (next < text.size() && inRange(text[next], 0x20, 0x2f)) {
            ++next;
        }
        return next < text.size() && inRange(text[next], 0x40, 0x7e) ? next + 1 : next;
    }
    if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
        // A string sequence (OSC and its kin) ends at BEL or ESC "\".
        for (++next; next < text.size() && !endsLine(text[next]); ++next) {
            if (text[next] == '\a') {
                return next + 1;
            }
            if (text[next] == kEscape) {
                return next + 1 < text.size() && text[next + 1] == '\\' ? next + 2 : next;
            }
        }
        return next;
    }
    // ESC, intermediate bytes and one final byte.
    while (next < text.size() && inRange(text[next], 0x20, 0x2f)) {
        ++next;
    }
    return next < text.size() && inRange(text[next], 0x30, 0x7e) ? next + 1 : next;
}

bool isTrailByte(uint8_t c) {
    return c >= 0x40 && c <= 0xfc && c != 0x7f;
}

// The size of the character at `at`: 2 for a lead byte with its trail, 1
// for any other byte that is text, 0 for a control byte (below 0x20, DEL,
// or a byte of 0x80-0x9F that begins no double-byte character).
size_t characterSize(std::string_view text, size_t at) {
    const auto c = static_cast<uint8_t>(text[at]);
    if (isShiftJisLead(c) && at + 1 < text.size() && isTrailByte(static_cast<uint8_t>(text[at + 1]))) {
        return 2;
    }
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) ? 0 : 1;
}

}  // namespace

std::string withoutControls(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        if (const size_t size = characterSize(text, at); size != 0) {
            result.append(text.substr(at, size));
            at += size;
        } else if (text[at] == kEscape) {
            at = sequenceEnd(text, at);
        } else {
            if (text[at] == '\t' || endsLine(text[at])) {
                result.push_back(text[at]);
            }
            ++at;
        }
    }
    return result;
}

bool isPlainFileName(std::string_view name) {
    bool afterDot = false;
    for (size_t at = 0; at < name.size();) {
        const size_t size = characterSize(name, at);
        if (size == 0) {
            return false;
        }
        // A "\" that is the trail byte of a double-byte character is
        // part of that character.
        const bool single = size == 1;
        if (single && (name[at] == '/' || name[at] == '\\' || (afterDot && name[at] == '.'))) {
            return false;
        }
        afterDot = single && name[at] == '.';
        at += size;
    }
    return true;
}
