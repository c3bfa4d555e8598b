// Character sets on Windows: the console takes code page 932 itself, so the
// program's Shift-JIS passes unchanged both ways; whole texts are converted
// between sets through UTF-16, and so are the system's names and paths.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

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
