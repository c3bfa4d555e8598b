// Number, date and time texts, and tests of a text's character set.
#include "console/conversions.h"

#include "platform/platform.h"

// Turns numbers and the clock into text, and tests whether a string's bytes form valid UTF-8 or
// Shift-JIS. The date and time texts pad their parts through zeroPadded; the two tests walk the
// bytes once and stop at the first sequence that does not fit.
std::string numberToText(long value) {
    return std::to_string(value);
}

std::string zeroPadded(long value, int width) {
    std::string text = std::to_string(value);
    // The sign of width is tested before the cast, since a negative width would become a huge
    // size. Longer numbers are not cut: 123 at width 2 stays "123", while 7 becomes "07".
    if (width > 0 && text.size() < static_cast<size_t>(width)) {
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    }
    return text;
}

std::string dateText() {
    DateOfToday today = currentDate();
    return std::to_string(today.year) + "/" + zeroPadded(today.month, 2) + "/" + zeroPadded(today.day, 2);
}

std::string timeText() {
    TimeOfDay now = currentTime();
    return zeroPadded(now.hour, 2) + ":" + zeroPadded(now.minute, 2) + ":" + zeroPadded(now.second, 2);
}

bool isUtf8Text(const std::string& text) {
    bool multiByte = false;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        // C0 and C1 are refused as lead bytes because they could only begin overlong forms; a
        // stray continuation byte also gets length 0.
        size_t length = byte < 0x80                    ? 1
                        : byte >= 0xC2 && byte <= 0xDF ? 2
                        : byte >= 0xE0 && byte <= 0xEF ? 3
                        : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                       : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        multiByte = multiByte || length > 1;
        i += length;
    }
    // Empty or purely ASCII text gives false here, though isShiftJisText accepts both.
    return multiByte;
}

bool isShiftJisText(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) {
            continue;
        }
        bool lead = isShiftJisLead(byte);
        if (!lead || i + 1 >= text.size()) {
            return false;
        }
        // The trail byte is consumed together with its lead, so in 83 5C the 5C is never judged as
        // a character of its own.
        auto trail = static_cast<unsigned char>(text[++i]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) {
            return false;
        }
    }
    return true;
}
