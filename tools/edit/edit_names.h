// Names of characters for the editor wrapper's messages.
#pragma once

#include <string>

// "U+1F600 GRINNING FACE": the code point and, when the system's Unicode
// character database is installed, the character's name.
std::string describeCodePoint(char32_t codePoint);
