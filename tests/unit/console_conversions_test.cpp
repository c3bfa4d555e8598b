// Number and date texts, and the tests of a text's character set.
#include <gtest/gtest.h>

#include "console/conversions.h"

// Checks number formatting and character set detection against tables of inputs and expected
// results. Each test stands alone and labels a failure with the input or the name of its case.
TEST(ZeroPadded, PadsToTheWidthAndKeepsLongerTexts) {
    // Zeros go in front of the finished text, sign included, so -5 at width 3 gives "0-5". A width
    // of 0 adds nothing.
    struct Case {
        long value;
        int width;
        const char* expected;
    } const cases[] = {{7, 3, "007"},  {1234, 3, "1234"}, {0, 1, "0"},
                       {-5, 3, "0-5"}, {42, 0, "42"},     {5, 2, "05"}};
    for (const Case& c : cases) {
        EXPECT_EQ(zeroPadded(c.value, c.width), c.expected) << c.value << " width " << c.width;
    }
}

TEST(NumberToText, WritesDecimalWithSign) {
    EXPECT_EQ(numberToText(0), "0");
    EXPECT_EQ(numberToText(120), "120");
    EXPECT_EQ(numberToText(-3), "-3");
}

TEST(CharacterSetTests, TellUtf8TextFromShiftJisText) {
    // Narrow literals are Shift-JIS; the UTF-8 ones are written as bytes.
    struct Case {
        const char* name;
        std::string text;
        // Plain ASCII is expected to be false here, so this answer needs at least one multibyte
        // character.
        bool utf8;
        // The bytes E6 BC form one valid pair, so the cut text passes. In the full kanji case, 97
        // is a lead byte followed by a line end, which fails.
        bool shiftJis;
    } const cases[] = {
        {"ascii only", "#INSTALL\nLOG=x\n", false, true},
        {"Shift-JIS key and arrow", "ﾓｱｽｲｯﾁ→20\n", false, true},
        {"Shift-JIS kanji", "漢字\n", false, true},
        {"UTF-8 half-width katakana and arrow",
         "\xEF\xBE\x93\xEF\xBD\xB1\xE2\x86\x92"
         "20\n",
         true, false},
        {"UTF-8 kanji", "\xE6\xBC\xA2\xE5\xAD\x97\n", true, false},
        {"UTF-8 cut in a character", "\xE6\xBC", false, true},
        {"lead byte at the end", "\x8A", false, false},
        {"lead byte before a line end", "\x8A\n", false, false},
        {"overlong UTF-8 (two half-width katakana)", "\xC0\xAF", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isUtf8Text(c.text), c.utf8) << c.name;
        EXPECT_EQ(isShiftJisText(c.text), c.shiftJis) << c.name;
    }
}
