// Removal of escape sequences from text copied out of a capture: a body
// file starts as a quoted message, and the converter would post the host's
// colour codes as they stand.
#include "console/escape_sequences.h"

#include <cstdint>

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

}  // namespace

std::string withoutEscapeSequences(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t escape = text.find(kEscape, at);
        if (escape == std::string_view::npos) {
            result.append(text.substr(at));
            break;
        }
        result.append(text.substr(at, escape - at));
        at = sequenceEnd(text, escape);
    }
    return result;
}
