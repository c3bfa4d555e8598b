// Line input with the "|" typeahead queue, and the text conversions that
// every command parser uses.
#pragma once

#include <cstdint>
#include <string>

// The next command, from the typeahead queue or the keyboard.
std::string readCommand();
// One raw line from the keyboard, echoed, with Shift-JIS aware backspace.
std::string readKeyboardLine();
// Position (from 1) of the single-byte character c in text, 0 when absent;
// double-byte characters are stepped over.
size_t findSingleByte(char c, const std::string& text);
// a-z become A-Z, byte by byte.
std::string upperCase(const std::string& text);
// The number the text holds (blanks ignored, sign, "$" hexadecimal), else 0.
int32_t textToNumber(const std::string& text);
// One line of console input for the launcher's questions and Return waits.
std::string readConsoleLine();
