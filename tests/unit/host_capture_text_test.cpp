// The capture-text helpers: findByByte gives what std::string::find gives,
// holdsEitherByte tells whether a line holds one of two bytes.
#include <gtest/gtest.h>

#include <string>

#include "host/capture_text.h"

namespace {

TEST(FindByByte, AgreesWithFind) {
    struct Case {
        std::string line;
        std::string text;
        size_t anchor;
        size_t from;
    } const cases[] = {
        {"検索中 ...", "検索中 ...", 3, 0},
        {"#001 BOARD  ･･･ 検索中 ...", "検索中 ...", 3, 0},
        {"検索が終了しました。 検索中 ...", "検索中 ...", 3, 0},
        {"検索", "検索中 ...", 3, 0},  // line shorter than the text
        {"", "検索", 1, 0},
        {"abcabc", "abc", 2, 1},
        {"abcabc", "abc", 0, 4},   // nothing at or after from
        {"abcabc", "abc", 1, 6},   // from at the end
        {"abcabc", "abc", 1, 9},   // from beyond the end
        {"xxbcabc", "abc", 1, 0},  // anchor byte seen before a real match
        {"ログアウトしますか？", "ログアウトしますか？", 5, 1},
        {"  ログアウトしますか？", "ログアウトしますか？", 5, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findByByte(c.line, c.text, c.anchor, c.from), c.line.find(c.text, c.from))
            << c.line.size() << " " << c.anchor << " " << c.from;
    }
}

// Lines of every length around the sixteen-byte blocks, with the byte at
// each place (first block, block edge, overlapping last block, short tail).
TEST(HoldsEitherByte, FindsEitherByteAtAnyPlace) {
    for (size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 40, 255}) {
        std::string line(length, 'x');
        EXPECT_FALSE(holdsEitherByte(line, '\xF5', '\xD2')) << length;
        for (size_t at = 0; at < length; ++at) {
            for (char byte : {'\xF5', '\xD2'}) {
                std::string marked = line;
                marked[at] = byte;
                EXPECT_TRUE(holdsEitherByte(marked, '\xF5', '\xD2')) << length << " " << at;
            }
        }
    }
}

TEST(HoldsEitherByte, TellsTheSearchTextsApart) {
    EXPECT_TRUE(holdsEitherByte("#001 GENERAL1 ･･･ 検索中 ...", '\xF5', '\xD2'));
    EXPECT_TRUE(holdsEitherByte("#005 NEWS5 ･･･ 新しい ﾒｯｾｰｼﾞはありません", '\xF5', '\xD2'));
    EXPECT_FALSE(holdsEitherByte("よろしくお願いします。9600bps で", '\xF5', '\xD2'));
}

}  // namespace
