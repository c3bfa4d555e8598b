// File lists of the capture: cutting entries, board headings, the board
// list (FL) and the file board search.
#include <string>
#include <vector>

#include "host/connection.h"
#include "host/download_screen.h"
#include "host/file_boards.h"
#include "tests/unit/host_files_fixture.h"

using namespace files_test;

namespace {

// The expected fields are compared byte for byte, padding included; the name just labels a
// failure.
struct EntryCase {
    const char* name;
    std::string entry;
    std::string fileName, blocks, comment;
};

// "A" or "B" in the sixth byte selects the narrow layout. In a wide entry that byte is the first
// digit of the year. A line that ends early gives what it has: in "  1  A PROG.LZH     12" the
// count starts at byte 21 and comes out as "12", not filled to six.
TEST(FileEntry, CutByTheLayoutTheSixthByteSelects) {
    const std::vector<EntryCase> cases = {
        {"narrow A", narrowEntry("PROG.LZH    ", "   120", "a tool"), "PROG.LZH    ", "   120", "a tool"},
        {"narrow B", "  2  B " + std::string("DOC.TXT     ") + " " + "     3" + "     " + "読んで",
         "DOC.TXT     ", "     3", "読んで"},
        {"wide", wideEntry("GAME.LZH    ", "  9999", "遊べます"), "GAME.LZH    ", "  9999", "遊べます"},
        {"wide without comment", wideEntry("X.ZIP       ", "     1", ""), "X.ZIP       ", "     1", ""},
        {"narrow cut inside the name", "  1  A PROG", "PROG", "", ""},
        {"narrow cut inside the blocks", "  1  A PROG.LZH     12", "PROG.LZH    ", "12", ""},
        {"wide cut before the name", "   1 2026/12/20", "", "", ""},
        {"shorter than six bytes", "abc", "", "", ""},
        {"empty", "", "", "", ""},
    };
    for (const EntryCase& c : cases) {
        FileEntryFields fields = cutFileEntry(c.entry);
        EXPECT_TRUE(sameBytes(fields.name, c.fileName)) << c.name;
        EXPECT_TRUE(sameBytes(fields.blocks, c.blocks)) << c.name;
        EXPECT_TRUE(sameBytes(fields.comment, c.comment)) << c.name;
    }
}

// The field may be shorter than three digits: "#7" followed by blanks gives 7. Zero stands for no
// number, whether the hash is missing, is followed by letters or ends the line.
TEST(FileBoardHeading, NumberIsTheThreeBytesAfterTheFirstHash) {
    EXPECT_EQ(fileBoardNumber("#012 SYSOP    ･･･ 検索中 ..."), 12);
    EXPECT_EQ(fileBoardNumber("\x1b[32m#100\x1b[m GAMES 検索中 ..."), 100);
    EXPECT_EQ(fileBoardNumber("ﾎﾞｰﾄﾞ #7   検索中 ..."), 7);
    EXPECT_EQ(fileBoardNumber("SYSOP     ･･･ 検索中 ..."), 0);
    EXPECT_EQ(fileBoardNumber("#ab SYSOP 検索中 ..."), 0);
    EXPECT_EQ(fileBoardNumber("#"), 0);
}

// The texts must match from the first byte, so a leading blank is enough to refuse a line. The
// bare words "FILE NEWS" with nothing after them do not open a part either.
TEST(FileBoardHeading, OnlyTheFourFileNewsTextsAtTheStartOpenAPart) {
    EXPECT_TRUE(isFileNewsHeading("FILE NEWS : 新規ファイル"));
    EXPECT_TRUE(isFileNewsHeading("\x1b[36mFILE NEWS\x1b[m : x"));
    EXPECT_TRUE(isFileNewsHeading("FILE SEARCH :"));
    EXPECT_TRUE(isFileNewsHeading("\x1b[36mFILE SEARCH\x1b[m :"));
    EXPECT_FALSE(isFileNewsHeading(" FILE NEWS :"));
    EXPECT_FALSE(isFileNewsHeading("FILE NEWS"));
    EXPECT_FALSE(isFileNewsHeading("BOARD NEWS :"));
}

// Before the marker stands "#001 SYSOP   ･･････ ". It is cut at its last blank, then the dots are
// taken off the end, and the blanks before them stay. With no blank to cut at, nothing is left.
TEST(FileBoardLine, CutBeforeTheMarkerUpToTheLastBlankAndTheDots) {
    const std::string line = "#001 SYSOP   ･･････ 検索中 ...";
    EXPECT_TRUE(sameBytes(trimFileBoardLine(line, line.find("検索中")), "#001 SYSOP   "));
    const std::string noBlank = "#001SYSOP検索中 ...";
    EXPECT_TRUE(sameBytes(trimFileBoardLine(noBlank, noBlank.find("検索中")), ""));
    const std::string atStart = "検索中 ...";
    EXPECT_TRUE(sameBytes(trimFileBoardLine(atStart, 0), ""));
    const std::string word = "#002 GAMES 新しい ﾌｧｲﾙ はありません";
    EXPECT_TRUE(sameBytes(trimFileBoardLine(word, word.find("新しい")), "#002 GAMES"));
}

using FileBoardList = FilesRun;

// #009 stands before the first part and #010 between the two, so neither may be listed. The boards
// inside the parts end in three different markers, which are all to be recognised.
const std::vector<std::string> kTwoParts = {
    "MAIN",
    "#009 OUTSIDE  ･･･ 検索中 ...",
    "FILE NEWS : 新規ファイルを検索します",
    "#001 SYSOP    ･････ 検索中 ...",
    "ruler",
    "head 1",
    "head 2",
    narrowEntry("PROG.LZH    ", "   120", "a tool"),
    "trailer 1",
    "合計 1 個の新しいファイルがあります。",
    "#002 GAMES    ･････ 新しい ﾌｧｲﾙ はありません",
    "検索が終了しました。",
    "#010 AFTER    ･･･ 検索中 ...",
    "\x1b[36mFILE SEARCH\x1b[m : 探します",
    "#003 TOOLS    ･････ 目的の ﾌｧｲﾙ はありません",
    "\x1b[32m#004\x1b[m COLOUR ･･ 検索中 ...",
    "検索が終了しました。",
    "MAIN",
};

// The blanks that filled the names stay in the output, and so do the colour sequences of #004. The
// empty line at the end closes the list.
TEST_F(FileBoardList, PrintsTheTrimmedBoardLinesOfEveryPartAndReturnsToTheStart) {
    capture(kTwoParts, 1);
    const std::string screen = screenOf("", [] { fileBoardList(); });
    EXPECT_TRUE(
        sameBytes(screen, "#001 SYSOP    \n#002 GAMES    \n#003 TOOLS    \n\x1b[32m#004\x1b[m COLOUR \n\n"));
    EXPECT_EQ(connection.currentLine, "MAIN");
    EXPECT_TRUE(sameBytes(nextCaptureLine(), kTwoParts[1]));
}

// "BOARD NEWS :" opens no part, so the heading after it is passed over like the one before it.
TEST_F(FileBoardList, CaptureWithoutFileNewsPrintsOnlyAnEmptyLine) {
    capture({"MAIN", "#001 SYSOP 検索中 ...", "BOARD NEWS :", "#002 X 検索中 ...", "MAIN"}, 1);
    EXPECT_TRUE(sameBytes(screenOf("", [] { fileBoardList(); }), "\n"));
}

using FileBoardSearch = FilesRun;

// #005 comes after the line that closes the part and must not be found. The names differ in case,
// in column and in length, one of them having nine letters.
const std::vector<std::string> kSearchCapture = {
    "MAIN",
    "FILE NEWS :",
    "#001 Sysop    ･････ 検索中 ...",
    "ﾎﾞｰﾄﾞ #012     Games    ･･ 検索中 ...",
    "#002 LONGNAMEX ･･ 検索中 ...",
    "検索が終了しました。",
    "#005 LATER    検索中 ...",
    "MAIN",
};

// Digits match with or without leading zeros, names without regard to case. "SYS" fails because a
// name must match as a whole. "12" finds nothing, although "games" on the same heading gives
// "#012".
TEST_F(FileBoardSearch, NumberOrNameFindsTheBoardAndGivesItsNumber) {
    struct Case {
        const char* typed;
        bool found;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"1", true, "#001"},     {"01", true, "#001"},    {"001", true, "#001"},  {"sysop", true, "#001"},
        {"SYSOP", true, "#001"}, {"games", true, "#012"}, {"12", false, ""},      {"LONGNAMEX", true, "#002"},
        {"SYS", false, ""},      {"5", false, ""},        {"unknown", false, ""}, {"0", false, ""},
    };
    // The capture is opened once for the whole table, so a search that did not return to "MAIN"
    // would make the following ones start too late.
    capture(kSearchCapture, 1);
    for (const Case& c : cases) {
        std::string text = c.typed;
        EXPECT_EQ(searchFileBoard(text), c.found) << c.typed;
        if (c.found) {
            EXPECT_EQ(text, c.result) << c.typed;
        }
        EXPECT_EQ(connection.currentLine, "MAIN") << c.typed;
    }
}

// Five blanks take the place of the number, which keeps the name in the column it has after "#001
// ". The search succeeds with "#" alone, which reads back as board 0.
TEST_F(FileBoardSearch, NameOnAHeadingWithoutNumberGivesBoardZero) {
    capture({"MAIN", "FILE NEWS :", "     NONUMBER 検索中 ...", "検索が終了しました。"}, 1);
    std::string text = "nonumber";
    EXPECT_TRUE(searchFileBoard(text));
    EXPECT_EQ(text, "#");
}

}  // namespace
