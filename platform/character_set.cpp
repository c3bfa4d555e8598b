// The console's character set from the locale, the conversions between it
// and the program's Shift-JIS (code page 932) text, and whole texts between
// two sets for files that arrive in another set than Shift-JIS.
#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// The console's bytes of every Shift-JIS character, made once from the
// converter: a table look-up in place of a call of iconv for every text,
// which cost more than the rest of the way to the screen.
struct ConsoleTable {
    bool built = false;
    bool usable = false;
    std::array<ConsoleBytes, 256> single;
    std::array<bool, 256> lead{};     // a byte that only begins a character
    std::vector<ConsoleBytes> pairs;  // by lead byte times 256 plus trail byte
};

struct Converters {
    bool known = false;
    ConsoleCharacterSet set = ConsoleCharacterSet::shiftJis;
    iconv_t toConsole = kNoConverter;
    iconv_t fromConsole = kNoConverter;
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
    converters.fromConsole = iconv_open("CP932", name);
    if (converters.toConsole == kNoConverter || converters.fromConsole == kNoConverter) {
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
// that turns out longer than four bytes leaves the table unused.
void buildTable(iconv_t converter, ConsoleTable& table) {
    table.built = true;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    table.pairs.assign(size_t{256} * 256, ConsoleBytes{});
    for (unsigned first = 0; first < 256; ++first) {
        const char byte = static_cast<char>(first);
        bool incomplete = false;
        convertsWhole(converter, std::string_view(&byte, 1), table.single[first], incomplete);
        table.lead[first] = incomplete;
        if (!incomplete) {
            continue;
        }
        for (unsigned second = 0; second < 256; ++second) {
            const std::array<char, 2> pair = {byte, static_cast<char>(second)};
            bool more = false;
            ConsoleBytes& entry = table.pairs[first * 256 + second];
            if (!convertsWhole(converter, std::string_view(pair.data(), 2), entry, more) && more) {
                return;  // a character of three bytes: the converter is used itself
            }
        }
    }
    table.usable = true;
}

// The text in the console's set by the table: each character as the
// converter gives it, each byte it cannot take as the stand-in, as
// convertWith does.
std::string convertByTable(const ConsoleTable& table, std::string_view text, std::string_view standIn) {
    // Written into room for the longest result, four bytes at a time
    // whatever a character's size: a byte gives at most four, or the
    // stand-in.
    const size_t most = std::max<size_t>(4, standIn.size());
    std::string result(text.size() * most + 4, '\0');
    char* out = result.data();
    for (size_t at = 0; at < text.size();) {
        const auto first = static_cast<uint8_t>(text[at]);
        const ConsoleBytes* found = &table.single[first];
        size_t taken = 1;
        if (table.lead[first] && at + 1 < text.size()) {
            const ConsoleBytes& pair = table.pairs[first * 256U + static_cast<uint8_t>(text[at + 1])];
            if (pair.size != ConsoleBytes::kNone) {
                found = &pair;
                taken = 2;
            }
        }
        if (found->size == ConsoleBytes::kNone) {
            std::memcpy(out, standIn.data(), standIn.size());
            out += standIn.size();
        } else {
            std::memcpy(out, found->bytes.data(), found->bytes.size());
            out += found->size;
        }
        at += taken;
    }
    result.resize(static_cast<size_t>(out - result.data()));
    return result;
}

}  // namespace

ConsoleCharacterSet consoleCharacterSet() {
    learnCharacterSet();
    return converters.set;
}

std::string shiftJisToConsole(std::string_view text) {
    learnCharacterSet();
    if (converters.set == ConsoleCharacterSet::shiftJis) {
        return std::string(text);
    }
    ConsoleTable& table = converters.table;
    if (!table.built) {
        buildTable(converters.toConsole, table);
    }
    if (table.usable) {
        return convertByTable(table, text, "?");
    }
    bool refused = false;
    return convertWith(converters.toConsole, text, "?", refused);
}

std::string consoleToShiftJis(std::string_view text, bool& refused) {
    learnCharacterSet();
    refused = false;
    if (converters.set == ConsoleCharacterSet::shiftJis) {
        return std::string(text);
    }
    return convertWith(converters.fromConsole, text, "", refused);
}

void forgetConsoleCharacterSet() {
    if (converters.toConsole != kNoConverter) {
        iconv_close(converters.toConsole);
    }
    if (converters.fromConsole != kNoConverter) {
        iconv_close(converters.fromConsole);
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
