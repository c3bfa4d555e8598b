// The line marks a whole word of 64 bytes per step: each test gives the
// word's bits at once, and a pair's test of the byte before is taken only
// where the byte itself matched. The screen's held bytes are looked for by
// blocks of the same size.
#include "console/wide_scans.h"

#if defined(__AVX512BW__)
#include <immintrin.h>
#endif

namespace avx512_scans {

#if defined(__AVX512BW__)

bool built() {
    return true;
}

size_t markLineEnds(const char* data, size_t from, size_t size, BytePair first, BytePair second,
                    LineMarks words, bool& endMarkSeen) {
    constexpr size_t kWord = 64;
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i endMark = _mm512_set1_epi8('\x1a');
    const __m512i colon = _mm512_set1_epi8(':');
    const __m512i stopLead = _mm512_set1_epi8(kStopLead);
    const __m512i firstBefore = _mm512_set1_epi8(first.before);
    const __m512i firstByte = _mm512_set1_epi8(first.byte);
    const __m512i secondBefore = _mm512_set1_epi8(second.before);
    const __m512i secondByte = _mm512_set1_epi8(second.byte);
    __mmask64 endMarks = 0;
    size_t at = from;
    for (; at + kWord <= size; at += kWord) {
        const __m512i bytes = _mm512_loadu_si512(data + at);
        // The bytes one before, so that the pairs need no carry from word
        // to word.
        const __m512i before = _mm512_loadu_si512(data + at - 1);
        const __mmask64 lineFeeds = _mm512_cmpeq_epi8_mask(bytes, lf);
        const __mmask64 marks = _mm512_cmpeq_epi8_mask(bytes, endMark);
        endMarks |= marks;
        *words.ends++ = _mm512_cmpeq_epi8_mask(bytes, cr) | lineFeeds | marks;
        *words.pairs++ = _mm512_mask_cmpeq_epi8_mask(lineFeeds, before, cr);
        *words.stops++ = _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(bytes, stopLead), before, colon);
        *words.watched++ =
            _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(bytes, firstByte), before, firstBefore) |
            _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(bytes, secondByte), before, secondBefore);
    }
    endMarkSeen = endMarkSeen || endMarks != 0;
    return at;
}

size_t passPlainScreenBlocks(const char* data, size_t at, size_t size) {
    const __m512i lastControl = _mm512_set1_epi8(0x1F);
    const __m512i lineEnd = _mm512_set1_epi8('\n');
    const __m512i tab = _mm512_set1_epi8('\t');
    const __m512i del = _mm512_set1_epi8(0x7F);
    const __m512i high = _mm512_set1_epi8(static_cast<char>(0x80));
    for (; at + 64 <= size; at += 64) {
        const __m512i bytes = _mm512_loadu_si512(data + at);
        const __mmask64 control =
            _mm512_cmple_epu8_mask(bytes, lastControl) &
            ~(_mm512_cmpeq_epi8_mask(bytes, lineEnd) | _mm512_cmpeq_epi8_mask(bytes, tab));
        if ((control | _mm512_cmpeq_epi8_mask(bytes, del) | _mm512_cmpeq_epi8_mask(bytes, high)) != 0) {
            return at;
        }
    }
    return at;
}

size_t passUnbrokenPairBlocks(const char* data, size_t at, size_t size) {
    const __m512i firstLead = _mm512_set1_epi8(static_cast<char>(0x81));
    const __m512i lastLead = _mm512_set1_epi8(static_cast<char>(0x9F));
    const __m512i belowTrail = _mm512_set1_epi8(0x3F);
    const __m512i aboveTrail = _mm512_set1_epi8(static_cast<char>(0xFD));
    for (; at + 64 <= size; at += 64) {
        const __m512i bytes = _mm512_loadu_si512(data + at);
        const __m512i before = _mm512_loadu_si512(data + at - 1);
        const __mmask64 controlLead =
            _mm512_cmpge_epu8_mask(before, firstLead) & _mm512_cmple_epu8_mask(before, lastLead);
        const __mmask64 early =
            _mm512_cmple_epu8_mask(bytes, belowTrail) | _mm512_cmpge_epu8_mask(bytes, aboveTrail);
        if ((controlLead & early) != 0) {
            return at;
        }
    }
    return at;
}

#else

bool built() {
    return false;
}

size_t markLineEnds(const char*, size_t from, size_t, BytePair, BytePair, LineMarks, bool&) {
    return from;
}

size_t passPlainScreenBlocks(const char*, size_t at, size_t) {
    return at;
}

size_t passUnbrokenPairBlocks(const char*, size_t at, size_t) {
    return at;
}

#endif

}  // namespace avx512_scans
