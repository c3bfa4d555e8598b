// The line marks and the screen's held bytes thirty-two bytes at a time,
// for processors with AVX2.
#include "console/wide_scans.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace avx2_scans {

#if defined(__AVX2__)

namespace {

// One word of marks covers 64 bytes, which the 32-byte registers take in two halves.
constexpr size_t kWord = 64;

// The mask of the bytes of the 32 at data that equal the byte.
inline uint32_t equalTo(__m256i bytes, char byte) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(byte))));
}

// Loads without alignment, since the scans also read from one byte before a block.
inline __m256i load(const char* data) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
}

}  // namespace

// Answers for how the code was built, not for the processor it runs on.
bool built() {
    return true;
}

// Marks whole words only and returns the first byte left unmarked: from 1 with size 200, it writes
// three words to each array and returns 193. When a word fits, the byte at from - 1 is read too,
// so from must be at least 1 unless a byte stands before data.
size_t markLineEnds(const char* data, size_t from, size_t size, BytePair first, BytePair second,
                    char stopLead, LineMarks words, bool& endMarkSeen) {
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i endMark = _mm256_set1_epi8('\x1a');
    const __m256i colon = _mm256_set1_epi8(':');
    const __m256i stopLeads = _mm256_set1_epi8(stopLead);
    const __m256i firstBefore = _mm256_set1_epi8(first.before);
    const __m256i firstByte = _mm256_set1_epi8(first.byte);
    const __m256i secondBefore = _mm256_set1_epi8(second.before);
    const __m256i secondByte = _mm256_set1_epi8(second.byte);
    // Gathered over the whole scan, so that the loop needs no branch for it.
    __m256i endMarks = _mm256_setzero_si256();
    // Each half with the bytes one before it, so that the pairs need no
    // carry from word to word.
    auto mark = [&](size_t at, uint32_t& ends, uint32_t& pairs, uint32_t& stops, uint32_t& watched) {
        const __m256i bytes = load(data + at);
        // A pair's bit stands at its second byte: with from 64, a CR at 127 and an LF at 128 set
        // bit 0 of the second word of pairs.
        const __m256i before = load(data + at - 1);
        const __m256i lineFeeds = _mm256_cmpeq_epi8(bytes, lf);
        const __m256i marks = _mm256_cmpeq_epi8(bytes, endMark);
        endMarks = _mm256_or_si256(endMarks, marks);
        // A CR LF sets two bits here; the bit in pairs tells that the LF belongs to the CR before
        // it.
        ends = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), lineFeeds), marks)));
        pairs = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(lineFeeds, _mm256_cmpeq_epi8(before, cr))));
        stops = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(bytes, stopLeads), _mm256_cmpeq_epi8(before, colon))));
        // Both watched pairs share one mask, which doesn't tell which of them matched.
        watched = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(bytes, firstByte), _mm256_cmpeq_epi8(before, firstBefore)),
            _mm256_and_si256(_mm256_cmpeq_epi8(bytes, secondByte),
                             _mm256_cmpeq_epi8(before, secondBefore)))));
    };
    size_t at = from;
    for (; at + kWord <= size; at += kWord) {
        uint32_t ends[2];
        uint32_t pairs[2];
        uint32_t stops[2];
        uint32_t watched[2];
        mark(at, ends[0], pairs[0], stops[0], watched[0]);
        mark(at + 32, ends[1], pairs[1], stops[1], watched[1]);
        *words.ends++ = ends[0] | static_cast<uint64_t>(ends[1]) << 32;
        *words.pairs++ = pairs[0] | static_cast<uint64_t>(pairs[1]) << 32;
        *words.stops++ = stops[0] | static_cast<uint64_t>(stops[1]) << 32;
        *words.watched++ = watched[0] | static_cast<uint64_t>(watched[1]) << 32;
    }
    // An earlier true is kept, and a mark in the bytes after the last whole word isn't seen here.
    endMarkSeen = endMarkSeen || _mm256_testz_si256(endMarks, endMarks) == 0;
    return at;
}

// Returns the start of the block that holds a marked byte, not the place of that byte. CR counts
// as a control here.
size_t passPlainScreenBlocks(const char* data, size_t at, size_t size) {
    const __m256i lastControl = _mm256_set1_epi8(0x1F);
    const __m256i lineEnd = _mm256_set1_epi8('\n');
    const __m256i tab = _mm256_set1_epi8('\t');
    const __m256i del = _mm256_set1_epi8(0x7F);
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0x80));
    for (; at + 32 <= size; at += 32) {
        const __m256i bytes = load(data + at);
        // AVX2 compares bytes only as signed, so the unsigned minimum makes the test: 0x1B stays
        // 0x1B and is marked, while 0x85 becomes 0x1F and isn't.
        const __m256i control = _mm256_andnot_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(bytes, lineEnd), _mm256_cmpeq_epi8(bytes, tab)),
            _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, lastControl), bytes));
        const __m256i marks = _mm256_or_si256(
            control, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, del), _mm256_cmpeq_epi8(bytes, high)));
        if (!_mm256_testz_si256(marks, marks)) {
            return at;
        }
    }
    return at;
}

// Stops at a block where a byte below 0x40 or above 0xFC follows one of 0x81 to 0x9F, even across
// the block's start, so the byte before at must be readable.
size_t passUnbrokenPairBlocks(const char* data, size_t at, size_t size) {
    const __m256i belowLead = _mm256_set1_epi8(-128);
    const __m256i aboveLead = _mm256_set1_epi8(-96);
    // As signed bytes, 0xFD to 0xFF are -3 to -1, so they form one range with 0x00 to 0x3F.
    const __m256i belowEarly = _mm256_set1_epi8(-4);
    const __m256i aboveEarly = _mm256_set1_epi8(0x40);
    for (; at + 32 <= size; at += 32) {
        const __m256i bytes = load(data + at);
        const __m256i before = load(data + at - 1);
        const __m256i controlLead =
            _mm256_and_si256(_mm256_cmpgt_epi8(before, belowLead), _mm256_cmpgt_epi8(aboveLead, before));
        const __m256i early =
            _mm256_and_si256(_mm256_cmpgt_epi8(bytes, belowEarly), _mm256_cmpgt_epi8(aboveEarly, bytes));
        if (!_mm256_testz_si256(controlLead, early)) {
            return at;
        }
    }
    return at;
}

#else

bool built() {
    return false;
}

// Same result as when no whole word fits: no marks written, endMarkSeen left as it was.
size_t markLineEnds(const char*, size_t from, size_t, BytePair, BytePair, char, LineMarks, bool&) {
    return from;
}

size_t passPlainScreenBlocks(const char*, size_t at, size_t) {
    return at;
}

size_t passUnbrokenPairBlocks(const char*, size_t at, size_t) {
    return at;
}

#endif

}  // namespace avx2_scans
