// Number and date texts.
#include <gtest/gtest.h>

#include "console/conversions.h"

TEST(ZeroPadded, PadsToTheWidthAndKeepsLongerTexts) {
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
