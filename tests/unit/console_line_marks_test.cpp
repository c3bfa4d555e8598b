// Line marks: every way of making them agrees with a byte-by-byte reading
// of the buffer, at the edges of their words and of the buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/line_marks.h"

namespace {

// One bit for each byte of the buffer in every vector, while endMark tells only whether a 0x1A
// occurs anywhere. Two readings are compared word for word, so a stray bit past the last byte
// counts as a difference too.
struct Marks {
    std::vector<uint64_t> ends, pairs, stops, watched;
    bool endMark = false;
};

void setBit(std::vector<uint64_t>& words, size_t at) {
    // The lowest bit stands for the first byte of a word: with 64 bytes a word, byte 70 is bit 6
    // of word 1.
    words[at / kMarkedBytes] |= uint64_t{1} << (at % kMarkedBytes);
}

// What the marks of the bytes must be, read one byte at a time.
Marks expectedMarks(const std::string& data, BytePair first, BytePair second) {
    // The added word gives even an empty buffer something to compare. It stays zero here, so the
    // marking must clear it as well.
    const size_t words = markWords(data.size()) + 1;
    Marks m{std::vector<uint64_t>(words), std::vector<uint64_t>(words), std::vector<uint64_t>(words),
            std::vector<uint64_t>(words)};
    for (size_t at = 0; at < data.size(); ++at) {
        const char c = data[at];
        // The first byte has no predecessor; the NUL matches neither CR nor a colon, so no pair
        // begins outside the buffer.
        const char before = at > 0 ? data[at - 1] : '\0';
        if (c == '\r' || c == '\n' || c == '\x1a') {
            setBit(m.ends, at);
        }
        // The pair is marked at its LF alone, though both bytes are line ends: CR LF at 63 and 64
        // sets ends 63 and 64, but pairs only 64.
        if (c == '\n' && before == '\r') {
            setBit(m.pairs, at);
        }
        if (c == kStopLead && before == ':') {
            setBit(m.stops, at);
        }
        // Both watched pairs share one vector, so a mark does not tell which of them was met.
        if ((c == first.byte && before == first.before) || (c == second.byte && before == second.before)) {
            setBit(m.watched, at);
        }
        m.endMark = m.endMark || c == '\x1a';
    }
    return m;
}

Marks madeMarks(const std::string& data, BytePair first, BytePair second) {
    const size_t words = markWords(data.size()) + 1;
    // Stale bits in every word, which the marking must clear.
    Marks m{std::vector<uint64_t>(words, ~uint64_t{0}), std::vector<uint64_t>(words, ~uint64_t{0}),
            std::vector<uint64_t>(words, ~uint64_t{0}), std::vector<uint64_t>(words, ~uint64_t{0})};
    m.endMark = markLineEnds(data.data(), data.size(), first, second,
                             LineMarks{m.ends.data(), m.pairs.data(), m.stops.data(), m.watched.data()});
    return m;
}

void expectSameMarks(const std::string& data, const std::string& what) {
    const BytePair first{'\x8D', '\xF5'};
    const BytePair second{' ', 'g'};
    const Marks expected = expectedMarks(data, first, second);
    // Runs whichever way the caller switched on last; the choice is not passed in.
    const Marks made = madeMarks(data, first, second);
    EXPECT_EQ(made.ends, expected.ends) << what;
    EXPECT_EQ(made.pairs, expected.pairs) << what;
    EXPECT_EQ(made.stops, expected.stops) << what;
    EXPECT_EQ(made.watched, expected.watched) << what;
    EXPECT_EQ(made.endMark, expected.endMark) << what;
}

// Buffers of every size around the words and the vector widths, each byte
// drawn from those the marks look for and a few others.
std::vector<std::string> sampleBuffers() {
    // The fixed seed gives each way the same buffers, so a failure can be repeated.
    std::mt19937 random(20261220);
    const std::string alphabet =
        "\r\n\x1a"
        "0:\x8D\xF5gx \x1bNE[\x90\x82";
    std::vector<std::string> buffers;
    for (size_t size : {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200, 1000, 65536}) {
        for (int sample = 0; sample < 4; ++sample) {
            std::string data(size, 'x');
            std::ranges::generate(data, [&] { return alphabet[random() % alphabet.size()]; });
            buffers.push_back(data);
        }
    }
    // Pairs split by a word's end, and a buffer without any mark.
    std::string split(130, 'x');
    // The CR is the last byte of word 0 and its LF the first of word 1, so the mark depends on a
    // byte carried over from the word before.
    split[63] = '\r';
    split[64] = '\n';
    split[127] = '0';
    split[128] = ':';
    buffers.push_back(split);
    buffers.emplace_back(300, 'x');
    return buffers;
}

}  // namespace

TEST(LineMarks, EveryWayAgreesWithAByteByByteReading) {
    struct Way {
        const char* name;
        bool wide, widest;
    } const ways[] = {
        {"64 bytes a step, ", true, true}, {"32 bytes a step, ", true, false}, {"narrow, ", false, false}};
    for (const Way& way : ways) {
        const bool wideAtHand = useWideLineMarks(way.wide);
        const bool widestAtHand = useWidestLineMarks(way.widest);
        // A way asked for but not at hand is skipped, or another would be tested under its name.
        // The narrow way asks for neither, so it runs everywhere.
        if ((way.wide && !wideAtHand) || (way.widest && !widestAtHand)) {
            continue;
        }
        for (const std::string& data : sampleBuffers()) {
            expectSameMarks(data, way.name + std::to_string(data.size()) + " bytes");
        }
    }
    // The switches outlast this test, so the wide ways are put back for those that follow.
    useWideLineMarks(true);
    useWidestLineMarks(true);
}

TEST(LineMarks, AskedRangesAndCounts) {
    std::vector<uint64_t> marks(4);
    setBit(marks, 5);
    setBit(marks, 64);
    setBit(marks, 190);
    // Ranges leave out their end: with byte 5 marked, 0 to 5 finds nothing and 5 to 6 does. An
    // empty range such as 100 to 100 finds nothing.
    struct Case {
        size_t from, to;
        bool any;
    } const cases[] = {
        {0, 5, false},   {5, 6, true},      {6, 64, false}, {6, 65, true},     {65, 190, false},
        {65, 191, true}, {100, 100, false}, {0, 192, true}, {191, 192, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(anyMarked(marks.data(), c.from, c.to), c.any) << c.from << " " << c.to;
    }
    EXPECT_EQ(nextMarked(marks.data(), 6, 192), 64U);
    // With no mark left, the end of the range comes back.
    EXPECT_EQ(nextMarked(marks.data(), 191, 192), 192U);
    EXPECT_EQ(countMarked(0), 0U);
    EXPECT_EQ(countMarked(~uint64_t{0}), 64U);
    // Bits 0, 4 and 63 are set, which takes in both ends of the word.
    EXPECT_EQ(countMarked(0x8000000000000011U), 3U);
}
