// The console's character set from the locale, the conversions between it
// and the program's Shift-JIS (code page 932) text, and whole texts between
// two sets for files that arrive in another set than Shift-JIS.
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

struct Converters {
    bool known = false;
    ConsoleCharacterSet set = ConsoleCharacterSet::shiftJis;
    iconv_t toConsole = kNoConverter;
    iconv_t fromConsole = kNoConverter;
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
