// Escape sequences removed from text copied out of a capture.
#include <gtest/gtest.h>

#include "console/escape_sequences.h"

TEST(WithoutEscapeSequences, KeepsTheWordsAndDropsEverySequence) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"plain テキスト", "plain テキスト"},
        {">>>\x1b[m(\x1b[32m#012\x1b[m) \x1b[33mNo.0345", ">>>(#012) No.0345"},
        {"\x1b[33;5m☆\x1b[m☆", "☆☆"},
        {"a\x1b[2Jb\x1b[10;5Hc\x1b[Kd", "abcd"},
        {"a\x1b[?25lb", "ab"},
        {"title\x1b]0;owned\a rest", "title rest"},
        {"title\x1b]2;owned\x1b\\ rest", "title rest"},
        {"a\x1b"
         "7b\x1b"
         "c\x1b(Bd",
         "abd"},
        // A sequence cut short keeps the byte that ended it.
        {"a\x1b[12\xe3\x81\x82", "a\xe3\x81\x82"},
        {"ends\x1b", "ends"},
        {"ends\x1b[", "ends"},
        // No sequence runs past a line end.
        {"a\x1b]0;x\r\nb\r\n", "a\r\nb\r\n"},
        {"a\x1b[3\r\nb", "a\r\nb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withoutEscapeSequences(c.text), c.expected) << c.text;
    }
}
