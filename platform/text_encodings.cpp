// The one converter between the program's Shift-JIS (code page 932) and
// UTF-8 or EUC-JP, both ways, by tables made once a run from the system's
// own converter: captures and typed text into Shift-JIS, the screen out of
// it; and what a text's bytes tell of the set it was written in. The same on
// every system: only the characters the tables are made of come from
// platform/<os>/.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/character_source.h"
#include "platform/platform.h"

namespace {

// Lead bytes in the order their characters are preferred where several
// stand for one code point: the JIS rows, the NEC row, the user rows and the
// IBM rows before the NEC copies of the IBM rows (0xED, 0xEE), as the
// system writes such a character back.
constexpr size_t kLeadBytes = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
constexpr std::array<uint8_t, kLeadBytes> leadsByPreference() {
    std::array<uint8_t, kLeadBytes> leads{};
    size_t n = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (isShiftJisLead(lead) && lead != 0xED && lead != 0xEE) {
            leads[n++] = static_cast<uint8_t>(lead);
        }
    }
    leads[n++] = 0xED;
    leads[n] = 0xEE;
    return leads;
}
// Every lead byte once: made at compile time, where a slip is an error.
constexpr std::array<uint8_t, kLeadBytes> kLeadsByPreference = leadsByPreference();
// The bytes that may follow a lead byte.
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kLastTrail = 0xFC;

// Code points that terminals give for one Shift-JIS character in two ways:
// each pair reads back as the character of either.
constexpr std::array<std::array<uint32_t, 2>, 9> kTwoWays = {{
    {0x301C, 0xFF5E},  // WAVE DASH, FULLWIDTH TILDE
    {0x2212, 0xFF0D},  // MINUS SIGN, FULLWIDTH HYPHEN-MINUS
    {0x2016, 0x2225},  // DOUBLE VERTICAL LINE, PARALLEL TO
    {0x2014, 0x2015},  // EM DASH, HORIZONTAL BAR
    {0x00A2, 0xFFE0},  // CENT SIGN and its full-width form
    {0x00A3, 0xFFE1},  // POUND SIGN
    {0x00AC, 0xFFE2},  // NOT SIGN
    {0x00A5, 0x005C},  // YEN SIGN, where 0x5C was shown as one
    {0x203E, 0x007E},  // OVERLINE, where 0x7E was shown as one
}};

// The Shift-JIS character of every code point of the basic plane: 0 for
// none, below 0x100 one byte, else lead and trail. Made at first use.
struct Tables {
    bool built = false;
    std::vector<uint16_t> ofCodePoint;
    std::vector<uint64_t> pairs;  // marks of the pairs that are characters
    bool supplementaryBuilt = false;
    std::vector<uint16_t> supplementary;  // EUC-JP 0x8F rows, 94 by 94
};

Tables tables;

void markPair(unsigned code) {
    tables.pairs[code / 64] |= uint64_t{1} << (code % 64);
}

bool isPair(unsigned lead, unsigned trail) {
    const unsigned code = lead << 8 | trail;
    return ((tables.pairs[code / 64] >> (code % 64)) & 1U) != 0;
}

void buildTables() {
    if (tables.built) {
        return;
    }
    tables.built = true;
    tables.ofCodePoint.assign(0x10000, 0);
    tables.pairs.assign(0x10000 / 64, 0);
    // The characters are asked of the system a run at a time: the single
    // bytes, then each lead byte's pairs.
    std::string singles;
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        if (!isShiftJisLead(byte)) {
            singles.push_back(static_cast<char>(byte));
        }
    }
    // A code for each byte value: as many as any run holds.
    std::vector<uint32_t> codes(0x100);
    systemCodePoints(SystemSet::cp932, singles, 1, codes.data());
    for (size_t n = 0; n < singles.size(); ++n) {
        const uint32_t code = codes[n];
        if (code < 0x10000 && code >= 0x80 && tables.ofCodePoint[code] == 0) {
            tables.ofCodePoint[code] = static_cast<uint8_t>(singles[n]);
        }
    }
    std::string pairs;
    for (uint8_t lead : kLeadsByPreference) {
        pairs.clear();
        for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            pairs.push_back(static_cast<char>(lead));
            pairs.push_back(static_cast<char>(trail));
        }
        systemCodePoints(SystemSet::cp932, pairs, 2, codes.data());
        for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            const uint32_t code = codes[trail - kFirstTrail];
            if (code == kNoCodePoint) {
                continue;
            }
            markPair(unsigned{lead} << 8 | trail);
            if (code < 0x10000 && tables.ofCodePoint[code] == 0) {
                tables.ofCodePoint[code] = static_cast<uint16_t>(lead << 8 | trail);
            }
        }
    }
    for (const auto& [one, other] : kTwoWays) {
        uint16_t& first = tables.ofCodePoint[one];
        uint16_t& second = tables.ofCodePoint[other];
        if (other < 0x80) {
            first = static_cast<uint16_t>(other);  // an ASCII byte has no entry of its own
        } else if (first == 0) {
            first = second;
        } else if (second == 0) {
            second = first;
        }
    }
}

// The Shift-JIS of the JIS X 0212 characters of EUC-JP (0x8F and two bytes),
// made when an EUC-JP text first holds one.
void buildSupplementary() {
    if (tables.supplementaryBuilt) {
        return;
    }
    tables.supplementaryBuilt = true;
    tables.supplementary.assign(94 * 94, 0);
    std::string row;
    std::array<uint32_t, 94> codes{};
    for (unsigned first = 0; first < 94; ++first) {
        row.clear();
        for (unsigned cell = 0; cell < 94; ++cell) {
            row += {'\x8f', static_cast<char>(0xA1 + first), static_cast<char>(0xA1 + cell)};
        }
        systemCodePoints(SystemSet::eucJp, row, 3, codes.data());
        for (unsigned cell = 0; cell < 94; ++cell) {
            if (codes[cell] < 0x10000) {
                tables.supplementary[first * 94 + cell] = tables.ofCodePoint[codes[cell]];
            }
        }
    }
}

// The number of bytes from at on, up to eight at a time, below 0x80.
[[gnu::always_inline]] inline size_t asciiRun(const char* text, size_t at, size_t size) {
    size_t end = at;
    for (uint64_t word = 0; end + sizeof word <= size; end += sizeof word) {
        std::memcpy(&word, text + end, sizeof word);
        if (const uint64_t high = word & 0x8080808080808080U; high != 0) {
            return end - at + static_cast<size_t>(std::countr_zero(high)) / 8;
        }
    }
    while (end < size && static_cast<uint8_t>(text[end]) < 0x80) {
        ++end;
    }
    return end - at;
}

// Stores the eight bytes at in to out whole and gives how many of them,
// from the first, are ASCII: the output moves on by that many.
[[gnu::always_inline]] inline size_t storeAsciiWord(const char* in, char* out) {
    uint64_t word = 0;
    std::memcpy(&word, in, sizeof word);
    std::memcpy(out, &word, sizeof word);
    const uint64_t high = word & 0x8080808080808080U;
    return high == 0 ? sizeof word : static_cast<size_t>(std::countr_zero(high)) / 8;
}

// Copies the run of ASCII at text[at], which is itself in every set, and
// moves both on past it. Eight bytes are stored at a time and the output
// moved on by the ASCII among them: a character gives at most two bytes for
// each of its own, so the output, which holds twice the text, has room for
// eight more wherever eight bytes of the text are left.
[[gnu::always_inline]] inline void copyAscii(const uint8_t* text, size_t size, size_t& at, char*& out) {
    while (at + sizeof(uint64_t) <= size) {
        const size_t run = storeAsciiWord(reinterpret_cast<const char*>(text) + at, out);
        out += run;
        at += run;
        if (run != sizeof(uint64_t)) {
            return;
        }
    }
    while (at < size && text[at] < 0x80) {
        *out++ = static_cast<char>(text[at++]);
    }
}

// Writes the Shift-JIS character of a table entry, or the stand-in.
char* writeCharacter(char* out, uint16_t character, std::string_view standIn, bool& refused) {
    if (character == 0) {
        refused = true;
        std::memcpy(out, standIn.data(), standIn.size());
        return out + standIn.size();
    }
    if (character < 0x100) {
        *out = static_cast<char>(character);
        return out + 1;
    }
    out[0] = static_cast<char>(character >> 8);
    out[1] = static_cast<char>(character);
    return out + 2;
}

// The length of the UTF-8 sequence at text[at] as far as it is well formed
// (1 for a byte that begins none), and its code point when whole; complete
// tells whether the text held all of it.
size_t utf8Sequence(const uint8_t* text, size_t at, size_t size, uint32_t& code, bool& whole) {
    const uint8_t first = text[at];
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1FU;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        code = first & 0x0FU;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07U;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        whole = true;
        code = kNoCodePoint;
        return 1;
    }
    size_t n = 1;
    for (; n < length && at + n < size; ++n) {
        const uint8_t next = text[at + n];
        if (next < (n == 1 ? low : 0x80) || next > (n == 1 ? high : 0xBF)) {
            whole = true;
            code = kNoCodePoint;
            return n;
        }
        code = code << 6 | (next & 0x3FU);
    }
    whole = n == length;
    if (!whole) {
        code = kNoCodePoint;
    }
    return n;
}

size_t utf8ToShiftJis(const uint8_t* text, size_t size, bool atEnd, std::string_view standIn, char* out,
                      size_t& taken, bool& refused) {
    char* const start = out;
    const uint16_t* const ofCodePoint = tables.ofCodePoint.data();
    size_t at = 0;
    while (at < size) {
        const uint8_t first = text[at];
        if (first < 0x80) {
            copyAscii(text, size, at, out);
            continue;
        }
        // Most of a Japanese text is characters of three bytes whose lead
        // needs no test of the second byte's range: taken at once.
        if (at + 2 < size && (first & 0xF0U) == 0xE0 && first != 0xE0 && first != 0xED &&
            (text[at + 1] & 0xC0U) == 0x80 && (text[at + 2] & 0xC0U) == 0x80) {
            const uint16_t character =
                ofCodePoint[(first & 0x0FU) << 12 | (text[at + 1] & 0x3FU) << 6 | (text[at + 2] & 0x3FU)];
            if (character == 0) {
                out = writeCharacter(out, character, standIn, refused);
            } else {
                // A pair or a half-width katakana byte, written without a
                // branch on which: the kana mixes with the pairs unforeseeably.
                const bool pair = character >= 0x100;
                out[0] = static_cast<char>(pair ? character >> 8 : character);
                out[1] = static_cast<char>(character);
                out += pair ? 2 : 1;
            }
            at += 3;
            continue;
        }
        uint32_t code = 0;
        bool whole = false;
        const size_t length = utf8Sequence(text, at, size, code, whole);
        if (!whole && !atEnd) {
            break;  // the rest of the character comes with the next text
        }
        out = writeCharacter(out, code < 0x10000 ? ofCodePoint[code] : 0, standIn, refused);
        at += length;
    }
    taken = at;
    return static_cast<size_t>(out - start);
}

// The Shift-JIS character of an EUC-JP JIS X 0208 pair, by the rule that
// maps the rows of the one onto the lead bytes of the other; 0 where code
// page 932 holds no character there.
uint16_t shiftJisOfJisPair(unsigned first, unsigned second) {
    const unsigned row = first - 0x80;
    const unsigned cell = second - 0x80;
    unsigned lead = (row + 1) / 2 + 0x70;
    if (lead > 0x9F) {
        lead += 0x40;
    }
    unsigned trail = 0;
    if (row % 2 == 1) {
        trail = cell + 0x1F;
        if (trail >= 0x7F) {
            ++trail;
        }
    } else {
        trail = cell + 0x7E;
    }
    return isPair(lead, trail) ? static_cast<uint16_t>(lead << 8 | trail) : 0;
}

bool isEucByte(uint8_t byte) {
    return byte >= 0xA1 && byte <= 0xFE;
}

size_t eucJpToShiftJis(const uint8_t* text, size_t size, bool atEnd, std::string_view standIn, char* out,
                       size_t& taken, bool& refused) {
    char* const start = out;
    size_t at = 0;
    while (at < size) {
        const uint8_t first = text[at];
        if (first < 0x80) {
            copyAscii(text, size, at, out);
            continue;
        }
        const size_t length = first == 0x8F ? 3 : (first == 0x8E || isEucByte(first)) ? 2 : 1;
        size_t whole = 1;
        while (whole < length && at + whole < size &&
               (first == 0x8E && whole == 1 ? text[at + 1] >= 0xA1 && text[at + 1] <= 0xDF
                                            : isEucByte(text[at + whole]))) {
            ++whole;
        }
        if (whole < length && at + whole == size && !atEnd) {
            break;
        }
        uint16_t character = 0;
        if (whole == length && first == 0x8E) {
            character = text[at + 1];
        } else if (whole == length && first == 0x8F) {
            buildSupplementary();
            character = tables.supplementary[(text[at + 1] - 0xA1U) * 94 + (text[at + 2] - 0xA1U)];
        } else if (whole == length && length == 2) {
            character = shiftJisOfJisPair(first, text[at + 1]);
        }
        out = writeCharacter(out, character, standIn, refused);
        at += whole;
    }
    taken = at;
    return static_cast<size_t>(out - start);
}

// The bytes of a character in another set packed in a word: up to three
// bytes, the first in the low byte, and their number in the top byte
// (kNoCode where the system's converter takes none). The output moves on by
// the number.
constexpr uint32_t kNoCode = uint32_t{0xFF} << 24;

// The bytes in another set of every Shift-JIS character, made once from
// the system's converter: a table look-up in place of a call of it for every
// text, which cost more than the rest of the way to the screen. The pairs have a
// row of 256 for each lead byte only, so that the rows of the characters a
// text uses stay in the cache.
struct SetTable {
    static constexpr uint8_t kNoRow = 0xFF;
    bool built = false;
    bool usable = false;
    bool asciiSame = false;  // every byte below 0x80 is itself in the set
    std::array<uint32_t, 256> single{};
    std::array<uint8_t, 256> leadRow{};  // the row of a byte that only begins a character
    std::vector<uint32_t> pairs;         // by row times 256 plus trail byte
};

// The bytes packed, or false when they are more than a word holds.
bool packCode(const CharacterBytes& bytes, uint32_t& code) {
    if (bytes.size == CharacterBytes::kNone) {
        code = kNoCode;
        return true;
    }
    if (bytes.size > 3) {
        return false;
    }
    code = uint32_t{bytes.size} << 24;
    for (unsigned n = 0; n < bytes.size; ++n) {
        code |= uint32_t{static_cast<uint8_t>(bytes.bytes[n])} << (8 * n);
    }
    return true;
}

// Writes the packed bytes; on a little-endian processor as one word, in
// which they stand in the order they are written.
char* writeCode(char* out, uint32_t code) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &code, sizeof code);
    } else {
        for (unsigned n = 0; n < 3; ++n) {
            out[n] = static_cast<char>(code >> (8 * n));
        }
    }
    return out + (code >> 24);
}

// Fills the table from the system's converter: every byte alone, and after each byte
// that only begins a character, every byte that may follow it. A character
// that turns out longer than three bytes or than two Shift-JIS bytes leaves
// the table unused.
void buildTable(TextEncoding to, SetTable& table) {
    table.built = true;
    table.leadRow.fill(SetTable::kNoRow);
    table.pairs.clear();
    uint8_t rows = 0;
    for (unsigned first = 0; first < 256; ++first) {
        const char byte = static_cast<char>(first);
        bool incomplete = false;
        CharacterBytes single;
        systemCharacterBytes(to, std::string_view(&byte, 1), single, incomplete);
        if (!packCode(single, table.single[first])) {
            return;
        }
        if (!incomplete) {
            continue;
        }
        table.leadRow[first] = rows++;
        table.pairs.resize(size_t{rows} * 256);
        for (unsigned second = 0; second < 256; ++second) {
            const std::array<char, 2> pair = {byte, static_cast<char>(second)};
            bool more = false;
            CharacterBytes entry;
            if (!systemCharacterBytes(to, std::string_view(pair.data(), 2), entry, more) && more) {
                return;  // a character of three bytes: the system converts it itself
            }
            if (!packCode(entry, table.pairs[(rows - 1U) * 256U + second])) {
                return;
            }
        }
    }
    table.usable = true;
    table.asciiSame = true;
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        const uint32_t code = table.single[byte];
        table.asciiSame =
            table.asciiSame && table.leadRow[byte] == SetTable::kNoRow && code == (uint32_t{1} << 24 | byte);
    }
}

// The characters of the text that begin from at up to stop in the set by
// the table, written at out: each as the system's converter gives it, each
// byte it cannot take as the stand-in, as the system's own conversion of a
// whole text does. A pair whose lead is the last byte before stop is taken
// whole. out has room for the most each byte may give and eight bytes more;
// it is moved past what was written.
size_t convertPartByTable(const SetTable& table, std::string_view text, size_t at, size_t stop,
                          std::string_view standIn, char*& out) {
    const char* const in = text.data();
    const size_t size = text.size();
    while (at < stop) {
        const auto first = static_cast<uint8_t>(in[at]);
        if (first < 0x80 && table.asciiSame) {
            // The ASCII between the Japanese, eight bytes at a time.
            if (at + sizeof(uint64_t) <= size) {
                const size_t run = storeAsciiWord(in + at, out);
                out += run;
                at += run;
            } else {
                *out++ = static_cast<char>(first);
                ++at;
            }
            continue;
        }
        uint32_t code = table.single[first];
        size_t taken = 1;
        if (const uint8_t row = table.leadRow[first]; row != SetTable::kNoRow && at + 1 < size) {
            const uint32_t pair = table.pairs[row * 256U + static_cast<uint8_t>(in[at + 1])];
            if (pair != kNoCode) {
                code = pair;
                taken = 2;
            }
        }
        if (code == kNoCode) {
            std::memcpy(out, standIn.data(), standIn.size());
            out += standIn.size();
        } else {
            out = writeCode(out, code);
        }
        at += taken;
    }
    return at;
}

// The most bytes a byte of Shift-JIS gives in another set: a character
// gives at most three for each of its own as written, or the stand-in;
// four leave room for the word stored at a time.
size_t mostPerByte(std::string_view standIn) {
    return std::max<size_t>(4, standIn.size());
}

// The text in the set by the table, into the room; the view is of it.
std::string_view convertByTable(const SetTable& table, std::string_view text, std::string_view standIn) {
    char* const start = conversionRoom(text.size() * mostPerByte(standIn) + 8);
    char* out = start;
    convertPartByTable(table, text, 0, text.size(), standIn, out);
    return {start, static_cast<size_t>(out - start)};
}

// The tables of the sets, made at first use.
std::array<SetTable, 3> setTables;

// The table of the set, made at first use.
SetTable& setTable(TextEncoding to) {
    SetTable& table = setTables[static_cast<size_t>(to)];
    if (!table.built) {
        buildTable(to, table);
    }
    return table;
}

// The code point of packed UTF-8 bytes of two or three (a pair's), or 0.
uint16_t codePointOfPair(uint32_t code) {
    const auto byte = [code](unsigned n) { return (code >> (8 * n)) & 0xFFU; };
    switch (code >> 24) {
        case 2:
            return static_cast<uint16_t>((byte(0) & 0x1FU) << 6 | (byte(1) & 0x3FU));
        case 3:
            return static_cast<uint16_t>((byte(0) & 0x0FU) << 12 | (byte(1) & 0x3FU) << 6 |
                                         (byte(2) & 0x3FU));
        default:
            return 0;
    }
}

// The code points of the pairs for the screen's wide way, made once from the
// UTF-8 table; empty where that table's other characters do not follow the
// rules the wide way takes them by: ASCII as itself, the half-width
// katakana 0xA1 to 0xDF as U+FF61 on, every lead byte one.
std::vector<uint16_t> widePairCodes() {
    const SetTable& table = setTable(TextEncoding::utf8);
    std::vector<uint16_t> codes;
    if (!table.usable || !table.asciiSame) {
        return codes;
    }
    for (unsigned byte = 0xA1; byte <= 0xDF; ++byte) {
        const unsigned code = 0xFF61 + byte - 0xA1;
        const uint32_t utf8 = 3U << 24 | (0xE0U | code >> 12) | (0x80U | ((code >> 6) & 0x3FU)) << 8 |
                              (0x80U | (code & 0x3FU)) << 16;
        if (table.leadRow[byte] != SetTable::kNoRow || table.single[byte] != utf8) {
            return codes;
        }
    }
    // One more entry, for a gather of four bytes at the last.
    codes.assign(kWidePairRows * kWidePairRow + 1, 0);
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isShiftJisLead(lead)) {
            continue;
        }
        const uint8_t row = table.leadRow[lead];
        if (row == SetTable::kNoRow) {
            codes.clear();
            return codes;
        }
        const unsigned wideRow = lead - 0x81 - (lead >= 0xE0 ? 0x40 : 0);
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            codes[wideRow * kWidePairRow + trail] = codePointOfPair(table.pairs[row * 256U + trail]);
        }
    }
    return codes;
}

}  // namespace

char* conversionRoom(size_t size) {
    static std::unique_ptr<char[]> room;
    static size_t roomSize = 0;
    if (size > roomSize) {
        roomSize = std::max(size, roomSize * 2);
        room = std::make_unique_for_overwrite<char[]>(roomSize);
    }
    return room.get();
}

const uint16_t* utf8OfShiftJisPairs() {
    static const std::vector<uint16_t> codes = widePairCodes();
    return codes.empty() ? nullptr : codes.data();
}

size_t shiftJisToSetPart(TextEncoding to, std::string_view text, size_t at, size_t stop,
                         std::string_view standIn, char*& out) {
    return convertPartByTable(setTable(to), text, at, stop, standIn, out);
}

size_t convertToShiftJis(TextEncoding from, std::string_view text, bool atEnd, std::string_view standIn,
                         char* out, size_t& taken, bool& refused) {
    refused = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (from == TextEncoding::shiftJis) {
        std::memcpy(out, text.data(), text.size());
        taken = text.size();
        return text.size();
    }
    buildTables();
    if (from == TextEncoding::utf8) {
        return utf8ToShiftJis(bytes, text.size(), atEnd, standIn, out, taken, refused);
    }
    return eucJpToShiftJis(bytes, text.size(), atEnd, standIn, out, taken, refused);
}

const uint16_t* shiftJisOfCodePoints() {
    buildTables();
    return tables.ofCodePoint.data();
}

// Each set is judged on its own reading of the same bytes; a character cut
// off by the end of the text counts for none.
bool shiftJisToSetView(TextEncoding to, std::string_view text, std::string_view standIn,
                       std::string_view& converted) {
    const SetTable& table = setTable(to);
    if (!table.usable) {
        return false;
    }
    converted = convertByTable(table, text, standIn);
    return true;
}

void weighEncoding(EncodingEvidence& evidence, std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    const size_t ascii = asciiRun(text.data(), 0, size);
    evidence.nonAscii = evidence.nonAscii || ascii < size;
    for (size_t at = ascii; at < size && evidence.eucJpValid;) {
        const uint8_t first = bytes[at];
        if (first < 0x80) {
            ++at;
            continue;
        }
        const size_t length = first == 0x8F ? 3 : (first == 0x8E || isEucByte(first)) ? 2 : 0;
        if (length == 0) {
            evidence.eucJpValid = false;
            break;
        }
        for (size_t n = 1; n < length && at + n < size; ++n) {
            const uint8_t next = bytes[at + n];
            if (first == 0x8E ? next < 0xA1 || next > 0xDF : !isEucByte(next)) {
                evidence.eucJpValid = false;
            }
        }
        evidence.eucJpMultiByte = true;
        at += length;
    }
    for (size_t at = ascii; at < size && evidence.utf8Valid;) {
        const uint8_t first = bytes[at];
        if (first < 0x80) {
            at += asciiRun(text.data(), at, size);
            continue;
        }
        // Most of a Japanese text is characters of three bytes whose lead
        // needs no test of the second byte's range: passed at once.
        if (at + 2 < size && (first & 0xF0U) == 0xE0 && first != 0xE0 && first != 0xED &&
            (bytes[at + 1] & 0xC0U) == 0x80 && (bytes[at + 2] & 0xC0U) == 0x80) {
            evidence.utf8MultiByte = true;
            at += 3;
            continue;
        }
        uint32_t code = 0;
        bool whole = false;
        const size_t length = utf8Sequence(bytes, at, size, code, whole);
        if (whole && code == kNoCodePoint) {
            evidence.utf8Valid = false;
        }
        evidence.utf8MultiByte = evidence.utf8MultiByte || whole;
        at += length;
    }
}

// A text of another set is seldom well formed in UTF-8 or EUC-JP, while the
// Japanese of EUC-JP (and often of UTF-8) reads as well formed Shift-JIS,
// its bytes being half-width katakana and pairs there: the sets are tried
// in that order, Shift-JIS last.
TextEncoding encodingOf(const EncodingEvidence& evidence) {
    if (evidence.utf8Valid && evidence.utf8MultiByte) {
        return TextEncoding::utf8;
    }
    if (evidence.eucJpValid && evidence.eucJpMultiByte) {
        return TextEncoding::eucJp;
    }
    return TextEncoding::shiftJis;
}
