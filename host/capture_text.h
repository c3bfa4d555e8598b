// Tests of capture lines against the host's fixed texts and the cut of the
// host's board lines, shared by the commands that walk the capture. The
// texts are taken as views, so testing literals on every line of the
// capture allocates nothing.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

// Whether the text stands anywhere in the line.
inline bool contains(const std::string& line, std::string_view text) {
    return line.find(text) != std::string::npos;
}

// Whether the line begins with one of the texts.
inline bool startsWithAnyOf(const std::string& line, std::initializer_list<std::string_view> texts) {
    return std::ranges::any_of(texts, [&line](std::string_view text) { return line.starts_with(text); });
}

// A board line of the host's searches cut before its marker: the last blank
// before the marker and all after it go, then the run of half-width middle
// dots that led up to it.
std::string boardLineBefore(const std::string& line, size_t markerAt);
