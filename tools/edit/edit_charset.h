// Character-set conversion of the editor wrapper: Shift-JIS (CP932) body
// files to and from the terminal's character set, through code points, so
// that characters a side cannot hold are found and named, never dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A character that the target character set cannot hold, and where it is.
struct Unencodable {
    char32_t codePoint;
    int line;  // 1-based
};

struct Decoded {
    std::u32string text;
    // Lines holding bytes that are not valid in the source character set;
    // each such byte became U+FFFD.
    std::vector<int> invalidLines;
};

struct Encoded {
    std::string bytes;
    std::vector<Unencodable> failures;  // left out of bytes
};

// Decodes bytes of the named character set (as iconv names it).
Decoded decodeText(std::string_view bytes, const std::string& charset);
// Encodes code points in the named character set.
Encoded encodeText(const std::u32string& text, const std::string& charset);
// The character set of the terminal: the locale's, except that a plain
// ASCII locale is taken as Shift-JIS, as the console of QLM does (its bytes
// then pass unchanged).
std::string terminalCharset();
// True when the terminal takes Shift-JIS bytes as they are.
bool isShiftJis(const std::string& charset);
// UTF-8 text (the wrapper's own messages) in the terminal's character set;
// what it cannot hold becomes "?".
std::string toTerminal(std::string_view utf8);
