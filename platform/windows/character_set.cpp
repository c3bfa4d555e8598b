// Character sets on Windows: the console takes code page 932 itself, so the
// program's Shift-JIS passes unchanged both ways; whole texts are converted
// between sets through UTF-16, and so are the system's names and paths.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/character_source.h"
#include "platform/platform.h"
#include "platform/windows/console_state.h"

namespace {

constexpr UINT kShiftJis = 932;

// The code page of a set name as the POSIX layer's iconv knows it; 0 when
// there is none.
UINT codePageOf(const char* name) {
    std::string plain;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c != '-' && *c != '_') {
            plain += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
        }
    }
    if (plain == "UTF8") {
        return CP_UTF8;
    }
    if (plain == "CP932" || plain == "SHIFTJIS" || plain == "SJIS" || plain == "WINDOWS31J") {
        return kShiftJis;
    }
    if (plain == "EUCJP") {
        return 20932;
    }
    return 0;
}

// The text in UTF-16 from the code page; invalid bytes become U+FFFD.
std::wstring toWide(UINT codePage, std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(size, 0)), L'\0');
    if (size > 0) {
        MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), size);
    }
    return wide;
}

// UTF-16 in the code page; what it cannot hold becomes "?", and lost tells
// so (U+FFFD of a broken source byte included).
std::string fromWide(UINT codePage, std::wstring_view wide, bool* lost) {
    if (lost != nullptr) {
        *lost = wide.find(L'\xFFFD') != std::wstring_view::npos;
    }
    if (wide.empty()) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    BOOL defaulted = FALSE;
    // UTF-8 takes every character and allows no default character.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int size = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0,
                                         utf8 ? nullptr : "?", utf8 ? nullptr : &defaulted);
    std::string text(static_cast<size_t>(std::max(size, 0)), '\0');
    if (size > 0) {
        WideCharToMultiByte(codePage, flags, wide.data(), length, text.data(), size, utf8 ? nullptr : "?",
                            utf8 ? nullptr : &defaulted);
    }
    if (lost != nullptr && defaulted) {
        *lost = true;
    }
    return text;
}

}  // namespace

std::wstring wideText(std::string_view text) {
    return toWide(kShiftJis, text);
}

std::string codePageText(std::wstring_view text, bool* lost) {
    return fromWide(kShiftJis, text, lost);
}

std::wstring widePath(const std::string& path) {
    std::string spelled = path;
    std::replace(spelled.begin(), spelled.end(), '/', '\\');
    return wideText(spelled);
}

ConsoleCharacterSet consoleCharacterSet() {
    return ConsoleCharacterSet::shiftJis;
}

std::string_view shiftJisToConsoleView(std::string_view text) {
    return text;
}

std::string shiftJisToConsole(std::string_view text) {
    return std::string(text);
}

std::string consoleToShiftJis(std::string_view text, bool& refused) {
    refused = false;
    return std::string(text);
}

void forgetConsoleCharacterSet() {}

bool convertCharacterSet(const std::string& text, const char* from, const char* to, std::string& converted) {
    const UINT source = codePageOf(from);
    const UINT target = codePageOf(to);
    if (source == 0 || target == 0 || !IsValidCodePage(source) || !IsValidCodePage(target)) {
        return false;
    }
    bool lost = false;
    converted = fromWide(target, toWide(source, text), &lost);
    return !lost;
}

namespace {

// The UTF-16 of one whole character in the code page, empty when the bytes
// are none or more than one character.
std::wstring wholeCharacter(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    wchar_t wide[4] = {};
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), wide, 4);
    const bool pair = length == 2 && IS_HIGH_SURROGATE(wide[0]) && IS_LOW_SURROGATE(wide[1]);
    return length == 1 || pair ? std::wstring(wide, static_cast<size_t>(length)) : std::wstring();
}

}  // namespace

// The tables of the shared converter come from the system's own code pages:
// 932 for Shift-JIS, 20932 for EUC-JP.
uint32_t systemCodePoint(SystemSet set, std::string_view character) {
    const std::wstring wide = wholeCharacter(set == SystemSet::cp932 ? kShiftJis : 20932, character);
    if (wide.empty()) {
        return kNoCodePoint;
    }
    if (wide.size() == 2) {
        return 0x10000 + ((static_cast<uint32_t>(wide[0]) - 0xD800) << 10) +
               (static_cast<uint32_t>(wide[1]) - 0xDC00);
    }
    return static_cast<uint32_t>(wide[0]);
}

// Asked one by one: a call for several fails whole at a byte that is none.
void systemCodePoints(SystemSet set, std::string_view characters, size_t width, uint32_t* codes) {
    for (size_t at = 0; at < characters.size() / width; ++at) {
        codes[at] = systemCodePoint(set, characters.substr(at * width, width));
    }
}

bool systemCharacterBytes(TextEncoding to, std::string_view character, CharacterBytes& into,
                          bool& incomplete) {
    incomplete = character.size() == 1 && IsDBCSLeadByteEx(kShiftJis, static_cast<BYTE>(character[0]));
    const std::wstring wide = incomplete ? std::wstring() : wholeCharacter(kShiftJis, character);
    if (wide.empty()) {
        return false;
    }
    const UINT codePage = to == TextEncoding::utf8 ? CP_UTF8 : to == TextEncoding::eucJp ? 20932 : kShiftJis;
    bool lost = false;
    const std::string bytes = fromWide(codePage, wide, &lost);
    if (lost || bytes.empty() || bytes.size() > into.bytes.size()) {
        return false;
    }
    into.size = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), into.bytes.begin());
    return true;
}
