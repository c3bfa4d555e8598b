// Removal of escape sequences from text copied out of a capture.
#pragma once

#include <string>
#include <string_view>

// The text without its escape sequences (CSI, string sequences such as OSC,
// and the short ESC sequences); every other byte stays. A sequence never
// runs past a line end, so a line gives the same result alone or in a file.
std::string withoutEscapeSequences(std::string_view text);
