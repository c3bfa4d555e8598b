// The console's character set from the locale, the conversions between it
// and the program's Shift-JIS (code page 932) text, and whole texts between
// two sets for files that arrive in another set than Shift-JIS.
#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/character_source.h"
#include "platform/platform.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The console's bytes of one Shift-JIS character; size kNone where the
// converter takes none.
struct ConsoleBytes {
    static constexpr uint8_t kNone = 0xFF;
    uint8_t size = kNone;
    std::array<char, 4> bytes{};
};

// A character's console bytes packed in a word: up to three bytes, the
// first in the low byte, and their number in the top byte (kNoCode where
// the converter takes none). The output moves on by the number.
constexpr uint32_t kNoCode = uint32_t{0xFF} << 24;

// The console's bytes of every Shift-JIS character, made once from the
// converter: a table look-up in place of a call of iconv for every text,
// which cost more than the rest of the way to the screen. The pairs have a
// row of 256 for each lead byte only, so that the rows of the characters a
// text uses stay in the cache.
struct ConsoleTable {
    static constexpr uint8_t kNoRow = 0xFF;
    bool built = false;
    bool usable = false;
    bool asciiSame = false;  // every byte below 0x80 is itself in the console's set
    std::array<uint32_t, 256> single{};
    std::array<uint8_t, 256> leadRow{};  // the row of a byte that only begins a character
    std::vector<uint32_t> pairs;         // by row times 256 plus trail byte
};

// The bytes packed, or false when they are more than a word holds.
bool packCode(const ConsoleBytes& bytes, uint32_t& code) {
    if (bytes.size == ConsoleBytes::kNone) {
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

struct Converters {
    bool known = false;
    ConsoleCharacterSet set = ConsoleCharacterSet::shiftJis;
    iconv_t toConsole = kNoConverter;
    ConsoleTable table;
};

Converters converters;

// The locale's codeset without case, "-" or "_" ("UTF-8", "utf8", "eucJP").
std::string plainCodeset(const char* codeset) {
    std::string plain;
    for (const char* c = codeset; c != nullptr && *c != '\0'; ++c) {
        if (*c == '-' || *c == '_') {
            continue;
        }
        plain += (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
    }
    return plain;
}

// The user's character set is read from the locale, which is then put back,
// so nothing else in the program depends on it.
ConsoleCharacterSet setOfLocale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string previous = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "");
    std::string codeset = plainCodeset(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, previous.c_str());
    if (codeset == "utf8") {
        return ConsoleCharacterSet::utf8;
    }
    if (codeset == "eucjp") {
        return ConsoleCharacterSet::eucJp;
    }
    return ConsoleCharacterSet::shiftJis;
}

void learnCharacterSet() {
    if (converters.known) {
        return;
    }
    converters.known = true;
    converters.set = setOfLocale();
    if (converters.set == ConsoleCharacterSet::shiftJis) {
        return;
    }
    const char* name = converters.set == ConsoleCharacterSet::utf8 ? "UTF-8" : "EUC-JP";
    converters.toConsole = iconv_open(name, "CP932");
    if (converters.toConsole == kNoConverter) {
        // Without the converters the bytes can only pass as they are.
        converters.set = ConsoleCharacterSet::shiftJis;
    }
}

// Converts with iconv; a sequence it cannot convert is left out and, when
// given, replaced by the stand-in. refused tells whether that happened.
std::string convertWith(iconv_t converter, std::string_view text, std::string_view standIn, bool& refused) {
    std::string result;
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<size_t>(out - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            refused = true;
            result += standIn;
            ++in;
            --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return result;
}

// What the converter makes of the bytes as one whole: false when it takes
// them not all or not as one character's worth of at most four bytes.
// incomplete tells whether they only begin a character. The table asks
// this of some 16,000 pairs at every start: the converter, which a
// conversion that went through leaves in its first state, is put back
// only after one that failed.
bool convertsWhole(iconv_t converter, std::string_view bytes, ConsoleBytes& into, bool& incomplete) {
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[16];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    incomplete = done == static_cast<size_t>(-1) && errno == EINVAL;
    if (done == static_cast<size_t>(-1) || inLeft != 0) {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    const auto size = static_cast<size_t>(out - buffer);
    if (done == static_cast<size_t>(-1) || inLeft != 0 || size > into.bytes.size()) {
        return false;
    }
    into.size = static_cast<uint8_t>(size);
    std::memcpy(into.bytes.data(), buffer, size);
    return true;
}

// Fills the table from the converter: every byte alone, and after each byte
// that only begins a character, every byte that may follow it. A character
// that turns out longer than three bytes or than two Shift-JIS bytes leaves
// the table unused.
void buildTable(iconv_t converter, ConsoleTable& table) {
    table.built = true;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    table.leadRow.fill(ConsoleTable::kNoRow);
    table.pairs.clear();
    uint8_t rows = 0;
    for (unsigned first = 0; first < 256; ++first) {
        const char byte = static_cast<char>(first);
        bool incomplete = false;
        ConsoleBytes single;
        convertsWhole(converter, std::string_view(&byte, 1), single, incomplete);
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
            ConsoleBytes entry;
            if (!convertsWhole(converter, std::string_view(pair.data(), 2), entry, more) && more) {
                return;  // a character of three bytes: the converter is used itself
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
        table.asciiSame = table.asciiSame && table.leadRow[byte] == ConsoleTable::kNoRow &&
                          code == (uint32_t{1} << 24 | byte);
    }
}

// The room for a converted text, kept from call to call and never filled
// beforehand: the screen converts every text it writes.
char* convertedRoom(size_t size) {
    static std::unique_ptr<char[]> room;
    static size_t roomSize = 0;
    if (size > roomSize) {
        roomSize = std::max(size, roomSize * 2);
        room = std::make_unique_for_overwrite<char[]>(roomSize);
    }
    return room.get();
}

// The text in the console's set by the table: each character as the
// converter gives it, each byte it cannot take as the stand-in, as
// convertWith does. The view is of the converted room.
std::string_view convertByTable(const ConsoleTable& table, std::string_view text, std::string_view standIn) {
    // Written into room for the longest result, a word at a time whatever
    // a character's size: a byte gives at most four, or the stand-in. A
    // byte gives at most three as written so far, so that eight bytes
    // stored at the output never pass the room's end while a byte is left.
    const size_t most = std::max<size_t>(4, standIn.size());
    char* const start = convertedRoom(text.size() * most + 4);
    char* out = start;
    const char* const in = text.data();
    const size_t size = text.size();
    for (size_t at = 0; at < size;) {
        if (table.asciiSame && at + sizeof(uint64_t) <= size) {
            // The ASCII between the Japanese, eight bytes at a time, stored
            // whole and counted up to the first byte that is not ASCII.
            uint64_t word = 0;
            std::memcpy(&word, in + at, sizeof word);
            std::memcpy(out, &word, sizeof word);
            const uint64_t high = word & 0x8080808080808080U;
            const size_t run = high == 0 ? sizeof word : static_cast<size_t>(std::countr_zero(high)) / 8;
            out += run;
            at += run;
            if (run != 0) {
                continue;
            }
        }
        const auto first = static_cast<uint8_t>(in[at]);
        if (first < 0x80 && table.asciiSame) {
            *out++ = static_cast<char>(first);
            ++at;
            continue;
        }
        uint32_t code = table.single[first];
        size_t taken = 1;
        if (const uint8_t row = table.leadRow[first]; row != ConsoleTable::kNoRow && at + 1 < size) {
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
    return {start, static_cast<size_t>(out - start)};
}

}  // namespace

ConsoleCharacterSet consoleCharacterSet() {
    learnCharacterSet();
    return converters.set;
}

std::string_view shiftJisToConsoleView(std::string_view text) {
    learnCharacterSet();
    if (converters.set == ConsoleCharacterSet::shiftJis) {
        return text;
    }
    ConsoleTable& table = converters.table;
    if (!table.built) {
        buildTable(converters.toConsole, table);
    }
    if (table.usable) {
        return convertByTable(table, text, "?");
    }
    static std::string converted;
    bool refused = false;
    converted = convertWith(converters.toConsole, text, "?", refused);
    return converted;
}

std::string shiftJisToConsole(std::string_view text) {
    return std::string(shiftJisToConsoleView(text));
}

std::string consoleToShiftJis(std::string_view text, bool& refused) {
    learnCharacterSet();
    refused = false;
    if (converters.set == ConsoleCharacterSet::shiftJis) {
        return std::string(text);
    }
    // Typed text goes through the tables the captures use; what Shift-JIS
    // cannot hold is left out.
    std::string converted(text.size() * 2, '\0');
    size_t taken = 0;
    const TextEncoding from =
        converters.set == ConsoleCharacterSet::utf8 ? TextEncoding::utf8 : TextEncoding::eucJp;
    converted.resize(convertToShiftJis(from, text, true, "", converted.data(), taken, refused));
    return converted;
}

void forgetConsoleCharacterSet() {
    if (converters.toConsole != kNoConverter) {
        iconv_close(converters.toConsole);
    }
    converters = Converters{};
}

bool convertCharacterSet(const std::string& text, const char* from, const char* to, std::string& converted) {
    iconv_t converter = iconv_open(to, from);
    if (converter == kNoConverter) {
        return false;
    }
    bool refused = false;
    converted = convertWith(converter, text, "?", refused);
    iconv_close(converter);
    return !refused;
}

uint32_t systemCodePoint(SystemSet set, std::string_view character) {
    // One converter a set, kept for the run: the tables ask some 11,000
    // characters once.
    static std::array<iconv_t, 2> converter = {kNoConverter, kNoConverter};
    iconv_t& from = converter[static_cast<size_t>(set)];
    if (from == kNoConverter) {
        from = iconv_open("UTF-32LE", set == SystemSet::cp932 ? "CP932" : "EUC-JP");
        if (from == kNoConverter) {
            return kNoCodePoint;
        }
    }
    char* in = const_cast<char*>(character.data());
    size_t inLeft = character.size();
    std::array<char, 8> buffer{};
    char* out = buffer.data();
    size_t outLeft = buffer.size();
    const size_t done = iconv(from, &in, &inLeft, &out, &outLeft);
    if (done == static_cast<size_t>(-1) || inLeft != 0 || out - buffer.data() != 4) {
        iconv(from, nullptr, nullptr, nullptr, nullptr);
        return kNoCodePoint;
    }
    return static_cast<uint32_t>(static_cast<uint8_t>(buffer[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(buffer[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(buffer[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(buffer[3])) << 24;
}
