// What each system's layer gives the shared character tables of
// platform/text_encodings.cpp: the code point of one character, or of each
// of a run of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

inline constexpr uint32_t kNoCodePoint = 0xFFFFFFFF;

enum class SystemSet : uint8_t { cp932, eucJp };

// The code point of the one whole character in the set, or kNoCodePoint
// when the bytes are none.
uint32_t systemCodePoint(SystemSet set, std::string_view character);
// The same of each of the whole characters of width bytes, one after the
// other in characters, into codes (one for each); one call for a run.
void systemCodePoints(SystemSet set, std::string_view characters, size_t width, uint32_t* codes);

// The bytes of one character in another set; size kNone where there are none.
struct CharacterBytes {
    static constexpr uint8_t kNone = 0xFF;
    uint8_t size = kNone;
    std::array<char, 4> bytes{};
};

// What the system makes of the Shift-JIS bytes in the set as one whole:
// false when it takes them not all or not as one character's worth of at
// most four bytes; incomplete tells whether they only begin a character.
bool systemCharacterBytes(TextEncoding to, std::string_view character, CharacterBytes& into,
                          bool& incomplete);

// Complete Shift-JIS characters in the set by the table made from the system
// at first use (a byte that is none becomes the stand-in), in a buffer kept
// from call to call: the view lasts until the next call. False when the
// table cannot be made; the caller then converts by the system itself.
bool shiftJisToSetView(TextEncoding to, std::string_view text, std::string_view standIn,
                       std::string_view& converted);
