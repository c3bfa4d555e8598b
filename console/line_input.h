// Line input with the "|" typeahead queue, and the text conversions that
// every command parser uses.
#pragma once

#include <cstdint>
#include <string>

// The columns of underscores a field's prompt drew as its ruler, from where
// typing starts; 0 for none.
struct FieldRuler {
    size_t width = 0;
};

// The next command, from the typeahead queue or the keyboard.
std::string readCommand();
// The next command for a field of at most limit bytes: typing stops at the
// limit with the bell, an erased character gives its columns back to the
// ruler, the ruler is blanked after Return, and a command from the queue is
// cut to the limit.
std::string readFieldCommand(size_t limit, FieldRuler ruler);
// One raw line from the keyboard, echoed, with Shift-JIS aware backspace.
std::string readKeyboardLine();
// One raw line of at most limit bytes. Cursor and function keys and Escape
// are ignored; BS erases a character, Ctrl-U the line, Ctrl-W the last word.
std::string readKeyboardField(size_t limit, FieldRuler ruler);
// Position (from 1) of the single-byte character c in text, 0 when absent;
// double-byte characters are stepped over.
size_t findSingleByte(char c, const std::string& text);
// a-z become A-Z, byte by byte.
std::string upperCase(const std::string& text);
// The number the text holds (blanks ignored, sign, "$" hexadecimal), else 0.
int32_t textToNumber(const std::string& text);
// One line of console input for the launcher's questions and Return waits.
std::string readConsoleLine();
