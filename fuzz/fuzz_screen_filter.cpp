// Fuzz target: the screen's escape filter over arbitrary capture bytes. The
// bytes shown must not depend on how the text is split over writes, and
// every escape that is shown must begin one of the sequences a host screen
// needs; a violation aborts.
#include <cstdlib>
#include <string>

#include "console/screen_output.h"
#include "fuzz/harness.h"
#include "platform/platform.h"

namespace {

// True when every ESC in the text starts ESC [, digits and semicolons, and
// one of the final bytes given.
bool onlySequencesEndingIn(const std::string& shown, const std::string& finals) {
    for (size_t at = shown.find('\x1b'); at != std::string::npos; at = shown.find('\x1b', at + 1)) {
        size_t i = at + 1;
        if (i >= shown.size() || shown[i] != '[') {
            return false;
        }
        ++i;
        while (i < shown.size() && ((shown[i] >= '0' && shown[i] <= '9') || shown[i] == ';')) {
            ++i;
        }
        if (i >= shown.size() || finals.find(shown[i]) == std::string::npos) {
            return false;
        }
    }
    return true;
}

std::string filtered(const std::string& text, size_t cut, bool colours, bool escapes) {
    ScreenFilter filter;
    filter.colours = colours;
    filter.escapes = escapes;
    std::string shown;
    filterScreenText(filter, text.substr(0, cut), shown);
    filterScreenText(filter, text.substr(cut), shown);
    return shown;
}

// Filters the bytes whole and split, with colours and escapes on and off;
// the text shown whole is written out for a replay's outcome.
void filterBytes(const std::string& input) {
    const size_t cut = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % (input.size() + 1);
    const std::string whole = filtered(input, input.size(), true, true);
    if (filtered(input, cut, true, true) != whole || !onlySequencesEndingIn(whole, "mJKHfABCD") ||
        !onlySequencesEndingIn(filtered(input, cut, false, true), "JKHfABCD") ||
        !onlySequencesEndingIn(filtered(input, cut, true, false), "")) {
        std::abort();
    }
    consoleWriteBytes(whole);
}

}  // namespace

int main(int argc, char** argv) {
    return runHarness(argc, argv, filterBytes);
}
