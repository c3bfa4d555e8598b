// The line marks and the screen's held bytes sixty-four bytes at a time, built for processors with
// AVX-512BW and chosen only where the processor running the program has it.
// Like the AVX2 way, its source includes no header with inline functions of
// the program.
#pragma once

#include <cstddef>

#include "console/line_mark_types.h"

namespace avx512_scans {
// False where the program was built without this way.
bool built();
// As avx2_scans::markLineEnds.
size_t markLineEnds(const char* data, size_t from, size_t size, BytePair first, BytePair second,
                    LineMarks words, bool& endMarkSeen);
// As avx2_scans::passPlainScreenBlocks, by blocks of 64 bytes.
size_t passPlainScreenBlocks(const char* data, size_t at, size_t size);
}  // namespace avx512_scans
