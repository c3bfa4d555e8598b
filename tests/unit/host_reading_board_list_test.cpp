// The board list file: its listing (BL) and the board lookup by number or
// name that B and the reader's W rely on.
#include <string>

#include "host/connection.h"
#include "tests/unit/host_reading_fixture.h"

namespace {

using reading_test::fileOf;
using reading_test::ReadingRun;

// Board lines as the pre-scan leaves them: the number at byte 1 and the name
// at byte 6 (plain), or the number at byte 6 and the name at byte 16 (colour).
const std::vector<std::string> kBoardLines = {
    "#001 INFO      ",    "#005 CHAT      ", "\x1b[36m#012 \x1b[32mGames     ",
    "#020 LONGBOARDNAME", "#030 雑談      ",
};

struct LookupCase {
    const char* name;
    std::string typed;
    bool found;
    std::string result;
};

class BoardLookup : public ReadingRun, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(BoardLookup, FindsTheBoardLine) {
    put("tmp/BOARD.$$$", fileOf(kBoardLines));
    std::string board = GetParam().typed;
    EXPECT_EQ(lookUpBoard(board), GetParam().found);
    if (GetParam().found) {
        EXPECT_EQ(board, GetParam().result);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardLookup,
    ::testing::Values(
        LookupCase{"OneDigit", "5", true, "#005"}, LookupCase{"ThreeDigits", "005", true, "#005"},
        LookupCase{"NumberAtByteSix", "12", true, "#012"}, LookupCase{"UnknownNumber", "7", false, ""},
        LookupCase{"NameCaseFolded", "chat", true, "#005"},
        LookupCase{"NameAtByteSixteen", "GAMES", true, "#012"}, LookupCase{"KanjiName", "雑談", true, "#030"},
        // A name of nine or more bytes is matched as typed, without padding.
        LookupCase{"LongName", "longboardname", true, "#020"},
        // A short name must fill its field: "CHA" is followed by a letter.
        LookupCase{"PrefixOfAName", "CHA", false, ""}, LookupCase{"NameElsewhereInTheLine", "HAT", false, ""},
        LookupCase{"Zero", "0", false, ""}, LookupCase{"UnknownName", "NEWS", false, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ReadingRun, LookupFailsWithoutBoardListFile) {
    std::string board = "5";
    EXPECT_FALSE(lookUpBoard(board));
    EXPECT_EQ(board, "5");
}

TEST_F(ReadingRun, BoardListShowsTheFileAndAnEmptyLine) {
    put("tmp/BOARD.$$$", fileOf({"#001 INFO      ", "#005 CHAT      "}));
    EXPECT_TRUE(sameBytes(screenOf(showBoardList), "#001 INFO      \n#005 CHAT      \n\n"));
}

TEST_F(ReadingRun, BoardListWithoutFileIsAnEmptyLine) {
    EXPECT_TRUE(sameBytes(screenOf(showBoardList), "\n"));
}

}  // namespace
