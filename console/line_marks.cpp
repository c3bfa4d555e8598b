// The line marks sixteen bytes at a time with SSE2 (byte by byte without
// it), or with the wide ways where the processor has AVX2 or AVX-512BW.
#include "console/line_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/wide_scans.h"

namespace {

// Fills four bitmaps from a buffer, one bit per byte, using the widest method that processor and
// switches allow. Processor tests are cached in function statics, and chosenWays joins them with
// the two switches into scanWays, which the scans consult. markLineEnds does the first word byte
// by byte, hands the bulk to the AVX or SSE2 loops, and finishes the rest byte by byte. The
// methods must agree bit for bit, since the choice may change between calls.
bool wideAtHand() {
    static const bool atHand = avx2_scans::built() && __builtin_cpu_supports("avx2");
    return atHand;
}

bool widestAtHand() {
    static const bool atHand = avx512_scans::built() && __builtin_cpu_supports("avx512bw");
    return atHand;
}

// The conversion of UTF-8 by 64 bytes also needs AVX-512 VBMI2, BMI and
// BMI2.
bool compressAtHand() {
    static const bool atHand = widestAtHand() && __builtin_cpu_supports("avx512vbmi2") &&
                               __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    return atHand;
}

// scanWays holds a result computed from these switches, so a change here takes effect only once
// chosenWays has run again.
bool wideAllowed = true;
bool widestAllowed = true;

ScanWays chosenWays() {
    // The processor's features are read before any constructor of the
    // program asks them.
    __builtin_cpu_init();
    const bool wide = wideAllowed && wideAtHand();
    // Each way builds on the one before it: turning off the wide way also turns off the 64-byte
    // way and the 64-byte conversion, whatever widestAllowed says.
    const bool widest = wide && widestAllowed && widestAtHand();
    return ScanWays{wide, widest, widest && compressAtHand()};
}

#if defined(__SSE2__)
inline uint64_t equalTo(__m128i bytes, char byte) {
    // Bit n of the result stands for byte n of the sixteen, so four results shifted by 0, 16, 32
    // and 48 fill one word.
    return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
}

inline __m128i load(const char* data) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
}
#endif

}  // namespace

// Until this initializer runs the struct is zero, which reads as no wide way, so an earlier caller
// gets the narrow methods.
ScanWays scanWays = chosenWays();

bool useWideLineMarks(bool allowed) {
    wideAllowed = allowed;
    scanWays = chosenWays();
    // Reports what the processor and the build offer, not what was just allowed: the result can be
    // true after a call with false.
    return wideAtHand();
}

bool useWidestLineMarks(bool allowed) {
    widestAllowed = allowed;
    scanWays = chosenWays();
    return widestAtHand();
}

bool markLineEnds(const char* data, size_t size, BytePair first, BytePair second, const LineMarks& marks,
                  char stopLead) {
    LineMarks words = marks;
    bool endMarkSeen = false;
    auto store = [&words](uint64_t ends, uint64_t pairs, uint64_t stops, uint64_t watched) {
        *words.ends++ = ends;
        *words.pairs++ = pairs;
        *words.stops++ = stops;
        *words.watched++ = watched;
    };
    // Byte by byte: the first word, whose first byte has none before it,
    // and what the wider ways leave.
    auto markBytes = [&](size_t at) {
        uint64_t ends = 0;
        uint64_t pairs = 0;
        uint64_t stops = 0;
        uint64_t watched = 0;
        // Stopping at size leaves the bits past the text clear in a partial last word.
        for (size_t n = 0; n < kMarkedBytes && at + n < size; ++n) {
            const char c = data[at + n];
            // The byte before comes from the data, not from the previous word, so a CR at 63 and
            // an LF at 64 still set bit 0 of the second pairs word.
            const char before = at + n > 0 ? data[at + n - 1] : '\0';
            const uint64_t bit = uint64_t{1} << n;
            ends |= c == '\r' || c == '\n' || c == '\x1a' ? bit : 0;
            pairs |= c == '\n' && before == '\r' ? bit : 0;
            stops |= c == stopLead && before == ':' ? bit : 0;
            watched |=
                (c == first.byte && before == first.before) || (c == second.byte && before == second.before)
                    ? bit
                    : 0;
            endMarkSeen = endMarkSeen || c == '\x1a';
        }
        store(ends, pairs, stops, watched);
    };
    if (size > 0) {
        markBytes(0);
    }
    // The wider loops also load from one byte earlier, which is why they start at 64 and never at
    // 0.
    size_t at = kMarkedBytes;
    if (wideScans() && at < size) {
        const size_t done =
            widestScans()
                ? avx512_scans::markLineEnds(data, at, size, first, second, stopLead, words, endMarkSeen)
                : avx2_scans::markLineEnds(data, at, size, first, second, stopLead, words, endMarkSeen);
        // The output pointers are moved on here by the words the wide scan filled: from 64 to a
        // done of 320 makes 4. Without this the later loops would overwrite them.
        const size_t count = (done - at) / kMarkedBytes;
        words.ends += count;
        words.pairs += count;
        words.stops += count;
        words.watched += count;
        at = done;
    }
#if defined(__SSE2__)
    for (; at + kMarkedBytes <= size; at += kMarkedBytes) {
        uint64_t ends = 0;
        uint64_t pairs = 0;
        uint64_t stops = 0;
        uint64_t watched = 0;
        for (size_t part = 0; part < kMarkedBytes; part += 16) {
            const __m128i bytes = load(data + at + part);
            // Loading one byte earlier lines each byte up with its predecessor, so a two-byte
            // match is an AND of two comparisons.
            const __m128i before = load(data + at + part - 1);
            const uint64_t lineFeeds = equalTo(bytes, '\n');
            const uint64_t endMarks = equalTo(bytes, '\x1a');
            endMarkSeen = endMarkSeen || endMarks != 0;
            ends |= (equalTo(bytes, '\r') | lineFeeds | endMarks) << part;
            pairs |= (lineFeeds & equalTo(before, '\r')) << part;
            stops |= (equalTo(bytes, stopLead) & equalTo(before, ':')) << part;
            watched |= ((equalTo(bytes, first.byte) & equalTo(before, first.before)) |
                        (equalTo(bytes, second.byte) & equalTo(before, second.before)))
                       << part;
        }
        store(ends, pairs, stops, watched);
    }
#endif
    // Takes what is left. With SSE2, 200 bytes make word 0 above, two words in the loop before,
    // and bytes 192 to 199 here; without SSE2 or a wide way, all words after the first are made
    // here.
    for (; at < size; at += kMarkedBytes) {
        markBytes(at);
    }
    // The word after the last is clear, for a look two words at a time.
    store(0, 0, 0, 0);
    return endMarkSeen;
}
