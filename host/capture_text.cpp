// The cut of the board lines that the host's unread and file searches show.
#include "host/capture_text.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The half-width middle dot that the host uses to fill board lines.
constexpr char kMiddleDot = '\xA5';

}  // namespace

std::string boardLineBefore(const std::string& line, size_t markerAt) {
    std::string trimmed = line.substr(0, markerAt);
    size_t blank = trimmed.rfind(' ');
    trimmed.resize(blank == std::string::npos ? 0 : blank);
    while (!trimmed.empty() && trimmed.back() == kMiddleDot) {
        trimmed.pop_back();
    }
    return trimmed;
}

bool holdsEitherByte(const std::string& line, char first, char second) {
    const char* data = line.data();
    size_t size = line.size();
#if defined(__SSE2__)
    if (size >= sizeof(__m128i)) {
        const __m128i one = _mm_set1_epi8(first);
        const __m128i other = _mm_set1_epi8(second);
        auto holds = [&](size_t at) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            return _mm_movemask_epi8(
                       _mm_or_si128(_mm_cmpeq_epi8(bytes, one), _mm_cmpeq_epi8(bytes, other))) != 0;
        };
        size_t at = 0;
        for (; at + sizeof(__m128i) < size; at += sizeof(__m128i)) {
            if (holds(at)) {
                return true;
            }
        }
        // The last sixteen bytes, overlapping the block before, in place of a
        // byte-by-byte tail.
        return holds(size - sizeof(__m128i));
    }
#endif
    for (size_t at = 0; at < size; ++at) {
        if (data[at] == first || data[at] == second) {
            return true;
        }
    }
    return false;
}
