// The console's character set from the locale and its conversions to and
// from the program's Shift-JIS (code page 932) text through the converter of
// platform/text_encodings.cpp, the characters that converter's tables are
// made of, from iconv, and whole texts between two sets for files that
// arrive in another set than Shift-JIS.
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

struct Converters {
    bool known = false;
    ConsoleCharacterSet set = ConsoleCharacterSet::shiftJis;
    iconv_t toConsole = kNoConverter;
};

Converters converters;

TextEncoding textEncodingOf(ConsoleCharacterSet set) {
    return set == ConsoleCharacterSet::utf8 ? TextEncoding::utf8 : TextEncoding::eucJp;
}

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
bool convertsWhole(iconv_t converter, std::string_view bytes, CharacterBytes& into, bool& incomplete) {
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
    if (std::string_view converted; shiftJisToSetView(textEncodingOf(converters.set), text, "?", converted)) {
        return converted;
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
    converted.resize(
        convertToShiftJis(textEncodingOf(converters.set), text, true, "", converted.data(), taken, refused));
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

namespace {

// The converter from the set to code points: one a set, kept for the run
// (the tables ask some 11,000 characters once); kNoConverter where iconv
// has none.
iconv_t codePointConverter(SystemSet set) {
    static std::array<iconv_t, 2> converter = {kNoConverter, kNoConverter};
    iconv_t& from = converter[static_cast<size_t>(set)];
    if (from == kNoConverter) {
        from = iconv_open("UTF-32LE", set == SystemSet::cp932 ? "CP932" : "EUC-JP");
    }
    return from;
}

uint32_t codePointAt(const char* bytes) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])) << 24;
}

}  // namespace

uint32_t systemCodePoint(SystemSet set, std::string_view character) {
    iconv_t from = codePointConverter(set);
    if (from == kNoConverter) {
        return kNoCodePoint;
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
    return codePointAt(buffer.data());
}

void systemCodePoints(SystemSet set, std::string_view characters, size_t width, uint32_t* codes) {
    iconv_t from = codePointConverter(set);
    const size_t count = characters.size() / width;
    if (from == kNoConverter) {
        std::fill(codes, codes + count, kNoCodePoint);
        return;
    }
    // One call converts the characters up to the first that is none, which
    // is passed over; the set's converter keeps no state from one character
    // to the next, so each comes out as it would alone. Where the output
    // does not hold one code point for each character read, the rest are
    // asked one by one.
    std::vector<char> buffer(4 * count);
    for (size_t at = 0; at < count;) {
        char* in = const_cast<char*>(characters.data()) + at * width;
        const size_t inSize = (count - at) * width;
        size_t inLeft = inSize;
        char* out = buffer.data();
        size_t outLeft = buffer.size();
        const size_t done = iconv(from, &in, &inLeft, &out, &outLeft);
        const size_t read = inSize - inLeft;
        const auto written = static_cast<size_t>(out - buffer.data());
        if (read % width != 0 || written != 4 * (read / width) ||
            (done == static_cast<size_t>(-1) && errno != EILSEQ && errno != EINVAL)) {
            iconv(from, nullptr, nullptr, nullptr, nullptr);
            for (; at < count; ++at) {
                codes[at] = systemCodePoint(set, characters.substr(at * width, width));
            }
            return;
        }
        for (size_t n = 0; n < read / width; ++n) {
            codes[at + n] = codePointAt(buffer.data() + 4 * n);
        }
        at += read / width;
        if (done == static_cast<size_t>(-1)) {
            iconv(from, nullptr, nullptr, nullptr, nullptr);
            codes[at++] = kNoCodePoint;
        }
    }
}

bool systemCharacterBytes(TextEncoding to, std::string_view character, CharacterBytes& into,
                          bool& incomplete) {
    // One converter a set, kept for the run and put in its first state
    // when opened: the tables ask some 16,000 characters once.
    static std::array<iconv_t, 3> converter = {kNoConverter, kNoConverter, kNoConverter};
    iconv_t& toSet = converter[static_cast<size_t>(to)];
    if (toSet == kNoConverter) {
        toSet = iconv_open(to == TextEncoding::utf8    ? "UTF-8"
                           : to == TextEncoding::eucJp ? "EUC-JP"
                                                       : "CP932",
                           "CP932");
        if (toSet == kNoConverter) {
            incomplete = false;
            return false;
        }
        iconv(toSet, nullptr, nullptr, nullptr, nullptr);
    }
    return convertsWhole(toSet, character, into, incomplete);
}
