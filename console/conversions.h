// Number, date and time texts.
#pragma once

#include <string>

std::string numberToText(long value);
std::string zeroPadded(long value, int width);
std::string dateText();
std::string timeText();
