// Number, date and time texts.
#include "console/conversions.h"

#include "platform/platform.h"

std::string numberToText(long value) {
    return std::to_string(value);
}

std::string zeroPadded(long value, int width) {
    std::string text = std::to_string(value);
    if (width > 0 && text.size() < static_cast<size_t>(width)) {
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    }
    return text;
}

std::string dateText() {
    DateOfToday today = currentDate();
    return std::to_string(today.year) + "/" + std::to_string(today.month) + "/" + std::to_string(today.day);
}

std::string timeText() {
    TimeOfDay now = currentTime();
    return std::to_string(now.hour) + ":" + std::to_string(now.minute) + ":" + std::to_string(now.second);
}
