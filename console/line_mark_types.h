// The plain types of the line marks, shared by every way of making them
// (console/line_marks.h, console/wide_scans.h) and by the text files.
#pragma once

#include <cstdint>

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
