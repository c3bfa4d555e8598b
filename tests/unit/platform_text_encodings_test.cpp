// The conversion of UTF-8 and EUC-JP text to Shift-JIS, a block at a time,
// and what a text's bytes tell of its set.
#include <gtest/gtest.h>

#include <string>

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
    };
    for (const Case& c : cases) {
        EncodingEvidence evidence;
        weighEncoding(evidence, c.text);
        EXPECT_EQ(encodingOf(evidence), c.expected) << c.name;
    }
}
