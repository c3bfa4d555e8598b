// The wide ways of the scans over every byte of a capture (the line marks,
// the screen's held bytes): 32 bytes a step for processors with AVX2
// (avx2_scans.cpp), 64 for those with AVX-512BW (avx512_scans.cpp). Each is
// built for its instruction set and chosen only where the processor running
// the program has it. Their sources include no header with inline functions
// of the program, so that nothing built for those sets can stand in for code
// the other sources share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/line_mark_types.h"

namespace avx2_scans {
// False where the program was built without this way.
bool built();
// The marks of line_marks.h for the whole words of data[from, size), from
// being past the first word (the byte before it is read); returns where
// the marking stopped. endMarkSeen is set when a 0x1A was met. The stops
// mark stopLead after a ':'.
size_t markLineEnds(const char* data, size_t from, size_t size, BytePair first, BytePair second,
                    char stopLead, LineMarks words, bool& endMarkSeen);
// The start of the first block of 32 bytes from at on in data[0, size)
// that holds a byte the screen may hold back (a control other than TAB and
// LF, DEL, 0x80), or of the bytes after the last whole block.
size_t passPlainScreenBlocks(const char* data, size_t at, size_t size);
// The start of the first block of 32 bytes from at (past the first byte of
// data) on that holds a byte below 0x40 or above 0xFC right after a byte of
// 0x81 to 0x9F (a pair of an 8-bit control lead that may be broken), or of
// the bytes after the last whole block.
size_t passUnbrokenPairBlocks(const char* data, size_t at, size_t size);
}  // namespace avx2_scans

// The same, 64 bytes a step.
namespace avx512_scans {
bool built();
size_t markLineEnds(const char* data, size_t from, size_t size, BytePair first, BytePair second,
                    char stopLead, LineMarks words, bool& endMarkSeen);
size_t passPlainScreenBlocks(const char* data, size_t at, size_t size);
// The same, where a character starts at at, but a 0x80 that is the trail
// of a lead byte before it (after an odd run of lead-range bytes) passes.
size_t passShownTextBlocks(const char* data, size_t at, size_t size);
size_t passUnbrokenPairBlocks(const char* data, size_t at, size_t size);
// Converts the UTF-8 of data[at, size) to Shift-JIS 64 bytes a step while
// a block holds only ASCII and characters of three bytes led by 0xE1 to 0xEC
// or 0xEE to 0xEF that table (shiftJisOfCodePoints) holds; returns where it
// stopped, out moved past what it wrote. A block is taken only with 128
// bytes left from it; out needs room for twice the bytes taken and 64 more.
// With kana, the table holds the kana in the order of the rule both sets
// share, which are then not looked up. Needs AVX-512 VBMI2, BMI and BMI2.
size_t utf8ToShiftJisBlocks(const char* data, size_t at, size_t size, const uint16_t* table, bool kana,
                            char*& out);
// Converts the Shift-JIS of data[at, size), at being where a character
// begins, to UTF-8 64 bytes a step while a block holds only ASCII,
// half-width katakana and pairs whose code points are in pairs (laid out as
// utf8OfShiftJisPairs gives them); with passingOnly also only while it
// holds no byte the screen may hold back as it stands (a control other
// than BEL, BS, TAB, LF and CR, DEL). Returns where it stopped, a
// character's start (size when all was taken), out moved past what it
// wrote. out needs room for three times the bytes taken and 64 more. Needs
// AVX-512 VBMI2, BMI and BMI2.
size_t shiftJisToUtf8Blocks(const char* data, size_t at, size_t size, const uint16_t* pairs, bool passingOnly,
                            char*& out);
// What a conversion that converts the bytes the screen may hold back met
// among them: an ESC, another.
struct HeldNoted {
    bool escape = false;
    bool other = false;
};
// The same without passingOnly, the bytes the screen may hold back converted
// as they stand and noted.
size_t shiftJisToUtf8BlocksNotingHeld(const char* data, size_t at, size_t size, const uint16_t* pairs,
                                      HeldNoted& noted, char*& out);
}  // namespace avx512_scans
