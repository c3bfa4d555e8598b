// The conversion of UTF-8 and EUC-JP text to Shift-JIS, a block at a time,
// and what a text's bytes tell of its set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/character_source.h"
#include "platform/platform.h"

namespace {

struct Converted {
    std::string text;
    size_t taken = 0;
    bool refused = false;
};

Converted converted(TextEncoding from, const std::string& text, bool atEnd, std::string_view standIn = "〓") {
    Converted result;
    result.text.assign(text.size() * 2, '\0');
    result.text.resize(
        convertToShiftJis(from, text, atEnd, standIn, result.text.data(), result.taken, result.refused));
    return result;
}

}  // namespace

TEST(TextEncodings, EachSetReadsAsShiftJis) {
    struct Case {
        const char* name;
        TextEncoding from;
        std::string text;
        std::string expected;
        bool refused;
    } const cases[] = {
        {"utf8 kanji, kana and ascii", TextEncoding::utf8, "\xe6\xbc\xa2\xef\xbd\xb1 a", "漢ｱ a", false},
        {"utf8 outside the basic plane", TextEncoding::utf8, "\xf0\x9f\x98\x80", "〓", true},
        {"utf8 surrogate", TextEncoding::utf8, "\xed\xa0\x80", "〓〓〓", true},
        {"eucjp kanji and kana", TextEncoding::eucJp, "\xb4\xc1\x8e\xb1", "漢ｱ", false},
        {"eucjp wave dash", TextEncoding::eucJp, "\xa1\xc1", "～", false},
        {"eucjp NEC row", TextEncoding::eucJp, "\xad\xa1", "①", false},
        {"eucjp last row of NEC's copy of the IBM rows", TextEncoding::eucJp, "\xfc\xa1", "\xee\x9f", false},
        {"eucjp row code page 932 lacks", TextEncoding::eucJp, "\xfe\xa1", "〓", true},
        {"eucjp broken pair", TextEncoding::eucJp, "\xb4z", "〓z", true},
        {"shift-jis passes", TextEncoding::shiftJis, "漢\x83", "漢\x83", false},
    };
    for (const Case& c : cases) {
        Converted result = converted(c.from, c.text, true);
        EXPECT_EQ(result.text, c.expected) << c.name;
        EXPECT_EQ(result.refused, c.refused) << c.name;
        EXPECT_EQ(result.taken, c.text.size()) << c.name;
    }
}

// A character cut off at the end of a block waits for the next one; at the
// end of the text it is broken.
TEST(TextEncodings, CharacterCutOffWaitsForTheNextBlock) {
    Converted first = converted(TextEncoding::utf8, "a\xe6\xbc", false);
    EXPECT_EQ(first.text, "a");
    EXPECT_EQ(first.taken, 1U);
    EXPECT_EQ(converted(TextEncoding::utf8, "a\xe6\xbc", true).text, "a〓");
    Converted euc = converted(TextEncoding::eucJp, "b\x8f\xb0", false);
    EXPECT_EQ(euc.taken, 1U);
    // Typed text leaves out what Shift-JIS cannot hold.
    EXPECT_EQ(converted(TextEncoding::utf8, "x\xf0\x9f\x98\x80y", true, "").text, "xy");
}

TEST(TextEncodings, BytesTellTheSet) {
    struct Case {
        const char* name;
        std::string text;
        TextEncoding expected;
    } const cases[] = {
        {"ascii alone", "MAIN\r\n", TextEncoding::shiftJis},
        {"shift-jis", "目的 [ボード] ｶﾀｶﾅ\r\n", TextEncoding::shiftJis},
        {"utf8", "\xe7\x9b\xae\xe7\x9a\x84 [\xe3\x83\x9c\xe3\x83\xbc\xe3\x83\x89]\r\n\xef\xbd\xb6\r\n",
         TextEncoding::utf8},
        {"eucjp", "\xcc\xdc\xc5\xaa [\xa5\xdc\xa1\xbc\xa5\xc9]\r\n\x8e\xb6\r\n", TextEncoding::eucJp},
        {"neither", "\xff\xfe\xfd", TextEncoding::shiftJis},
        // Characters of three bytes after which UTF-8 breaks, or is cut off.
        {"utf8 then a surrogate", "\xe6\xbc\xa2\xe3\x81\x82\xed\xa0\x80", TextEncoding::shiftJis},
        {"utf8 then too long a form", "\xe6\xbc\xa2\xe0\x80\x80", TextEncoding::shiftJis},
        {"utf8 then a byte that begins nothing", "\xe6\xbc\xa2 \x80", TextEncoding::shiftJis},
        {"utf8 then a lead without its last byte", "\xe6\xbc\xa2\xe6\xbc ", TextEncoding::shiftJis},
        {"utf8 cut off at the end", "\xe6\xbc\xa2 abcdefghij\xe6\xbc", TextEncoding::utf8},
    };
    for (const Case& c : cases) {
        EncodingEvidence evidence;
        weighEncoding(evidence, c.text);
        EXPECT_EQ(encodingOf(evidence), c.expected) << c.name;
    }
}

// The system's characters asked a run at a time, runs that hold characters
// that are none among them, come out as each asked alone: every single
// byte and pair of code page 932, the EUC-JP rows of three bytes, and a run
// that ends in a character cut off.
TEST(TextEncodings, SystemCharactersByTheRunAsOneByOne) {
    struct Run {
        SystemSet set;
        size_t width;
        std::string characters;
    };
    std::vector<Run> runs;
    Run singles{SystemSet::cp932, 1, {}};
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        singles.characters.push_back(static_cast<char>(byte));
    }
    runs.push_back(singles);
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        Run pairs{SystemSet::cp932, 2, {}};
        for (unsigned trail = 0x30; trail < 0x100; ++trail) {
            pairs.characters += {static_cast<char>(lead), static_cast<char>(trail)};
        }
        runs.push_back(pairs);
    }
    for (unsigned row = 0xA0; row < 0x100; row += 3) {
        Run three{SystemSet::eucJp, 3, {}};
        for (unsigned cell = 0xA0; cell < 0x100; ++cell) {
            three.characters += {'\x8f', static_cast<char>(row), static_cast<char>(cell)};
        }
        runs.push_back(three);
    }
    runs.push_back({SystemSet::cp932, 2, "\x88\x9f\x81"});
    runs.push_back({SystemSet::eucJp, 2, "\xb4\xc1\x8f\xb0"});
    size_t named = 0;
    for (const Run& run : runs) {
        std::vector<uint32_t> codes(run.characters.size() / run.width, 0);
        systemCodePoints(run.set, run.characters, run.width, codes.data());
        for (size_t n = 0; n < codes.size(); ++n) {
            const std::string_view character =
                std::string_view(run.characters).substr(n * run.width, run.width);
            ASSERT_EQ(codes[n], systemCodePoint(run.set, character))
                << static_cast<int>(run.set) << " " << n << " of " << run.characters.size();
            named += codes[n] != kNoCodePoint ? 1 : 0;
        }
    }
    // Most pairs of the set are characters.
    EXPECT_GT(named, 7000U);
}
