// The output stage between the program's texts and the screen. A capture
// comes from a remote host, so only what a host screen needs reaches the
// terminal: a title, a device-status query or a charset shift from a capture
// would act on the user's terminal. The program's own texts use only what
// passes, so every text takes the same way.
#include "console/screen_output.h"

#include <algorithm>
#include <array>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/line_marks.h"
#include "console/wide_scans.h"
#include "platform/platform.h"

namespace {

using State = ScreenFilter::State;

// Texts shorter than this are not worth the call of the wide scan.
constexpr size_t kWideScanFrom = 128;
// Nor of the conversion 64 bytes a step, which takes the end of a text too.
constexpr size_t kWideConversionFrom = 32;

// Longer control sequences are dropped whole; nothing that passes is near it.
constexpr size_t kSequenceLimit = 32;

ScreenFilter screenFilter;

// The last few short texts that needed the byte by byte way and what each
// showed, the oldest given up first.
constexpr size_t kRememberedLimit = 1024;
constexpr size_t kRememberedPassingLimit = 512;
struct Filtered {
    std::string text;
    std::string shown;
    // What shown is in the console's set (set), once written there; a
    // prompt is then not converted again.
    std::string inSet;
    ConsoleCharacterSet set = ConsoleCharacterSet::shiftJis;
    bool converted = false;
};
struct RecentTexts {
    std::array<Filtered, 4> texts;
    size_t next = 0;
};
RecentTexts recent;

Filtered* recentlyFiltered(std::string_view text) {
    const auto known = std::ranges::find_if(recent.texts, [text](const Filtered& filtered) {
        return !filtered.text.empty() && filtered.text == text;
    });
    return known == recent.texts.end() ? nullptr : &*known;
}

void rememberFiltered(std::string_view text, std::string_view shown) {
    Filtered& kept = recent.texts[recent.next];
    recent.next = (recent.next + 1) % recent.texts.size();
    kept.text.assign(text);
    kept.shown.assign(shown);
    kept.converted = false;
}

constexpr bool isTrailByte(uint8_t c) {
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

// A lead byte that is also an 8-bit control (0x81 to 0x9F): without its
// trail it would reach the terminal as one (0x9B starts a control sequence,
// 0x9D a title), so it shows only as the first byte of a pair.
constexpr bool isControlLead(uint8_t c) {
    return c >= 0x81 && c <= 0x9F;
}

// The control bytes a screen needs: BEL, BS, TAB, LF, CR.
constexpr bool isScreenControl(uint8_t c) {
    return c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D;
}

bool isParameterByte(char c) {
    return (c >= '0' && c <= '9') || c == ';';
}

// Whether a control sequence of plain number parameters with this final
// byte passes: colours as the filter lets them, and the screen's own moves
// and erases.
constexpr bool finalPasses(const ScreenFilter& filter, char final) {
    switch (final) {
        case 'm':
            return filter.colours;
        case 'J':
        case 'K':
        case 'H':
        case 'f':
        case 'A':
        case 'B':
        case 'C':
        case 'D':
            return true;
        default:
            return false;
    }
}

// A finished control sequence (ESC [ parameters final) passes when its
// parameters are plain numbers and its final byte one of the screen's own.
bool controlSequencePasses(const ScreenFilter& filter, std::string_view parameters, char final) {
    if (!filter.escapes) {
        return false;
    }
    return std::ranges::all_of(parameters, isParameterByte) && finalPasses(filter, final);
}

// A byte outside any sequence.
void takeTextByte(ScreenFilter& filter, uint8_t c, std::string& shown) {
    if (c == 0x1B) {
        filter.state = State::escape;
    } else if (isShiftJisLead(c)) {
        filter.lead = static_cast<char>(c);
        filter.state = State::trail;
    } else if (c >= 0x20 ? c != 0x7F && c != 0x80 : isScreenControl(c)) {
        shown += static_cast<char>(c);
    }
}

// One byte; true when it is to be taken again in the state it left.
bool takeByte(ScreenFilter& filter, uint8_t c, std::string& shown) {
    switch (filter.state) {
        case State::text:
            takeTextByte(filter, c, shown);
            return false;
        case State::trail:
            filter.state = State::text;
            if (isTrailByte(c)) {
                shown += filter.lead;
                shown += static_cast<char>(c);
                return false;
            }
            // A broken pair: the lone lead byte shows as it can unless it is
            // an 8-bit control, and the byte after it is not swallowed.
            if (!isControlLead(static_cast<uint8_t>(filter.lead))) {
                shown += filter.lead;
            }
            return true;
        case State::escape:
            if (c == '[') {
                filter.sequence = "\x1b[";
                filter.overlong = false;
                filter.state = State::controlSequence;
            } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
                filter.state = State::string;
            } else if (c >= 0x20 && c <= 0x2F) {
                filter.state = State::escapeIntermediate;  // charset designations
            } else if (c >= 0x30 && c <= 0x7E) {
                filter.state = State::text;
            } else if (c != 0x1B) {
                filter.state = State::text;
                return true;
            }
            return false;
        case State::escapeIntermediate:
            if (c >= 0x20 && c <= 0x2F) {
                return false;
            }
            filter.state = State::text;
            return c < 0x30 || c > 0x7E;
        case State::controlSequence:
            if (c >= 0x20 && c <= 0x3F) {
                if (filter.sequence.size() < kSequenceLimit) {
                    filter.sequence += static_cast<char>(c);
                } else {
                    filter.overlong = true;
                }
                return false;
            }
            filter.state = State::text;
            if (c >= 0x40 && c <= 0x7E) {
                if (!filter.overlong &&
                    controlSequencePasses(filter, std::string_view(filter.sequence).substr(2),
                                          static_cast<char>(c))) {
                    shown += filter.sequence;
                    shown += static_cast<char>(c);
                }
                return false;
            }
            return true;  // a control or text byte breaks the sequence off
        case State::string:
            // A string (title, device control) ends at ST or BEL; it is also
            // ended at a line end, so that one left open in a capture cannot
            // swallow the screens after it.
            if (c == 0x07) {
                filter.state = State::text;
            } else if (c == 0x1B) {
                filter.state = State::stringEscape;
            } else if (c == 0x0A || c == 0x0D) {
                filter.state = State::text;
                return true;
            }
            return false;
        case State::stringEscape:
            if (c == '\\') {
                filter.state = State::text;
                return false;
            }
            filter.state = State::escape;  // the ESC began the next sequence
            return true;
    }
    return false;
}

// The bytes that do not pass as they stand outside a sequence: ESC, the
// controls a screen does not need, DEL and 0x80. Every other byte of plain
// text, alone or in a double-byte pair, reaches the screen unchanged.
constexpr std::array<bool, 256> kHeldBytes = [] {
    std::array<bool, 256> held{};
    for (int c = 0; c < 0x20; ++c) {
        held[c] = !isScreenControl(static_cast<uint8_t>(c));
    }
    held[0x7F] = true;
    held[0x80] = true;
    return held;
}();

#if defined(__SSE2__)
// The marks of the sixteen bytes at data that may be held: controls, DEL
// and 0x80. Line ends and tabs, the screen controls text is full of, are
// left out here; the rarer ones are sorted out by the table.
inline unsigned heldMarksAt(const char* data) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    const __m128i control = _mm_andnot_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
        _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes));
    const __m128i marks = _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)),
                                                             _mm_cmpeq_epi8(bytes, _mm_set1_epi8(-0x80))));
    return static_cast<unsigned>(_mm_movemask_epi8(marks));
}
#endif

// The start of the first block from at on that holds a byte the screen
// may hold back, by the widest blocks the processor takes.
size_t passWideScreenBlocks(std::string_view text, size_t at) {
    return widestScans() ? avx512_scans::passPlainScreenBlocks(text.data(), at, text.size())
                         : avx2_scans::passPlainScreenBlocks(text.data(), at, text.size());
}

// The start of the first block from start on, where a character starts,
// that holds a byte the screen may hold back other than a 0x80 that is the
// trail of a pair, by the widest blocks the processor takes: the 0x80 of
// "ム" and its kin, frequent in a message, then stops no scan.
size_t passWideShownBlocks(std::string_view text, size_t start) {
    return widestScans() ? avx512_scans::passShownTextBlocks(text.data(), start, text.size())
                         : avx2_scans::passPlainScreenBlocks(text.data(), start, text.size());
}

// Position of the first held byte from start on, where a character starts,
// or the text's size; a 0x80 that is a trail may be passed over, as it
// passes anyway. Every byte shown passes this scan, so where SSE2 is at hand sixteen bytes are
// tested at a time for the few that may be held (controls, DEL, 0x80).
size_t firstHeldByte(std::string_view text, size_t start) {
    size_t at = start;
    // A long text is passed over 32 or 64 bytes at a time where the wide
    // ways are at hand.
    if (text.size() - start >= kWideScanFrom && wideScans()) {
        at = passWideShownBlocks(text, at);
    }
#if defined(__SSE2__)
    auto marksAt = [&](size_t block) { return heldMarksAt(text.data() + block); };
    // A screen control passes: only the held bytes among the marks count.
    auto heldAmong = [&](size_t block, unsigned found) {
        for (; found != 0; found &= found - 1) {
            const size_t candidate = block + static_cast<size_t>(std::countr_zero(found));
            if (kHeldBytes[static_cast<uint8_t>(text[candidate])]) {
                return candidate;
            }
        }
        return text.size();
    };
    for (; at + sizeof(__m128i) <= text.size(); at += sizeof(__m128i)) {
        if (size_t held = heldAmong(at, marksAt(at)); held != text.size()) {
            return held;
        }
    }
    // The last bytes in one load that ends with the text, those before at
    // left out.
    if (at < text.size() && text.size() >= sizeof(__m128i)) {
        const size_t block = text.size() - sizeof(__m128i);
        return heldAmong(block, marksAt(block) & ~((1U << (at - block)) - 1));
    }
#endif
    while (at < text.size() && !kHeldBytes[static_cast<uint8_t>(text[at])]) {
        ++at;
    }
    return at;
}

// Whether the lead-range bytes right before end, back to start, are an odd
// run: the last of them is then a lead byte whose trail has not come.
bool leadOpenBefore(std::string_view text, size_t start, size_t end) {
    size_t run = end;
    while (run > start && isShiftJisLead(static_cast<uint8_t>(text[run - 1]))) {
        --run;
    }
    return (end - run) % 2 != 0;
}

// A byte that ends the pair of a lead byte before its trail could come:
// below 0x40 or above 0xFC. DEL, the other byte that is no trail, is held
// back on its own wherever it stands.
constexpr bool endsPairEarly(uint8_t c) {
    return c < 0x40 || c > 0xFC;
}

#if defined(__SSE2__)
// The marks of the sixteen bytes at data that follow an 8-bit control lead
// (the byte before each) and end its pair early: the pairs that may be
// broken. Both ranges are whole in signed bytes: 0x81 to 0x9F is -127 to
// -97, and 0xFD to 0x3F is -3 to 63.
inline unsigned brokenPairMarksAt(const char* data) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data - 1));
    const __m128i controlLead = _mm_and_si128(_mm_cmpgt_epi8(before, _mm_set1_epi8(-128)),
                                              _mm_cmpgt_epi8(_mm_set1_epi8(-96), before));
    const __m128i early =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-4)), _mm_cmpgt_epi8(_mm_set1_epi8(0x40), bytes));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(controlLead, early)));
}
#endif

// The position of the first 8-bit control lead in [start, end) that begins
// a character and is followed there by a byte that ends its pair early, or
// end. A character starts at start. The pairs are looked for sixteen at a
// time where SSE2 is at hand; a control lead may also be the trail of the
// byte before it, which the run of lead-range bytes up to it tells.
size_t firstBrokenControlLead(std::string_view text, size_t start, size_t end) {
    size_t next = start + 1;  // the byte after the lead
#if defined(__SSE2__)
    // The lead of the first pair among the marks of the block at block
    // that is broken, or end.
    auto brokenAmong = [&](size_t block, unsigned found) {
        for (; found != 0; found &= found - 1) {
            const size_t lead = block + static_cast<size_t>(std::countr_zero(found)) - 1;
            if (leadOpenBefore(text, start, lead + 1)) {
                return lead;
            }
        }
        return end;
    };
    // A long text, 32 or 64 bytes at a time where the wide ways are at hand.
    if (end - start >= kWideScanFrom && wideScans()) {
        next = widestScans() ? avx512_scans::passUnbrokenPairBlocks(text.data(), next, end)
                             : avx2_scans::passUnbrokenPairBlocks(text.data(), next, end);
    }
    for (; next + sizeof(__m128i) <= end; next += sizeof(__m128i)) {
        if (size_t lead = brokenAmong(next, brokenPairMarksAt(text.data() + next)); lead != end) {
            return lead;
        }
    }
    // The last bytes in one load that ends with the range, those before
    // next left out; its bytes before stay within the range.
    if (next < end && end - start > sizeof(__m128i)) {
        const size_t block = end - sizeof(__m128i);
        return brokenAmong(block, brokenPairMarksAt(text.data() + block) & ~((1U << (next - block)) - 1));
    }
#endif
    for (; next < end; ++next) {
        const auto lead = static_cast<uint8_t>(text[next - 1]);
        if (isControlLead(lead) && endsPairEarly(static_cast<uint8_t>(text[next])) &&
            leadOpenBefore(text, start, next)) {
            return next - 1;
        }
    }
    return end;
}

// Where the bytes from start on (the state plain text) stop passing as they
// stand: at the first held byte, or one before it when a lead byte waits
// there for its trail. After a byte outside the lead range a character
// always starts (it was a single byte or a trail), and every lead-range byte
// is also a valid trail, so an odd run of lead-range bytes up to that point
// ends on a lead byte whose pair is still open. A 0x80 that completes such
// a pair is a trail, as in "ム", and passes with it.
size_t passingEnd(std::string_view text, size_t start) {
    const size_t from = start;
    for (;;) {
        const size_t held = firstHeldByte(text, start);
        const bool leadOpen = leadOpenBefore(text, start, held);
        if (!leadOpen || held == text.size() || static_cast<uint8_t>(text[held]) != 0x80) {
            // A broken pair of an 8-bit control lead before that point stops
            // the bytes there as well.
            return firstBrokenControlLead(text, from, leadOpen ? held - 1 : held);
        }
        start = held + 1;
    }
}

// The end (past its final byte) of the control sequence of plain number
// parameters that stands whole in the text from its ESC at at, within the
// limit; 0 when there is none there.
size_t wholeSequenceEnd(std::string_view text, size_t at) {
    if (at + 2 >= text.size() || text[at + 1] != '[') {
        return 0;
    }
    size_t end = at + 2;
    while (end < text.size() && isParameterByte(text[end])) {
        ++end;
    }
    // The sequence with its parameters must fit the limit to pass.
    if (end == text.size() || end - at > kSequenceLimit) {
        return 0;
    }
    const auto final = static_cast<uint8_t>(text[end]);
    return final >= 0x40 && final <= 0x7E ? end + 1 : 0;
}

// Whether the whole sequence that ends at end passes; its parameters are
// plain numbers already.
bool wholeSequencePasses(const ScreenFilter& filter, std::string_view text, size_t end) {
    return filter.escapes && finalPasses(filter, text[end - 1]);
}

// A control sequence of plain number parameters that stands whole in the
// text from at (its ESC) on: taken at once, shown or dropped as the byte by
// byte way would; 0 when it is not such a sequence, which that way then
// takes. Every prompt of the program is coloured, so this spares the state
// machine most of its bytes.
size_t takeWholeSequence(const ScreenFilter& filter, std::string_view text, size_t at, std::string& shown) {
    const size_t end = wholeSequenceEnd(text, at);
    if (end == 0) {
        return 0;
    }
    if (wholeSequencePasses(filter, text, end)) {
        shown.append(text.substr(at, end - at));
    }
    return end - at;
}

// Whether a text that starts in the state plain text shows exactly as it
// stands and leaves that state: no held byte but the ESC of control
// sequences of plain number parameters that pass, and no lead byte left
// waiting for its trail at the end. A capture's message lines are coloured
// by the host, and most texts pass so; they are then written without a
// copy. The held bytes are found sixteen bytes at a time where SSE2 is at
// hand; any but an ESC, the screen controls and a 0x80 that is a trail
// leaves the text to the byte by byte way.
bool passesAsItStands(const ScreenFilter& filter, std::string_view text) {
    // The bytes of the sequences that pass are no lead bytes, so the pairs
    // are told apart across them as in plain text.
    if (firstBrokenControlLead(text, 0, text.size()) != text.size()) {
        return false;
    }
    // Where a character starts, for the lead bytes before a held byte.
    size_t start = 0;
    // Where to go on after the held byte at held, or 0 when the text does
    // not pass as it stands.
    auto pastHeld = [&](size_t held) -> size_t {
        const auto c = static_cast<uint8_t>(text[held]);
        if (isScreenControl(c)) {
            return held + 1;  // a CR or another screen control passes as it stands
        }
        if (c == 0x80 && leadOpenBefore(text, start, held)) {
            // The trail of a pair, as in "ム": a character starts after it.
            start = held + 1;
            return start;
        }
        // A lead byte right before the ESC shows alone, as it stands.
        if (c != 0x1B) {
            return 0;
        }
        const size_t end = wholeSequenceEnd(text, held);
        start = end != 0 && wholeSequencePasses(filter, text, end) ? end : 0;
        return start;
    };
    size_t at = 0;
#if defined(__SSE2__)
    while (at + sizeof(__m128i) <= text.size()) {
        const unsigned found = heldMarksAt(text.data() + at);
        if (found == 0) {
            at += sizeof(__m128i);
            // A longer run of text, as a message's body, 32 or 64 bytes at
            // a time.
            if (text.size() - at >= kWideScanFrom && wideScans()) {
                at = passWideScreenBlocks(text, at);
            }
            continue;
        }
        at = pastHeld(at + static_cast<size_t>(std::countr_zero(found)));
        if (at == 0) {
            return false;
        }
    }
#endif
    while (at < text.size()) {
        if (!kHeldBytes[static_cast<uint8_t>(text[at])]) {
            ++at;
        } else if (at = pastHeld(at); at == 0) {
            return false;
        }
    }
    return !leadOpenBefore(text, start, text.size());
}

// The bytes from at on, in the state plain text or any other, taken into
// shown.
void filterFrom(ScreenFilter& filter, std::string_view text, size_t at, std::string& shown) {
    while (at < text.size()) {
        if (filter.state == State::text) {
            size_t end = passingEnd(text, at);
            shown.append(text.substr(at, end - at));
            at = end;
            if (at == text.size()) {
                break;
            }
            if (text[at] == '\x1b') {
                if (size_t taken = takeWholeSequence(filter, text, at, shown); taken > 0) {
                    at += taken;
                    continue;
                }
            }
        }
        while (takeByte(filter, static_cast<uint8_t>(text[at]), shown)) {
        }
        ++at;
    }
}

// What stands for a byte the console's set cannot take, as
// shiftJisToConsoleView writes it.
constexpr std::string_view kStandIn = "?";

// The code points of the pairs for the conversion of a text to UTF-8 64
// bytes a step, where the console takes UTF-8 and the processor has the
// way; nullptr where the text goes by the table alone.
const uint16_t* widePairsFor(std::string_view text) {
    if (text.size() < kWideConversionFrom || !widestConversion() ||
        consoleCharacterSet() != ConsoleCharacterSet::utf8) {
        return nullptr;
    }
    return utf8OfShiftJisPairs();
}

constexpr size_t kPiece = 64;

// The room the UTF-8 of a text of size bytes needs, written 64 bytes a step.
constexpr size_t wideRoomFor(size_t size) {
    return 4 * size + 2 * kPiece;
}

// Writes the UTF-8 of the shown text at out, 64 bytes a step where the
// processor has the way, the pieces that way leaves (broken pairs, bytes
// that are no character, a lead byte at the end) by the table, a short
// piece at a time: the same bytes as the table gives the whole text.
// Returns the end of what it wrote.
char* writeWideUtf8(std::string_view shown, const uint16_t* pairs, char* out) {
    for (size_t at = 0; at < shown.size();) {
        at = avx512_scans::shiftJisToUtf8Blocks(shown.data(), at, shown.size(), pairs, false, out);
        // A block left to the table is taken by it, and the blocks go on
        // after it.
        const size_t stop = std::min(shown.size(), at + kPiece);
        at = shiftJisToSetPart(TextEncoding::utf8, shown, at, stop, kStandIn, out);
    }
    return out;
}

// The shown text in the console's set; the view lasts until the next text.
std::string_view inConsoleSet(std::string_view shown) {
    if (consoleCharacterSet() == ConsoleCharacterSet::shiftJis) {
        return shown;
    }
    const uint16_t* const pairs = widePairsFor(shown);
    if (pairs == nullptr) {
        return shiftJisToConsoleView(shown);
    }
    char* const start = conversionRoom(wideRoomFor(shown.size()));
    return {start, static_cast<size_t>(writeWideUtf8(shown, pairs, start) - start)};
}

// Writes, converted to UTF-8 64 bytes a step where the screen takes it so,
// the blocks from the start of a text in the state plain text that pass as
// they stand; returns the bytes taken, a character's start, the text's
// first held byte and the rest being left to the filter. Most of a
// capture's message passes so, and is filtered and converted in one pass.
size_t writePassingBlocks(std::string_view text) {
    const uint16_t* const pairs = widePairsFor(text);
    if (pairs == nullptr) {
        return 0;
    }
    char* out = consoleWriteRoom(4 * text.size() + kPiece);
    const size_t taken = avx512_scans::shiftJisToUtf8Blocks(text.data(), 0, text.size(), pairs, true, out);
    consoleKeepWritten(out);
    return taken;
}

// Whether every ESC of the text begins a control sequence of plain number
// parameters that stands whole in it and passes.
bool sequencesPass(std::string_view text) {
    for (size_t at = text.find('\x1b'); at != std::string_view::npos; at = text.find('\x1b', at)) {
        const size_t end = wholeSequenceEnd(text, at);
        if (end == 0 || !wholeSequencePasses(screenFilter, text, end)) {
            return false;
        }
        at = end;
    }
    return true;
}

// Converts a text in the state plain text to UTF-8, 64 bytes a step, where
// the screen takes it so, and keeps what it wrote only when the text passes
// as it stands: every block converted, and no byte the screen may hold back
// but the ESC of control sequences that pass (passesAsItStands). A capture's
// coloured message is then converted and checked in one pass rather than
// checked and then converted; false, with nothing written, for any other.
bool writeConvertedIfPassing(std::string_view text) {
    const uint16_t* const pairs = widePairsFor(text);
    if (pairs == nullptr) {
        return false;
    }
    char* out = consoleWriteRoom(wideRoomFor(text.size()));
    avx512_scans::HeldNoted noted;
    if (avx512_scans::shiftJisToUtf8BlocksNotingHeld(text.data(), 0, text.size(), pairs, noted, out) !=
            text.size() ||
        noted.other || (noted.escape && !sequencesPass(text))) {
        return false;
    }
    consoleKeepWritten(out);
    return true;
}

// Converted where the console keeps what it is to write, when 64 bytes a
// step: a message is written once, not converted aside and copied.
void writeShown(std::string_view shown) {
    // A short text of ASCII alone, as most of those between the messages
    // are, is itself in UTF-8 where the table keeps ASCII as it is.
    if (shown.size() < kWideConversionFrom && consoleCharacterSet() == ConsoleCharacterSet::utf8 &&
        std::ranges::all_of(shown, [](char byte) { return static_cast<uint8_t>(byte) < 0x80; }) &&
        utf8OfShiftJisPairs() != nullptr) {
        consoleWriteBytes(shown);
        return;
    }
    if (const uint16_t* pairs = widePairsFor(shown); pairs != nullptr) {
        consoleKeepWritten(writeWideUtf8(shown, pairs, consoleWriteRoom(wideRoomFor(shown.size()))));
        return;
    }
    consoleWriteBytes(inConsoleSet(shown));
}

// Writes a text in the state plain text when it passes as it stands, in
// UTF-8 converted and checked in one pass where it can be; false, with
// nothing written, when it does not pass so.
bool writeIfPassingAsItStands(std::string_view text) {
    if (writeConvertedIfPassing(text)) {
        return true;
    }
    if (!passesAsItStands(screenFilter, text)) {
        return false;
    }
    writeShown(text);
    return true;
}

// A text shown before: converted into the console's set the first time
// only.
void writeKnown(Filtered& known) {
    const ConsoleCharacterSet set = consoleCharacterSet();
    if (set == ConsoleCharacterSet::shiftJis) {
        consoleWriteBytes(known.shown);
        return;
    }
    if (!known.converted || known.set != set) {
        known.inSet.assign(inConsoleSet(known.shown));
        known.set = set;
        known.converted = true;
    }
    consoleWriteBytes(known.inSet);
}

// The stage itself: filtered, then in the locale's character set. Most
// texts, a capture's lines above all, pass whole as they stand and are
// written without a copy; the buffer for the others is kept from write to
// write. In UTF-8 the blocks that pass from the start of a long text are
// converted as they are found to pass, and the rest goes on from there.
void writeToScreen(std::string_view text) {
    if (screenFilter.state == State::text) {
        text.remove_prefix(writePassingBlocks(text));
    }
    const bool plain = screenFilter.state == State::text;
    const size_t passing = plain ? passingEnd(text, 0) : 0;
    if (passing == text.size()) {
        if (!text.empty()) {
            writeShown(text);
        }
        return;
    }
    // A short text that went from plain text to plain text shows the same
    // the next time: the reader's prompt, full of colours, is written
    // before every message (and the message, longer, between them).
    if (Filtered* known = plain ? recentlyFiltered(text) : nullptr; known != nullptr) {
        writeKnown(*known);
        return;
    }
    if (plain && writeIfPassingAsItStands(text)) {
        // Kept for the next time when short, as a prompt is; a message,
        // longer, seldom shows twice in a row.
        if (text.size() <= kRememberedPassingLimit) {
            rememberFiltered(text, text);
        }
        return;
    }
    static std::string shown;
    shown.assign(text.substr(0, passing));
    filterFrom(screenFilter, text, passing, shown);
    if (plain && screenFilter.state == State::text && text.size() <= kRememberedLimit) {
        rememberFiltered(text, shown);
    }
    if (!shown.empty()) {
        writeShown(shown);
    }
}

// The filter of a stream that scripts read as often as eyes do: colours
// only when it is a terminal.
ScreenFilter oneShotFilterFor(ConsoleStream stream) {
    ScreenFilter filter = screenFilterForEnvironment();
    filter.colours = filter.colours && consoleIsTerminal(stream);
    return filter;
}

// What a one-shot stream shows of the text: filtered, the bell left out
// where no terminal rings it, in the locale's character set.
std::string shownOnStream(ScreenFilter& filter, ConsoleStream stream, std::string_view text) {
    std::string shown;
    filterScreenText(filter, text, shown);
    if (!consoleIsTerminal(stream)) {
        std::erase(shown, '\a');
    }
    return std::string(inConsoleSet(shown));
}

void writeOneShot(std::string_view text) {
    consoleWriteBytes(shownOnStream(screenFilter, ConsoleStream::output, text));
}

}  // namespace

void filterScreenText(ScreenFilter& filter, std::string_view text, std::string& shown) {
    filterFrom(filter, text, 0, shown);
}

ScreenFilter screenFilterForEnvironment() {
    ScreenFilter filter;
    filter.colours = environmentValue("NO_COLOR").empty();
    filter.escapes = environmentValue("TERM") != "dumb";
    return filter;
}

void startScreenOutput() {
    screenFilter = screenFilterForEnvironment();
    recent = RecentTexts{};
    setConsoleOutputStage(writeToScreen);
}

void startOneShotOutput() {
    screenFilter = oneShotFilterFor(ConsoleStream::output);
    setConsoleOutputStage(writeOneShot);
}

void writeErrorText(std::string_view text) {
    // Error lines come whole, one at a time: no state is kept between them.
    ScreenFilter filter = oneShotFilterFor(ConsoleStream::error);
    consoleWriteErrorBytes(shownOnStream(filter, ConsoleStream::error, text));
}
