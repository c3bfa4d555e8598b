// Bit marks over a read buffer, one bit per byte in 64-bit words, from which
// a line scan takes its line ends and the few bytes it looks for without
// testing each byte again: every byte of a capture is marked once, the
// widest way the processor has, as its block is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/line_mark_types.h"

// Bytes marked per word.
inline constexpr size_t kMarkedBytes = 64;

// Words that mark size bytes.
constexpr size_t markWords(size_t size) {
    return (size + kMarkedBytes - 1) / kMarkedBytes;
}

// Marks, in words of markWords(size) + 1 each: in ends every CR, LF and
// 0x1A of data[0, size), in pairs every LF right after a CR (the second
// byte of a CR LF line end), in stops every stopLead right after a ':'
// (kStopLead, within a page prompt's stop mark "0:中止"; a text in UTF-8
// names the first byte of that character there) and in watched the second byte of every pair first or second;
// the bits past size are clear, and so is the word after the last. True when a 0x1A stands in the bytes.
bool markLineEnds(const char* data, size_t size, BytePair first, BytePair second, const LineMarks& marks,
                  char stopLead = kStopLead);
// Lets the marks be made the wide way where the processor has it (the
// default), or never; true when the wide way is at hand. For the tests,
// which check both ways against each other.
bool useWideLineMarks(bool allowed);
// Lets the wide way take 64 bytes a step where the processor has it (the
// default), or only 32; true when that way is at hand.
bool useWidestLineMarks(bool allowed);
// The ways taken, as the processor and the two calls above decide them;
// asked for every text written and every block read, so kept at hand.
struct ScanWays {
    bool wide;              // AVX2 or wider
    bool widest;            // 64 bytes a step
    bool widestConversion;  // and the conversion of UTF-8 64 bytes a step
};
extern ScanWays scanWays;
// Whether the wide ways are taken (the processor has them and they are let).
inline bool wideScans() {
    return scanWays.wide;
}
// Whether they take 64 bytes a step.
inline bool widestScans() {
    return scanWays.widest;
}

// Whether UTF-8 is converted 64 bytes a step.
inline bool widestConversion() {
    return scanWays.widestConversion;
}

// The first marked bit at or after from in the words marking size bytes, or
// size when there is none.
inline size_t nextMarked(const uint64_t* marks, size_t from, size_t size) {
    size_t word = from / kMarkedBytes;
    const size_t words = markWords(size);
    if (word >= words) {
        return size;
    }
    uint64_t bits = marks[word] & (~uint64_t{0} << (from % kMarkedBytes));
    while (bits == 0) {
        if (++word == words) {
            return size;
        }
        bits = marks[word];
    }
    return word * kMarkedBytes + static_cast<size_t>(__builtin_ctzll(bits));
}

// Whether the bit at is marked.
inline bool isMarked(const uint64_t* marks, size_t at) {
    return ((marks[at / kMarkedBytes] >> (at % kMarkedBytes)) & 1U) != 0;
}

// The number of bits marked in the word, without the instruction that not
// every processor of the architecture has.
constexpr size_t countMarked(uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555U;
    bits = (bits & 0x3333333333333333U) + ((bits >> 2) & 0x3333333333333333U);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FU;
    return static_cast<size_t>((bits * 0x0101010101010101U) >> 56);
}

// The mask of the bits below n (0 to 64).
constexpr uint64_t bitsBelow(size_t n) {
    return n >= kMarkedBytes ? ~uint64_t{0} : ~(~uint64_t{0} << n);
}

// Whether a bit in [from, to) is marked; the word after the last of to is
// at hand. Most lines lie in one word or two, which are tested without a
// branch.
inline bool anyMarked(const uint64_t* marks, size_t from, size_t to) {
    if (from >= to) {
        return false;
    }
    const size_t first = from / kMarkedBytes;
    const size_t end = to - first * kMarkedBytes;
    const uint64_t head = ~uint64_t{0} << (from % kMarkedBytes);
    if (end <= 2 * kMarkedBytes) {
        const uint64_t high = end > kMarkedBytes ? bitsBelow(end - kMarkedBytes) : 0;
        return ((marks[first] & head & bitsBelow(end)) | (marks[first + 1] & high)) != 0;
    }
    if ((marks[first] & head) != 0) {
        return true;
    }
    const size_t last = (to - 1) / kMarkedBytes;
    for (size_t word = first + 1; word < last; ++word) {
        if (marks[word] != 0) {
            return true;
        }
    }
    return (marks[last] & bitsBelow(to - last * kMarkedBytes)) != 0;
}
