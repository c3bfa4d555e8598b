// The line marks a whole word of 64 bytes per step: each test gives the
// word's bits at once, and a pair's test of the byte before is taken only
// where the byte itself matched. The screen's held bytes are looked for by
// blocks of the same size.
#include "console/wide_scans.h"

#include <array>

#if defined(__AVX512BW__)
#include <immintrin.h>
#endif

namespace avx512_scans {

#if defined(__AVX512BW__)

bool built() {
    return true;
}

size_t markLineEnds(const char* data, size_t from, size_t size, BytePair first, BytePair second,
                    char stopLead, LineMarks words, bool& endMarkSeen) {
    constexpr size_t kWord = 64;
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i endMark = _mm512_set1_epi8('\x1a');
    const __m512i colon = _mm512_set1_epi8(':');
    const __m512i stopLeads = _mm512_set1_epi8(stopLead);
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
        *words.stops++ = _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(bytes, stopLeads), before, colon);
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

namespace {

// The bytes that are value after the mask.
__mmask64 masked(__m512i bytes, char mask, char value) {
    return _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, _mm512_set1_epi8(mask)), _mm512_set1_epi8(value));
}

// The 16-bit lanes of the mask whose values are from first to last.
[[gnu::target("avx512bw")]] __mmask32 within(__m512i values, __mmask32 lanes, uint16_t first, uint16_t last) {
    return _mm512_mask_cmple_epu16_mask(
        lanes, _mm512_sub_epi16(values, _mm512_set1_epi16(static_cast<int16_t>(first))),
        _mm512_set1_epi16(static_cast<int16_t>(last - first)));
}

// The Shift-JIS of the characters of half (0 or 1) of the block's 64
// bytes, one lane for each byte: ASCII as it is, and the kana, most of a
// Japanese text, and the ideographic space, comma and full stop by the rule
// that orders them in both sets where kana holds (the table's own
// characters, tested once). looked gives the lanes of the
// other characters, which are looked up in the table.
[[gnu::target("avx512bw")]] __m512i charactersOf(__m512i first, __m512i second, __m512i third, int half,
                                                 __mmask64 leads, bool kana, __mmask32& looked) {
    const auto widen = [half](__m512i block) {
        return _mm512_cvtepu8_epi16(half == 0 ? _mm512_castsi512_si256(block)
                                              : _mm512_extracti64x4_epi64(block, 1));
    };
    const auto halfLeads = static_cast<__mmask32>(leads >> (32 * half));
    __m512i characters = widen(first);
    looked = halfLeads;
    if (!kana) {
        return characters;
    }
    const __m512i code = _mm512_or_si512(
        _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(characters, _mm512_set1_epi16(0x0F)), 12),
                        _mm512_slli_epi16(_mm512_and_si512(widen(second), _mm512_set1_epi16(0x3F)), 6)),
        _mm512_and_si512(widen(third), _mm512_set1_epi16(0x3F)));
    // The ideographic space, comma and full stop U+3000 to U+3002 are
    // 0x8140 on; hiragana U+3041 to U+3093 are 0x829F on; katakana U+30A1 to
    // U+30F6 are 0x8340 on, past 0x837F; half-width U+FF61 to U+FF9F are the
    // bytes 0xA1 to 0xDF.
    const __mmask32 stops = within(code, halfLeads, 0x3000, 0x3002);
    const __mmask32 hiragana = within(code, halfLeads, 0x3041, 0x3093);
    const __mmask32 katakana = within(code, halfLeads, 0x30A1, 0x30F6);
    const __mmask32 halfWidth = within(code, halfLeads, 0xFF61, 0xFF9F);
    characters = _mm512_mask_add_epi16(characters, stops, code, _mm512_set1_epi16(0x8140 - 0x3000));
    characters = _mm512_mask_add_epi16(characters, hiragana, code, _mm512_set1_epi16(0x829F - 0x3041));
    characters = _mm512_mask_add_epi16(characters, katakana, code, _mm512_set1_epi16(0x8340 - 0x30A1));
    const __mmask32 pastGap =
        _mm512_mask_cmpge_epu16_mask(katakana, characters, _mm512_set1_epi16(static_cast<int16_t>(0x837F)));
    characters = _mm512_mask_add_epi16(characters, pastGap, characters, _mm512_set1_epi16(1));
    characters =
        _mm512_mask_add_epi16(characters, halfWidth, code, _mm512_set1_epi16(0xA1 - 0xFF61 + 0x10000));
    looked &= ~(stops | hiragana | katakana | halfWidth);
    return characters;
}

// Writes at out the characters of the lanes where one begins: each pair
// lead first, each single byte alone.
[[gnu::target("avx512bw,avx512vbmi2,bmi2")]] void writeCharacters(__m512i characters, __mmask32 starts,
                                                                  char*& out) {
    const __m512i packed = _mm512_maskz_compress_epi16(starts, characters);
    const auto count = static_cast<unsigned>(__builtin_popcount(starts));
    const __mmask32 taken = count == 32 ? ~__mmask32{0} : (__mmask32{1} << count) - 1;
    const __mmask32 pairs = _mm512_mask_cmpgt_epu16_mask(taken, packed, _mm512_set1_epi16(0xFF));
    // Each character as its two bytes in the order written; a single byte
    // stands second, after a zero that is left out.
    const __m512i written = _mm512_or_si512(_mm512_srli_epi16(packed, 8), _mm512_slli_epi16(packed, 8));
    const __mmask64 kept = _pdep_u64(pairs, 0x5555555555555555U) | _pdep_u64(taken, 0xAAAAAAAAAAAAAAAAU);
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(kept, written));
    out += __builtin_popcountll(kept);
}

}  // namespace

[[gnu::target("avx512bw,avx512vbmi2,bmi,bmi2")]] size_t utf8ToShiftJisBlocks(const char* data, size_t at,
                                                                             size_t size,
                                                                             const uint16_t* table, bool kana,
                                                                             char*& out) {
    for (; at + 128 <= size;) {
        const __m512i first = _mm512_loadu_si512(data + at);
        const __m512i second = _mm512_loadu_si512(data + at + 1);
        const __m512i third = _mm512_loadu_si512(data + at + 2);
        const __mmask64 ascii = ~_mm512_movepi8_mask(first);
        // Leads of three bytes whose second byte needs no test of its range.
        const __mmask64 leads = masked(first, '\xf0', '\xe0') &
                                ~_mm512_cmpeq_epi8_mask(first, _mm512_set1_epi8('\xe0')) &
                                ~_mm512_cmpeq_epi8_mask(first, _mm512_set1_epi8('\xed'));
        const __mmask64 follows = masked(first, '\xc0', '\x80');
        if ((ascii | leads | follows) != ~__mmask64{0} || follows != ((leads << 1) | (leads << 2)) ||
            (leads & ~masked(second, '\xc0', '\x80')) != 0 || (leads & ~masked(third, '\xc0', '\x80')) != 0) {
            return at;
        }
        __mmask32 lookedLow = 0;
        __mmask32 lookedHigh = 0;
        __m512i low = charactersOf(first, second, third, 0, leads, kana, lookedLow);
        __m512i high = charactersOf(first, second, third, 1, leads, kana, lookedHigh);
        // The other characters one by one (a gather takes longer on some
        // processors), the first four with no test of how many there are,
        // which the processor could foresee wrongly: lane 64, past the
        // block, stands for none.
        const auto* bytes = reinterpret_cast<const uint8_t*>(data + at);
        alignas(64) std::array<uint16_t, 65> found;
        uint64_t looked = uint64_t{lookedLow} | uint64_t{lookedHigh} << 32;
        bool known = true;
        const auto lookUp = [&](uint64_t lane) {
            const uint8_t* character = bytes + lane;
            const uint16_t shiftJis =
                table[(character[0] & 0x0FU) << 12 | (character[1] & 0x3FU) << 6 | (character[2] & 0x3FU)];
            known &= shiftJis != 0 || lane == 64;
            found[lane] = shiftJis;
        };
#pragma GCC unroll 4
        for (int n = 0; n < 4; ++n) {
            lookUp(_tzcnt_u64(looked));
            looked = _blsr_u64(looked);
        }
        for (; looked != 0; looked = _blsr_u64(looked)) {
            lookUp(_tzcnt_u64(looked));
        }
        if (!known) {
            return at;
        }
        low = _mm512_mask_loadu_epi16(low, lookedLow, found.data());
        high = _mm512_mask_loadu_epi16(high, lookedHigh, found.data() + 32);
        const __mmask64 starts = ascii | leads;
        writeCharacters(low, static_cast<__mmask32>(starts), out);
        writeCharacters(high, static_cast<__mmask32>(starts >> 32), out);
        // A character begun in the last two bytes ends past the block.
        at += 64 + ((leads >> 63) != 0 ? 2 : ((leads >> 62) & 1U) != 0 ? 1 : 0);
    }
    return at;
}

#else

bool built() {
    return false;
}

size_t markLineEnds(const char*, size_t from, size_t, BytePair, BytePair, char, LineMarks, bool&) {
    return from;
}

size_t passPlainScreenBlocks(const char*, size_t at, size_t) {
    return at;
}

size_t passUnbrokenPairBlocks(const char*, size_t at, size_t) {
    return at;
}

size_t utf8ToShiftJisBlocks(const char*, size_t at, size_t, const uint16_t*, bool, char*&) {
    return at;
}

#endif

}  // namespace avx512_scans
