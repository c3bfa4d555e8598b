// The line marks a whole word of 64 bytes per step: each test gives the
// word's bits at once, and a pair's test of the byte before is taken only
// where the byte itself matched. The screen's held bytes are looked for by
// blocks of the same size.
#include "console/wide_scans.h"

#include <array>
#include <bit>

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

namespace {

// The constants of the screen's scans, made once a run and read from memory
// where a loop uses them: GCC would build each from an immediate again in
// every pass of the loop (a transfer and a broadcast), which cost the scans
// of the screen a good part of their time.
struct ScreenConstants {
    __m512i lastControl, lineFeed, tab, del, high, firstLowLead, lastLowLead, firstHighLead, lastHighLead,
        belowTrail, aboveTrail;
};

const ScreenConstants& screenConstants() {
    const auto bytes = [](unsigned value) { return _mm512_set1_epi8(static_cast<char>(value)); };
    static const ScreenConstants made{bytes(0x1F), bytes('\n'), bytes('\t'), bytes(0x7F),
                                      bytes(0x80), bytes(0x81), bytes(0x9F), bytes(0xE0),
                                      bytes(0xFC), bytes(0x3F), bytes(0xFD)};
    return made;
}

// The marks of the bytes of the block the screen may hold back, but 0x80:
// the controls other than TAB and LF, and DEL.
inline __mmask64 heldControlsIn(__m512i bytes, const ScreenConstants& k) {
    const __mmask64 control =
        _mm512_cmple_epu8_mask(bytes, k.lastControl) &
        ~(_mm512_cmpeq_epi8_mask(bytes, k.lineFeed) | _mm512_cmpeq_epi8_mask(bytes, k.tab));
    return control | _mm512_cmpeq_epi8_mask(bytes, k.del);
}

inline __mmask64 highBytesIn(__m512i bytes, const ScreenConstants& k) {
    return _mm512_cmpeq_epi8_mask(bytes, k.high);
}

}  // namespace

size_t passPlainScreenBlocks(const char* data, size_t at, size_t size) {
    const ScreenConstants& k = screenConstants();
    for (; at + 64 <= size; at += 64) {
        const __m512i bytes = _mm512_loadu_si512(data + at);
        if ((heldControlsIn(bytes, k) | highBytesIn(bytes, k)) != 0) {
            return at;
        }
    }
    return at;
}

namespace {

// The marks of the lead-range bytes of the block: 0x81 to 0x9F, 0xE0 to 0xFC.
inline uint64_t leadsIn(__m512i bytes, const ScreenConstants& k) {
    return (_mm512_cmpge_epu8_mask(bytes, k.firstLowLead) & _mm512_cmple_epu8_mask(bytes, k.lastLowLead)) |
           (_mm512_cmpge_epu8_mask(bytes, k.firstHighLead) & _mm512_cmple_epu8_mask(bytes, k.lastHighLead));
}

// The length of the run of lead-range bytes right before the block at,
// the blocks from from on looked at back to the run's start.
size_t leadRunBefore(const char* data, size_t from, size_t at, const ScreenConstants& k) {
    size_t run = 0;
    for (size_t block = at; block > from; block -= 64) {
        const auto last =
            static_cast<size_t>(std::countl_one(leadsIn(_mm512_loadu_si512(data + block - 64), k)));
        run += last;
        if (last < 64) {
            break;
        }
    }
    return run;
}

}  // namespace

size_t passShownTextBlocks(const char* data, size_t at, size_t size) {
    const ScreenConstants& k = screenConstants();
    const size_t from = at;
    for (; at + 64 <= size; at += 64) {
        const __m512i bytes = _mm512_loadu_si512(data + at);
        if (heldControlsIn(bytes, k) != 0) {
            return at;
        }
        // A 0x80 passes as the trail of a lead byte: after an odd run of
        // lead-range bytes, begun where a character starts (after a byte
        // outside the range, or at from). The runs are counted only in a
        // block that holds a 0x80, and the blocks before only for a run
        // that begins before the block.
        uint64_t each = highBytesIn(bytes, k);
        if (each == 0) {
            continue;
        }
        const uint64_t leads = leadsIn(bytes, k);
        for (; each != 0; each &= each - 1) {
            const auto i = static_cast<unsigned>(std::countr_zero(each));
            const uint64_t before = i == 0 ? 0 : leads << (64 - i);
            size_t run = static_cast<unsigned>(std::countl_one(before));
            if (run == i) {
                run += leadRunBefore(data, from, at, k);
            }
            if (run % 2 == 0) {
                return at;
            }
        }
    }
    return at;
}

size_t passUnbrokenPairBlocks(const char* data, size_t at, size_t size) {
    const ScreenConstants& k = screenConstants();
    for (; at + 64 <= size; at += 64) {
        const __m512i bytes = _mm512_loadu_si512(data + at);
        const __m512i before = _mm512_loadu_si512(data + at - 1);
        const __mmask64 controlLead =
            _mm512_cmpge_epu8_mask(before, k.firstLowLead) & _mm512_cmple_epu8_mask(before, k.lastLowLead);
        const __mmask64 early =
            _mm512_cmple_epu8_mask(bytes, k.belowTrail) | _mm512_cmpge_epu8_mask(bytes, k.aboveTrail);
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

// In the conversions below, out of UTF-8 and into it, GCC takes the placeholder of the
// unmasked AVX-512F intrinsics for an uninitialized value where they are
// inlined into a function built for more than the file's instruction set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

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

// The lead bytes among the lead-range bytes of a block that begins with a
// character: each run of them after a byte outside the range (a single byte
// or a trail, after which a character starts) is lead, trail, lead, ... The
// lead-range bytes of the runs that begin at an even place are found by
// adding their first bits, whose carry runs through the run.
constexpr uint64_t kEvenPlaces = 0x5555555555555555U;
[[gnu::always_inline]] inline uint64_t leadsOfRuns(uint64_t leadRange) {
    const uint64_t runStarts = leadRange & ~(leadRange << 1);
    const uint64_t evenRuns = ((leadRange + (runStarts & kEvenPlaces)) ^ leadRange) & leadRange;
    return (evenRuns & kEvenPlaces) | (leadRange & ~evenRuns & ~kEvenPlaces);
}

// The bytes of half (0 or 1) of a block, one 16-bit lane each.
[[gnu::target("avx512bw"), gnu::always_inline]] inline __m512i widened(__m512i block, int half) {
    return _mm512_cvtepu8_epi16(half == 0 ? _mm512_castsi512_si256(block)
                                          : _mm512_extracti64x4_epi64(block, 1));
}

// The order of the code points of a half before their two-byte pieces are
// interleaved with the last bytes: each 128-bit lane k holds the code points
// 4k to 4k + 3 and 16 + 4k to 16 + 4k + 3, so that the low and high
// interleave give the first and the last sixteen in order.
constexpr std::array<int16_t, 32> kInterleaveOrder = [] {
    std::array<int16_t, 32> order{};
    for (int lane = 0; lane < 32; ++lane) {
        const int quarter = lane % 8;
        order[lane] = static_cast<int16_t>(4 * (lane / 8) + (quarter < 4 ? quarter : 16 + quarter - 4));
    }
    return order;
}();

// The constants of the conversion to UTF-8, made once a run and read from
// memory where the loop uses them: GCC would build each from an immediate
// again at each use, a transfer and a broadcast each time, which cost the
// conversion about an eighth of its time.
struct Utf8Constants {
    // Bytes: the first of each range tested and the range's span.
    __m512i controlsFrom, controlsSpan, carriageReturn, space, del, escape;
    __m512i lowLeadsFrom, lowLeadsSpan, highLeadsFrom, highLeadsSpan, kanaFrom, kanaSpan, trailsFrom,
        trailsSpan;
    // 16-bit lanes.
    __m512i kanaToCode, firstRow, highLead, highRowsGap, oneByteBelow, twoBytesBelow, low6, follow, threeLead,
        twoLead, allBits, lowBits, interleave;
};

[[gnu::target("avx512bw")]] Utf8Constants utf8Constants() {
    const auto bytes = [](unsigned value) { return _mm512_set1_epi8(static_cast<char>(value)); };
    const auto words = [](unsigned value) { return _mm512_set1_epi16(static_cast<int16_t>(value)); };
    return Utf8Constants{bytes(0x07),        bytes(0x0A - 0x07), bytes(0x0D),
                         bytes(0x20),        bytes(0x7F),        bytes(0x1B),
                         bytes(0x81),        bytes(0x9F - 0x81), bytes(0xE0),
                         bytes(0xFC - 0xE0), bytes(0xA1),        bytes(0xDF - 0xA1),
                         bytes(0x40),        bytes(0xFC - 0x40), words(0xFF61 - 0xA1),
                         words(0x8100),      words(0xE0),        words((0xE0 - 0xA0) << 8),
                         words(0x80),        words(0x800),       words(0x3F),
                         words(0x80),        words(0xE0),        words(0xC0),
                         words(0xFFFF),      words(0xFF),        _mm512_loadu_si512(kInterleaveOrder.data())};
}

// The bytes from first on within span.
[[gnu::target("avx512bw"), gnu::always_inline]] inline __mmask64 bytesFrom(__m512i bytes, __m512i first,
                                                                           __m512i span) {
    return _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, first), span);
}

// Writes at out the UTF-8 of the code points of the 16-bit lanes where a
// character starts: one, two or three bytes each, as the first two bytes in
// one lane and the third in another, which are interleaved into 32 bits a
// character and packed together.
[[gnu::target("avx512bw,avx512vbmi2,bmi2"), gnu::always_inline]] inline void writeUtf8(__m512i codes,
                                                                                       __mmask32 starts,
                                                                                       const Utf8Constants& k,
                                                                                       char*& out) {
    const __m512i code = _mm512_permutexvar_epi16(k.interleave, codes);
    // The starts in the same order.
    const auto started = static_cast<__mmask32>(_pdep_u32(starts & 0xFFFFU, 0x0F0F0F0FU) |
                                                _pdep_u32(starts >> 16, 0xF0F0F0F0U));
    const __mmask32 one = _mm512_cmplt_epu16_mask(code, k.oneByteBelow);
    const __mmask32 two = _mm512_cmplt_epu16_mask(code, k.twoBytesBelow) & ~one;
    const __m512i last = _mm512_or_si512(_mm512_and_si512(code, k.low6), k.follow);
    // Three bytes: 1110xxxx 10xxxxxx, then 10xxxxxx in the other lane.
    __m512i firstTwo = _mm512_or_si512(
        _mm512_or_si512(_mm512_srli_epi16(code, 12), k.threeLead),
        _mm512_slli_epi16(_mm512_or_si512(_mm512_and_si512(_mm512_srli_epi16(code, 6), k.low6), k.follow),
                          8));
    // Two bytes: 110xxxxx 10xxxxxx; one: the code point itself.
    firstTwo = _mm512_mask_mov_epi16(
        firstTwo, two,
        _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi16(code, 6), k.twoLead), _mm512_slli_epi16(last, 8)));
    firstTwo = _mm512_mask_mov_epi16(firstTwo, one, code);
    // The bytes kept, as set bytes: the first of every character, the
    // second of those of two or three, the third of those of three.
    const __m512i keptFirstTwo =
        _mm512_mask_mov_epi16(_mm512_maskz_mov_epi16(started, k.allBits), started & one, k.lowBits);
    const __m512i keptLast = _mm512_maskz_mov_epi16(started & ~(one | two), k.lowBits);
    const __mmask64 keptLow = _mm512_movepi8_mask(_mm512_unpacklo_epi16(keptFirstTwo, keptLast));
    const __mmask64 keptHigh = _mm512_movepi8_mask(_mm512_unpackhi_epi16(keptFirstTwo, keptLast));
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keptLow, _mm512_unpacklo_epi16(firstTwo, last)));
    out += __builtin_popcountll(keptLow);
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keptHigh, _mm512_unpackhi_epi16(firstTwo, last)));
    out += __builtin_popcountll(keptHigh);
}

// The code points of the lanes of one half looked up in pairs (laid out as
// utf8OfShiftJisPairs gives them) by their lead and trail bytes: the
// lanes' indexes packed together, gathered sixteen at a time, and put back
// in their lanes. known is cleared where the table holds none.
[[gnu::target("avx512bw,avx512vbmi2"), gnu::always_inline]] inline __m512i lookedUp(
    __m512i codes, __m512i lead, __m512i trail, __mmask32 looked, const uint16_t* pairs,
    const Utf8Constants& k, bool& known) {
    if (looked == 0) {
        return codes;
    }
    // A row of 256 for each lead, those of 0xE0 to 0xFC after those of 0x81
    // to 0x9F.
    const __m512i fromFirstRow =
        _mm512_sub_epi16(_mm512_or_si512(_mm512_slli_epi16(lead, 8), trail), k.firstRow);
    const __m512i index = _mm512_mask_sub_epi16(fromFirstRow, _mm512_cmpge_epu16_mask(lead, k.highLead),
                                                fromFirstRow, k.highRowsGap);
    const __m512i packed = _mm512_maskz_compress_epi16(looked, index);
    const auto count = static_cast<unsigned>(__builtin_popcount(looked));
    const auto gather = [pairs](__m256i indexes, __mmask16 lanes) {
        return _mm512_cvtepi32_epi16(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes,
                                                                 _mm512_cvtepu16_epi32(indexes), pairs, 2));
    };
    const auto firstLanes = static_cast<__mmask16>(count >= 16 ? 0xFFFFU : (1U << count) - 1);
    __m512i found = _mm512_castsi256_si512(gather(_mm512_castsi512_si256(packed), firstLanes));
    if (count > 16) {
        found = _mm512_inserti64x4(
            found,
            gather(_mm512_extracti64x4_epi64(packed, 1), static_cast<__mmask16>((1U << (count - 16)) - 1)),
            1);
    }
    const __mmask32 counted = count >= 32 ? ~__mmask32{0} : (__mmask32{1} << count) - 1;
    known = known && _mm512_mask_cmpeq_epi16_mask(counted, found, _mm512_setzero_si512()) == 0;
    return _mm512_mask_expand_epi16(codes, looked, found);
}

// The bytes of the block that the screen may hold back as they stand
// outside a pair: the controls but BEL, BS, TAB, LF and CR, which a screen
// needs, and DEL. A 0x80 outside a pair, neither ASCII nor kana, is left to
// the table already.
[[gnu::target("avx512bw"), gnu::always_inline]] inline __mmask64 heldAmong(__m512i bytes,
                                                                           const Utf8Constants& k) {
    const __mmask64 needed =
        bytesFrom(bytes, k.controlsFrom, k.controlsSpan) | _mm512_cmpeq_epi8_mask(bytes, k.carriageReturn);
    return (_mm512_cmplt_epu8_mask(bytes, k.space) & ~needed) | _mm512_cmpeq_epi8_mask(bytes, k.del);
}

// What the conversion does with a byte the screen may hold back as it
// stands: converts it as any other, stops before its block, or converts it
// and notes it.
enum class HeldBytes : uint8_t { converted, stopped, noted };

// Converts one block whose bytes stand in the lanes of valid (the rest
// zero), carried telling whether its first byte is the trail of a pair
// already written; false, with nothing written, where the block holds what
// the table is to take (or a byte the screen may hold back, with kHeld
// stopped).
template <HeldBytes kHeld>
[[gnu::target("avx512bw,avx512vbmi2,bmi,bmi2"), gnu::always_inline]] inline bool convertBlock(
    __m512i bytes, __m512i next, uint64_t valid, const uint16_t* pairs, const Utf8Constants& k,
    uint64_t& carried, HeldNoted& noted, char*& out) {
    if constexpr (kHeld == HeldBytes::stopped) {
        if ((heldAmong(bytes, k) & valid) != 0) {
            return false;
        }
    } else if constexpr (kHeld == HeldBytes::noted) {
        if (const __mmask64 held = heldAmong(bytes, k) & valid; held != 0) {
            const __mmask64 escapes = _mm512_mask_cmpeq_epi8_mask(held, bytes, k.escape);
            noted.escape = noted.escape || escapes != 0;
            noted.other = noted.other || (held & ~escapes) != 0;
        }
    }
    const __mmask64 high = _mm512_movepi8_mask(bytes);
    if ((high | carried) == 0) {
        _mm512_storeu_si512(out, bytes);
        out += __builtin_popcountll(valid);
        return true;
    }
    const uint64_t leads = leadsOfRuns((bytesFrom(bytes, k.lowLeadsFrom, k.lowLeadsSpan) |
                                        bytesFrom(bytes, k.highLeadsFrom, k.highLeadsSpan)) &
                                       valid & ~carried);
    const uint64_t trails = leads << 1 | carried;
    const __mmask64 kana = bytesFrom(bytes, k.kanaFrom, k.kanaSpan) & ~trails;
    const __mmask64 goodTrails =
        bytesFrom(next, k.trailsFrom, k.trailsSpan) & ~_mm512_cmpeq_epi8_mask(next, k.del);
    // Only ASCII, half-width katakana and whole pairs; any other byte or a
    // broken pair is left to the table.
    if ((high & ~(leads | trails | kana)) != 0 || (leads & ~goodTrails) != 0) {
        return false;
    }
    bool known = true;
    const __m512i lowBytes = widened(bytes, 0);
    const __m512i highBytes = widened(bytes, 1);
    // ASCII as it is, the half-width katakana by the rule that orders them
    // in both sets; the pairs are looked up.
    const __m512i low =
        lookedUp(_mm512_mask_add_epi16(lowBytes, static_cast<__mmask32>(kana), lowBytes, k.kanaToCode),
                 lowBytes, widened(next, 0), static_cast<__mmask32>(leads), pairs, k, known);
    const __m512i upper = lookedUp(
        _mm512_mask_add_epi16(highBytes, static_cast<__mmask32>(kana >> 32), highBytes, k.kanaToCode),
        highBytes, widened(next, 1), static_cast<__mmask32>(leads >> 32), pairs, k, known);
    if (!known) {
        return false;  // a pair the table lacks
    }
    const uint64_t starts = ~trails & valid;
    writeUtf8(low, static_cast<__mmask32>(starts), k, out);
    writeUtf8(upper, static_cast<__mmask32>(starts >> 32), k, out);
    carried = leads >> 63;
    return true;
}

// The blocks of data[at, size) converted while they can be, kHeld telling
// what becomes of the bytes the screen may hold back.
template <HeldBytes kHeld>
[[gnu::target("avx512bw,avx512vbmi2,bmi,bmi2")]] size_t convertBlocks(const char* data, size_t at,
                                                                      size_t size, const uint16_t* pairs,
                                                                      HeldNoted& noted, char*& out) {
    // Whether the block begins with the trail of a pair that the block before
    // took: its lead was that block's last byte. The blocks go on by 64 bytes
    // whatever they hold, so that the next one is read without waiting for
    // what this one holds.
    // The blocks' helpers are inlined into this loop, and the place written
    // is kept in a register rather than behind the reference: each block
    // would otherwise pass its vectors through memory in calls and wait on
    // the place the block before stored.
    static const Utf8Constants k = utf8Constants();
    uint64_t carried = 0;
    char* written = out;
    for (; at + 65 <= size; at += 64) {
        if (!convertBlock<kHeld>(_mm512_loadu_si512(data + at), _mm512_loadu_si512(data + at + 1),
                                 ~uint64_t{0}, pairs, k, carried, noted, written)) {
            out = written;
            return at + carried;
        }
    }
    out = written;
    // The last bytes, 64 at most, as a block of their own that reads none
    // past the end; a pair cut off there is left to the table.
    if (at < size) {
        const uint64_t valid = size - at >= 64 ? ~uint64_t{0} : (uint64_t{1} << (size - at)) - 1;
        if (convertBlock<kHeld>(_mm512_maskz_loadu_epi8(valid, data + at),
                                _mm512_maskz_loadu_epi8(valid >> 1, data + at + 1), valid, pairs, k, carried,
                                noted, out)) {
            return size;
        }
    }
    // The pair begun last in a block taken was written whole.
    return at + carried;
}

}  // namespace

size_t shiftJisToUtf8Blocks(const char* data, size_t at, size_t size, const uint16_t* pairs, bool passingOnly,
                            char*& out) {
    HeldNoted unused;
    return passingOnly ? convertBlocks<HeldBytes::stopped>(data, at, size, pairs, unused, out)
                       : convertBlocks<HeldBytes::converted>(data, at, size, pairs, unused, out);
}

size_t shiftJisToUtf8BlocksNotingHeld(const char* data, size_t at, size_t size, const uint16_t* pairs,
                                      HeldNoted& noted, char*& out) {
    return convertBlocks<HeldBytes::noted>(data, at, size, pairs, noted, out);
}
#pragma GCC diagnostic pop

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

size_t passShownTextBlocks(const char*, size_t at, size_t) {
    return at;
}

size_t passUnbrokenPairBlocks(const char*, size_t at, size_t) {
    return at;
}

size_t utf8ToShiftJisBlocks(const char*, size_t at, size_t, const uint16_t*, bool, char*&) {
    return at;
}

size_t shiftJisToUtf8Blocks(const char*, size_t at, size_t, const uint16_t*, bool, char*&) {
    return at;
}

size_t shiftJisToUtf8BlocksNotingHeld(const char*, size_t at, size_t, const uint16_t*, HeldNoted&, char*&) {
    return at;
}

#endif

}  // namespace avx512_scans
