// What each system's layer gives the shared character tables of
// platform/text_encodings.cpp: the code point of one character.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr uint32_t kNoCodePoint = 0xFFFFFFFF;

enum class SystemSet : uint8_t { cp932, eucJp };

// The code point of the one whole character in the set, or kNoCodePoint
// when the bytes are none.
uint32_t systemCodePoint(SystemSet set, std::string_view character);
