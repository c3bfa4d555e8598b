// Character-set conversion of the editor wrapper, on iconv. Text goes
// through UTF-32 so that every failure can be tied to one character.
#include "tools/edit/edit_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace {

constexpr const char* kCodePoints = "UTF-32LE";

// Upper-cased copy of an ASCII name.
std::string upperName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// Line number (1-based) of the position in the text.
int lineAt(const std::u32string& text, size_t position) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(position), U'\n'));
}

// The UTF-32LE bytes of code points, and back.
std::string toBytes(const std::u32string& text) {
    std::string bytes;
    bytes.reserve(text.size() * 4);
    for (char32_t c : text)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((c >> shift) & 0xFF));
    return bytes;
}

char32_t codePointAt(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24));
}

}  // namespace

Decoded decodeText(std::string_view bytes, const std::string& charset) {
    Decoded result;
    iconv_t cd = iconv_open(kCodePoints, charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // An unknown character set: take the bytes as Latin-1 so nothing is lost.
        for (char c : bytes)
            result.text.push_back(static_cast<unsigned char>(c));
        return result;
    }
    std::string input(bytes);
    char* in = input.data();
    size_t inLeft = input.size();
    std::string output(input.size() * 4 + 16, '\0');
    while (inLeft > 0) {
        char* out = output.data();
        size_t outLeft = output.size();
        size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        size_t produced = output.size() - outLeft;
        for (size_t i = 0; i + 3 < produced; i += 4)
            result.text.push_back(codePointAt(output.data() + i));
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a lead byte cut off at the end): one byte becomes U+FFFD.
        result.text.push_back(U'\uFFFD');
        result.invalidLines.push_back(lineAt(result.text, result.text.size() - 1));
        ++in;
        --inLeft;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv_close(cd);
    return result;
}

Encoded encodeText(const std::u32string& text, const std::string& charset) {
    Encoded result;
    iconv_t cd = iconv_open(charset.c_str(), kCodePoints);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (size_t i = 0; i < text.size(); ++i)
            result.failures.push_back({text[i], lineAt(text, i)});
        return result;
    }
    std::string input = toBytes(text);
    char* in = input.data();
    size_t inLeft = input.size();
    std::string output(text.size() * 4 + 16, '\0');
    while (true) {
        char* out = output.data();
        size_t outLeft = output.size();
        size_t rc = iconv(cd, inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
        result.bytes.append(output.data(), output.size() - outLeft);
        if (rc != static_cast<size_t>(-1) && inLeft == 0) {
            // Flush the shift state of a stateful character set.
            out = output.data();
            outLeft = output.size();
            iconv(cd, nullptr, nullptr, &out, &outLeft);
            result.bytes.append(output.data(), output.size() - outLeft);
            break;
        }
        if (rc != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // The character at the input position cannot be held: list it, step over it.
        size_t position = (input.size() - inLeft) / 4;
        result.failures.push_back({text[position], lineAt(text, position)});
        in += 4;
        inLeft -= 4;
        if (inLeft == 0) {
            out = output.data();
            outLeft = output.size();
            iconv(cd, nullptr, nullptr, &out, &outLeft);
            result.bytes.append(output.data(), output.size() - outLeft);
            break;
        }
    }
    iconv_close(cd);
    return result;
}

bool isShiftJis(const std::string& charset) {
    const std::string name = upperName(charset);
    return name == "CP932" || name == "SHIFT_JIS" || name == "SHIFT-JIS" || name == "SJIS" ||
           name == "WINDOWS-31J" || name == "MS_KANJI";
}

std::string terminalCharset() {
    std::string codeset = nl_langinfo(CODESET);
    const std::string name = upperName(codeset);
    if (codeset.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII")
        return "CP932";
    return codeset;
}

std::string toTerminal(std::string_view utf8) {
    const std::string charset = terminalCharset();
    if (upperName(charset) == "UTF-8")
        return std::string(utf8);
    Decoded decoded = decodeText(utf8, "UTF-8");
    Encoded encoded = encodeText(decoded.text, charset);
    if (encoded.failures.empty())
        return encoded.bytes;
    // Mark each character the terminal cannot show.
    std::u32string marked;
    for (char32_t c : decoded.text) {
        if (encodeText(std::u32string(1, c), charset).failures.empty())
            marked.push_back(c);
        else
            marked.push_back(U'?');
    }
    return encodeText(marked, charset).bytes;
}
