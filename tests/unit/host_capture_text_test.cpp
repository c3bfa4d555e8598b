// The capture-text helpers: findByByte gives what std::string::find gives.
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

}  // namespace
