// Conversion of whole texts between character sets (iconv), for files that
// arrive in another set than the program's Shift-JIS.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"

bool convertCharacterSet(const std::string& text, const char* from, const char* to, std::string& converted) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    converted.clear();
    bool complete = true;
    char buffer[1024];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        converted.append(buffer, static_cast<size_t>(out - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            // A character the target set cannot hold becomes "?".
            complete = false;
            converted += '?';
            ++in;
            --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(converter);
    return complete;
}
