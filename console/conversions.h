// Number, date and time texts, and tests of a text's character set.
#pragma once

#include <string>

std::string numberToText(long value);
std::string zeroPadded(long value, int width);
std::string dateText();
std::string timeText();
// True when the text is valid UTF-8 holding at least one multi-byte
// character.
bool isUtf8Text(const std::string& text);
// True when the text is valid Shift-JIS: single bytes, half-width katakana
// and complete double-byte characters.
bool isShiftJisText(const std::string& text);
