// Tests of capture lines against the host's fixed texts and the cut of the
// host's board lines, shared by the commands that walk the capture. The
// texts are taken as views, so testing literals on every line of the
// capture allocates nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

// Whether the text stands anywhere in the line.
inline bool contains(std::string_view line, std::string_view text) {
    return line.find(text) != std::string::npos;
}

// Position of the text in the line at or after byte from, npos when it is
// not there: what line.find(text, from) gives, found by a memchr for the
// text's byte at anchor. A Japanese text begins with a lead byte that
// Japanese lines are full of, where a search on the first byte stops at
// almost every character; the caller names a byte that lines seldom hold.
inline size_t findByByte(const std::string& line, std::string_view text, size_t anchor, size_t from = 0) {
    if (line.size() < text.size() || line.size() - text.size() < from) {
        return std::string::npos;
    }
    const char* start = line.data() + from;
    const char* last = line.data() + (line.size() - text.size());
    while (start <= last) {
        const void* found = std::memchr(start + anchor, text[anchor], static_cast<size_t>(last - start) + 1);
        if (found == nullptr) {
            return std::string::npos;
        }
        const char* candidate = static_cast<const char*>(found) - anchor;
        if (std::memcmp(candidate, text.data(), text.size()) == 0) {
            return static_cast<size_t>(candidate - line.data());
        }
        start = candidate + 1;
    }
    return std::string::npos;
}

// Whether the line begins with one of the texts.
inline bool startsWithAnyOf(const std::string& line, std::initializer_list<std::string_view> texts) {
    return std::ranges::any_of(texts, [&line](std::string_view text) { return line.starts_with(text); });
}

// The same for a fixed list of texts.
template <size_t N>
bool startsWithAnyOf(const std::string& line, const std::array<std::string_view, N>& texts) {
    return std::ranges::any_of(texts, [&line](std::string_view text) { return line.starts_with(text); });
}

// The texts that the capture's news headings begin with.
inline constexpr std::array<std::string_view, 4> kNewsHeadingStarts = {"\x1b[36mNEWS", "NEWS",
                                                                       "\x1b[36m未読\x1b[m :", "未読 :"};

// A board line of the host's searches cut before its marker: the last blank
// before the marker and all after it go, then the run of half-width middle
// dots that led up to it.
std::string boardLineBefore(const std::string& line, size_t markerAt);
