// The text conversions every command parser uses: numbers, upper case and
// the Shift-JIS aware search for a separator.
#include <gtest/gtest.h>

#include "console/line_input.h"

TEST(TextToNumber, ReadsTheNumberOrGivesZero) {
    struct Case {
        std::string text;
        int32_t expected;
    } const cases[] = {
        {" 1 2", 12},
        {"\t7\t", 7},
        {"１２", 0},  // full-width digits are no number
        {"-5", -5},
        {"+5", 5},
        {"- 5", -5},
        {"$1F", 31},
        {"$1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$100000000", 0},
        {"$", 0},
        {"$G", 0},
        {"12a", 0},
        {"a12", 0},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {"+-1", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", 0},
        {"99999999999999999999", 0},
        {"1\x81\x40"
         "0",
         10},  // full-width blank inside
        {"\x81\x40"
         "25\x81\x40",
         25},
        {"0", 0},
        {"007", 7},
        {"1.5", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textToNumber(c.text), c.expected) << "[" << c.text << "]";
    }
}

TEST(UpperCase, ChangesOnlyAsciiLettersByteByByte) {
    EXPECT_EQ(upperCase("ab-Cd"), "AB-CD");
    EXPECT_EQ(upperCase("x1y2z"), "X1Y2Z");
    EXPECT_EQ(upperCase(""), "");
    // The trail byte 0x61 of a double-byte character is changed too, as on
    // both sides of every comparison.
    EXPECT_EQ(upperCase("\x82\x61"), "\x82\x41");
    EXPECT_EQ(upperCase("ｱｲｳ"), "ｱｲｳ");
}

TEST(FindSingleByte, StepsOverDoubleByteCharactersAndTheFirstCharacter) {
    struct Case {
        std::string text;
        size_t expected;
    } const cases[] = {
        {"B|5|R", 2},    {"|B", 0},  // the first character is never compared
        {"A||B", 2},     {"AB", 0},      {"", 0},
        {"A|", 2},       {"\x83|A|", 4},  // 0x83 0x7C is one character: its "|" is no separator
        {"x\x83|A|", 5}, {"\x80|", 0},    // 0x80 counts as a lead byte here
        {"\xFE|x|", 4},  {"ｱ|", 2},       // half-width katakana is one byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findSingleByte('|', c.text), c.expected) << "[" << c.text << "]";
    }
}
