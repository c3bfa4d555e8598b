// Conversion of a text with an open iconv converter, shared inside the
// platform layer by the console and by convertCharacterSet.
#pragma once

#include <iconv.h>

#include <string>

// The text converted; a character the target set cannot hold becomes "?"
// and clears complete.
std::string convertWithIconv(iconv_t converter, const std::string& text, bool& complete);
