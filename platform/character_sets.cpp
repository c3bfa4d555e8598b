// Conversion of whole texts between character sets (iconv), for files that
// arrive in another set than the program's Shift-JIS.
#include "platform/character_sets.h"

#include <cerrno>
#include <string>

#include "platform/platform.h"

// Passes a text through iconv in pieces of up to 4096 output bytes, putting "?" where the
// converter refuses input; convertCharacterSet opens a converter for this one call and closes it
// afterwards. The loop only clears complete, so its caller must set it to true first.
std::string convertWithIconv(iconv_t converter, const std::string& text, bool& complete) {
    std::string converted;
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        converted.append(buffer, static_cast<size_t>(out - buffer));
        // E2BIG only means the buffer is full: its bytes are already appended, and the next round
        // continues from in.
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            complete = false;
            converted += '?';
            // One byte is given up per refusal, so inLeft reaches 0 even when the text ends inside
            // a character.
            ++in;
            --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return converted;
}

bool convertCharacterSet(const std::string& text, const char* from, const char* to, std::string& converted) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    bool complete = true;
    converted = convertWithIconv(converter, text, complete);
    iconv_close(converter);
    return complete;
}
