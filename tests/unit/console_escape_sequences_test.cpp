// Escape sequences and control bytes removed from text copied out of a
// capture, and the test of a file name taken from one.
#include <gtest/gtest.h>

#include <string>

#include "console/escape_sequences.h"

using namespace std::string_literals;

// Of the controls only TAB and the line ends stay; a byte of 0x80-0x9F
// stays only as the lead or trail byte of a double-byte character.
TEST(WithoutControls, KeepsTheWordsAndDropsEverySequenceAndControlByte) {
    struct Case {
        std::string text;
        std::string expected;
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
        {"a\x1b[12\x82\xa0", "a\x82\xa0"},
        {"ends\x1b", "ends"},
        {"ends\x1b[", "ends"},
        // No sequence runs past a line end.
        {"a\x1b]0;x\r\nb\r\n", "a\r\nb\r\n"},
        {"a\x1b[3\r\nb", "a\r\nb"},
        {"a\0b\bc\ad\x7f"
         "e\x0e"
         "f\x0fg\x1a"
         "h"s,
         "abcdefgh"},
        {"\tタブ\tと\r\n改行\r\n", "\tタブ\tと\r\n改行\r\n"},
        // 8-bit CSI and OSC alone; their parameters are plain text.
        {"x\x9b"
         "0cy\x9d"
         "2;t\x80z",
         "x0cy2;tz"},
        // Pairs whose bytes lie in 0x80-0x9F: "ム", "ソ" and a kanji led by 0x9B.
        {"\x83\x80\x83\x5c\x9b\x40", "\x83\x80\x83\x5c\x9b\x40"},
        // A lead byte without its trail: in 0x81-0x9F it is dropped, above stays.
        {"a\x81\r\nb\xe0\r\nc\x9b", "a\r\nb\xe0\r\nc"},
        {"\x82\x1b[31m\x82\xa0", "\x82\xa0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withoutControls(c.text), c.expected) << c.text;
    }
}

TEST(IsPlainFileName, RefusesDirectoriesParentsAndControls) {
    struct Case {
        std::string name;
        bool plain;
    } const cases[] = {
        {"PROG.LZH    ", true},
        {"", true},
        {".PROFILE", true},
        {"ソフト.LZH", true},
        // "表" ends in 0x5C, which is no separator there.
        {"表.TXT", true},
        {"../../.bash\x1b", false},
        {"..", false},
        {"A..B", false},
        {"DIR/FILE.TXT", false},
        {"DIR\\FILE.TXT", false},
        {"/ETC", false},
        {"NUL\0.TXT"s, false},
        {"TAB\t.TXT", false},
        {"DEL\x7f", false},
        {"CSI\x9b", false},
        {"LEAD\x81", false},
        {"A\x1b[31mB", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.name;
    }
}
