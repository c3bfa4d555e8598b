// The UTF-8 forms of the line starts, watched pairs and stop mark that the
// line scans look for, made from their Shift-JIS forms by the converter's
// table of code points.
#include "console/utf8_line_forms.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace {

// What a character CP932 cannot hold, or a broken one, converts to.
constexpr std::string_view kStandIn = "〓";
constexpr unsigned kStandInCode =
    static_cast<unsigned>(static_cast<uint8_t>(kStandIn[0])) << 8 | static_cast<uint8_t>(kStandIn[1]);
constexpr unsigned kBasicPlane = 0x10000;

constexpr bool isLeadByte(unsigned byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

constexpr bool isSurrogate(unsigned code) {
    return code >= 0xD800 && code <= 0xDFFF;
}

// The Shift-JIS character a code point of the basic plane converts to
// (ASCII as it stands, the stand-in for none).
unsigned shiftJisOf(const uint16_t* table, unsigned code) {
    if (code < 0x80) {
        return code;
    }
    return table[code] != 0 ? table[code] : kStandInCode;
}

// The UTF-8 bytes of a code point of the basic plane; returns their number.
size_t utf8Of(unsigned code, std::array<uint8_t, 3>& bytes) {
    if (code < 0x80) {
        bytes[0] = static_cast<uint8_t>(code);
        return 1;
    }
    if (code < 0x800) {
        bytes[0] = static_cast<uint8_t>(0xC0 | code >> 6);
        bytes[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
        return 2;
    }
    bytes[0] = static_cast<uint8_t>(0xE0 | code >> 12);
    bytes[1] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    return 3;
}

// The code points that convert to the Shift-JIS character, up to two (two
// tell that there are several).
std::vector<unsigned> sourcesOf(unsigned character) {
    const uint16_t* table = shiftJisOfCodePoints();
    std::vector<unsigned> sources;
    for (unsigned code = 0; code < kBasicPlane && sources.size() < 2; ++code) {
        if (!isSurrogate(code) && shiftJisOf(table, code) == character) {
            sources.push_back(code);
        }
    }
    return sources;
}

}  // namespace

// The marks of the UTF-8 pairs that may begin a line whose Shift-JIS form
// begins with a marked pair: an ASCII byte is itself and takes the first
// Shift-JIS byte of what follows it; a longer character is told by its
// first two bytes; a broken one converts to the stand-in.
LineStarts utf8FormOfStarts(const LineStarts& starts) {
    const uint16_t* table = shiftJisOfCodePoints();
    // The first Shift-JIS bytes that a UTF-8 sequence led by each byte
    // converts to; every byte above ASCII may begin a broken one.
    auto firstBytes = std::make_unique<std::array<std::bitset<256>, 256>>();
    for (unsigned byte = 0; byte < 256; ++byte) {
        (*firstBytes)[byte].set(byte < 0x80 ? byte : kStandInCode >> 8);
    }
    std::array<uint8_t, 3> bytes{};
    for (unsigned code = 0x80; code < kBasicPlane; ++code) {
        if (!isSurrogate(code)) {
            utf8Of(code, bytes);
            const unsigned character = shiftJisOf(table, code);
            (*firstBytes)[bytes[0]].set(character >= 0x100 ? character >> 8 : character);
        }
    }
    const auto derive = [&](const LineStarts::Marks& marks, LineStarts& into, LineStarts::Marks& derived) {
        const auto marked = [&marks](unsigned first, unsigned second) {
            return LineStarts::isSet(marks, first << 8 | second);
        };
        std::array<std::bitset<256>, 256> rows{};
        for (unsigned first = 0; first < 256; ++first) {
            for (unsigned second = 0; second < 256; ++second) {
                rows[first].set(second, marked(first, second));
            }
        }
        for (unsigned first = 0; first < 0x80; ++first) {
            for (unsigned second = 0; second < 256; ++second) {
                if (((*firstBytes)[second] & rows[first]).any()) {
                    into.set(derived, static_cast<uint8_t>(first), static_cast<uint8_t>(second));
                }
            }
        }
        if (marked(kStandInCode >> 8, kStandInCode & 0xFF)) {
            for (unsigned first = 0x80; first < 256; ++first) {
                for (unsigned second = 0; second < 256; ++second) {
                    into.set(derived, static_cast<uint8_t>(first), static_cast<uint8_t>(second));
                }
            }
        }
        for (unsigned code = 0x80; code < kBasicPlane; ++code) {
            if (isSurrogate(code)) {
                continue;
            }
            utf8Of(code, bytes);
            const unsigned character = shiftJisOf(table, code);
            if (character >= 0x100 ? marked(character >> 8, character & 0xFF) : rows[character].any()) {
                into.set(derived, bytes[0], bytes[1]);
            }
        }
    };
    LineStarts utf8;
    derive(starts.marks_, utf8, utf8.marks_);
    derive(starts.colouredMarks_, utf8, utf8.colouredMarks_);
    utf8.anyColoured_ = starts.anyColoured_;
    utf8.marksAny_ = starts.marksAny_;
    utf8.shiftJisForm_ = &starts;
    return utf8;
}

bool LineStarts::beginsInUtf8(const char* data) const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    // The Shift-JIS of the character of three bytes at from, or 0 when they
    // are none (which the marks have answered for).
    const auto threeBytes = [bytes](size_t from) -> unsigned {
        const unsigned lead = bytes[from];
        if (lead < 0xE0 || lead > 0xEF || (bytes[from + 1] & 0xC0U) != 0x80 ||
            (bytes[from + 2] & 0xC0U) != 0x80) {
            return 0;
        }
        const unsigned code =
            (lead & 0x0FU) << 12 | (bytes[from + 1] & 0x3FU) << 6 | (bytes[from + 2] & 0x3FU);
        if (code < 0x800 || isSurrogate(code)) {
            return 0;
        }
        return shiftJisOf(shiftJisOfCodePoints(), code);
    };
    const Marks& marks = shiftJisForm_->marks_;
    if (bytes[0] < 0x80 && bytes[1] >= 0x80) {
        const unsigned next = threeBytes(1);
        return next < 0x100 || isSet(marks, size_t{bytes[0]} << 8 | next >> 8);
    }
    if (bytes[0] >= 0x80) {
        const unsigned first = threeBytes(0);
        return first < 0x100 || isSet(marks, first);
    }
    const size_t pair = pairOf(data[0], data[1]);
    return pair != kColourPair || anyColoured_ || isSet(colouredMarks_, pairOf(data[2], data[3]));
}

const LineStarts& utf8StartsOf(const LineStarts& starts) {
    static std::vector<std::pair<const LineStarts*, std::unique_ptr<LineStarts>>> made;
    for (const auto& [of, utf8] : made) {
        if (of == &starts) {
            return *utf8;
        }
    }
    made.emplace_back(&starts, std::make_unique<LineStarts>(utf8FormOfStarts(starts)));
    return *made.back().second;
}

Utf8Pair utf8PairOf(BytePair pair) {
    static std::vector<std::pair<BytePair, Utf8Pair>> made;
    for (const auto& [of, utf8] : made) {
        if (of.before == pair.before && of.byte == pair.byte) {
            return utf8;
        }
    }
    const auto before = static_cast<uint8_t>(pair.before);
    const auto byte = static_cast<uint8_t>(pair.byte);
    const unsigned character = isLeadByte(before) ? unsigned{before} << 8 | byte : byte;
    Utf8Pair utf8{pair, true};
    if (const std::vector<unsigned> sources = sourcesOf(character);
        character != kStandInCode && sources.size() == 1) {
        std::array<uint8_t, 3> bytes{};
        if (const size_t length = utf8Of(sources[0], bytes); length > 1) {
            utf8 = Utf8Pair{
                BytePair{static_cast<char>(bytes[length - 2]), static_cast<char>(bytes[length - 1])}, false};
        } else if (before < 0x80 && sourcesOf(before).size() == 1) {
            // Two bytes of ASCII that no other code point gives stand as
            // they are.
            utf8.everyLine = false;
        }
    }
    made.emplace_back(pair, utf8);
    return utf8;
}

bool utf8StopLead(char& lead) {
    const auto first = static_cast<uint8_t>(kPageStopMark[2]);
    const auto second = static_cast<uint8_t>(kPageStopMark[3]);
    const std::vector<unsigned> sources = sourcesOf(unsigned{first} << 8 | second);
    if (sources.size() != 1 || sourcesOf(':').size() != 1) {
        return false;
    }
    std::array<uint8_t, 3> bytes{};
    utf8Of(sources[0], bytes);
    lead = static_cast<char>(bytes[0]);
    return true;
}
