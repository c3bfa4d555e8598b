// The plain types of the line marks, shared by every way of making them
// (console/line_marks.h, console/wide_scans.h) and by the text files.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The stop mark that every page prompt of the host holds. The marks of a
// buffer note each place where the byte after its ':' follows a ':', a pair
// that other lines seldom hold ("0:" stands in every time of day).
inline constexpr std::string_view kPageStopMark = "0:中止";
inline constexpr char kStopLead = kPageStopMark[2];
static_assert(kPageStopMark[1] == ':');
// A page prompt holds the stop mark and one of these.
inline constexpr std::array<std::string_view, 3> kPageMoreMarks = {"---More---", "--- More ---",
                                                                   "--改行:[RET]--"};

// Two bytes in a row that a scan looks for: the second is one few lines
// hold, the first the byte before it in the text looked for.
struct BytePair {
    char before;
    char byte;
};

// Where the marks of a buffer go, one bit per byte in 64-bit words.
struct LineMarks {
    uint64_t* ends;
    uint64_t* pairs;
    uint64_t* stops;
    uint64_t* watched;
};
