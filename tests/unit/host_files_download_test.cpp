// The new-file walk (FN): the file-list files, the download screen with its
// board menu, and the file loop that records DOWN requests.
#include <string>
#include <vector>

#include "console/run_config.h"
#include "host/connection.h"
#include "host/download_screen.h"
#include "host/file_boards.h"
#include "host/main_menu.h"
#include "host/reader.h"
#include "tests/unit/host_files_fixture.h"

using namespace files_test;
using writing_test::record;

namespace {

// The layouts are read by byte position, so the name has to fill 12 bytes and the block count six:
// without the four blanks after "PROG.LZH" the count would slip away from byte 21. kProg is in the
// narrow layout and kGame in the wide one, so a list with both covers both.
const std::string kProg = narrowEntry("PROG.LZH    ", "   120", "a tool");
const std::string kGame = wideEntry("GAME.LZH    ", "  9999", "遊べます");
const std::string kHeading1 = "#001 SYSOP    ･････ 検索中 ...";
const std::string kHeading12 = "\x1b[32m#012\x1b[m GAMES ･････ 検索中 ...";

// Two boards: #001 with two entries, #012 with a list of four lines; a
// heading without a number between them, and the host's closing lines.
const std::vector<std::string> kNews = {
    "MAIN",
    "FILE NEWS : 新規ファイルを検索します",
    kHeading1,
    "ruler 1",
    "head 1a",
    "head 1b",
    kProg,
    kGame,
    "trailer 1",
    "合計 2 個の新しいファイルがあります。",
    "SYSOP     ･･ 検索中 ...",
    "no number list",
    "合計 0 個の新しいファイルがあります。",
    kHeading12,
    "ruler 12",
    "head 12a",
    "head 12b",
    "trailer 12",
    "合計 0 個の新しいファイルがあります。",
    "#013 EMPTY    ･････ 新しい ﾌｧｲﾙ はありません",
    "検索が終了しました。",
    "MAIN",
};

const std::string kBoardMenuWithD =
    "\x1b[36m[RET]\x1b[m:\x1b[32m次ボード \x1b[36mD\x1b[m:\x1b[32mﾀﾞｳﾝﾛｰﾄﾞ \x1b[36m?\x1b[m:\x1b[32mﾍﾙﾌﾟ "
    "\x1b[36m0\x1b[m:\x1b[32m中止\x1b[m >";
const std::string kBoardMenuWithoutD =
    "\x1b[36m[RET]\x1b[m:\x1b[32m次ボード \x1b[36m?\x1b[m:\x1b[32mﾍﾙﾌﾟ \x1b[36m0\x1b[m:\x1b[32m中止\x1b[m >";
// "0" means different things at the two prompts: here it passes to the next entry, at the board
// menu it ends the walk. Q gives up the remaining entries of this board and lets the walk go on.
const std::string kOperation = "\x1b[36mOperation\x1b[m (\x1b[33mD,?,0,Q\x1b[m) >";
const std::string kRule = "\x1b[33m=============================================================\x1b[m\n";

// The screen of one entry as the file loop shows it.
std::string entryScreen(const std::string& name, const std::string& blocks, const std::string& comment) {
    return kRule + "\x1b[32mファイル名\x1b[m : \x1b[36m" + name + "\x1b[m\n" +
           "\x1b[32mブロック数\x1b[m : \x1b[32m" + blocks + "\x1b[m\n" +
           "\x1b[32mコメント\x1b[m   : " + comment + "\n" + kRule + "\n";
}

using NewFiles = FilesRun;

// Two RETs answer the two board menus; #013 has nothing to list and asks nothing. messageCount
// ends at 2 although three lines carry the 検索中 marker, because the SYSOP heading without a number
// opens no list.
TEST_F(NewFiles, ShowsEachNumberedBoardsListAndTheHostsClosingLines) {
    capture(kNews, 1);
    mainCommand = "FN";
    const std::string screen = screenOf("\n\n", [] { newFiles(); });
    EXPECT_TRUE(containsInOrder(
        screen, {kHeading1 + "\n\nhead 1a\nhead 1b\n" + kProg + "\n" + kGame +
                     "\ntrailer 1\n合計 2 個の新しいファイルがあります。\n\n" + kBoardMenuWithD + "\n",
                 kHeading12 + "\n\nhead 12a\nhead 12b\ntrailer 12\n", kBoardMenuWithD,
                 "\n#013 EMPTY    ･････ 新しい ﾌｧｲﾙ はありません\n\n検索が終了しました。\n\n"}));
    EXPECT_TRUE(lacks(screen, "ruler"));
    EXPECT_TRUE(lacks(screen, "no number list"));
    EXPECT_EQ(scan.messageCount, 2);
    EXPECT_EQ(mainCommand, "");
    // kNews begins and ends with "MAIN", so the current line alone cannot tell the start of the
    // walk from its end. The read below can: getting kNews[1] shows that the capture was put back
    // to the start position.
    EXPECT_EQ(connection.currentLine, "MAIN");
    EXPECT_TRUE(sameBytes(nextCaptureLine(), kNews[1]));
    EXPECT_FALSE(exists("tmp/1.$$$"));
    EXPECT_FALSE(exists("tmp/2.$$$"));
}

// The line straight after the heading ("ruler") is skipped. The file runs from "head a" through
// the closing 合計 line, escape sequences untouched, and reading stops on that line, so "after" is
// still unread.
TEST_F(NewFiles, FileListFileHoldsTheListVerbatimUpToTheHostPrompt) {
    capture({kHeading1, "ruler", "head a", "\x1b[36mhead b\x1b[m", kProg, "trailer",
             "合計 1 個のファイルを発見しました。", "after"},
            1);
    const std::string screen = screenOf("\n", [] { EXPECT_TRUE(captureFileList(kEveryBoard, true)); });
    EXPECT_TRUE(sameBytes(file("tmp/1.$$$"), crlfLines({"head a", "\x1b[36mhead b\x1b[m", kProg, "trailer",
                                                        "合計 1 個のファイルを発見しました。"})));
    EXPECT_EQ(connection.currentLine, "合計 1 個のファイルを発見しました。");
    EXPECT_TRUE(sameBytes(screen.substr(0, kHeading1.size() + 2), kHeading1 + "\n\n"));
}

TEST_F(NewFiles, HeadingIsNotConsumedOutsideAPartOrWhenTheFilterDiffers) {
    capture({kHeading1, "x"}, 1);
    EXPECT_FALSE(captureFileList(kEveryBoard, false));
    EXPECT_FALSE(captureFileList(2, true));
    // capture() renews connection but not scan, so the zero count below speaks for all three
    // refused calls. This heading has the marker but no number, a third ground for refusal beside
    // the flag and the board filter.
    capture({"SYSOP 検索中 ...", "x"}, 1);
    EXPECT_FALSE(captureFileList(kEveryBoard, true));
    EXPECT_EQ(scan.messageCount, 0);
    EXPECT_FALSE(exists("tmp/1.$$$"));
}

TEST_F(NewFiles, HelpIsShownWithoutTheListAgainAndOtherAnswersRedrawIt) {
    capture(kNews, 1);
    const std::string screen = screenOf("?\nX\n\n\n", [] { newFiles(); });
    const std::string help =
        "  \x1b[33mD\x1b[m    : ファイルのダウンロード\n  \x1b[33m?\x1b[m    : このヘルプを呼び出す\n"
        "  \x1b[33m0\x1b[m    : メインプロントに戻る\n\n";
    EXPECT_TRUE(containsInOrder(
        screen, {kBoardMenuWithD + "?\n\n" + help + "\n" + kBoardMenuWithD + "X\n", kHeading12}));
    // "X" redraws the list of the first board: shown twice before board 12.
    const size_t second = screen.find("head 1a", screen.find("head 1a") + 1);
    // This one has to end the test on failure, because second serves as a start position below:
    // npos + 1 wraps to 0, and the last search would then find the first list again.
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(second, screen.find(kHeading12));
    EXPECT_EQ(screen.find("head 1a", second + 1), std::string::npos);
}

TEST_F(NewFiles, WithoutDownloadsDIsNeitherOfferedNorTaken) {
    run.converter.down = false;
    capture(kNews, 1);
    const std::string screen = screenOf("?\nD\n\n\n", [] { newFiles(); });
    EXPECT_TRUE(
        containsInOrder(screen, {kBoardMenuWithoutD + "?\n\n  \x1b[33m?\x1b[m    : このヘルプを呼び出す\n"}));
    // Two searches are needed: the menu spells the word in half-width kana, the help in
    // full-width.
    EXPECT_TRUE(lacks(screen, "ﾀﾞｳﾝﾛｰﾄﾞ"));
    EXPECT_TRUE(lacks(screen, "ファイルのダウンロード"));
    EXPECT_TRUE(lacks(screen, kOperation));
    EXPECT_FALSE(exists("txt/AB.SIM"));
}

TEST_F(NewFiles, ZeroEndsTheWholeWalkAndTheFilesWrittenAreStillDeleted) {
    capture(kNews, 1);
    const std::string screen = screenOf("0\n", [] { newFiles(); });
    EXPECT_TRUE(scan.stop);
    EXPECT_TRUE(lacks(screen, kHeading12));
    EXPECT_TRUE(lacks(screen, "検索が終了しました。"));
    // One list was taken before the "0", so the count stays at 1 and board 12 is never reached.
    // The capture still returns to its start position, as after a full walk.
    EXPECT_EQ(scan.messageCount, 1);
    EXPECT_FALSE(exists("tmp/1.$$$"));
    EXPECT_EQ(connection.currentLine, "MAIN");
}

TEST_F(NewFiles, HeaderFlushClearsTheScreenBeforeEachList) {
    run.headerFlush = true;
    capture(kNews, 1);
    const std::string screen = screenOf("\n\n", [] { newFiles(); });
    EXPECT_TRUE(
        containsInOrder(screen, {kHeading1 + "\n\n\x1b[2Jhead 1a\n", kHeading12 + "\n\n\x1b[2Jhead 12a\n"}));
}

using FileLoop = FilesRun;

TEST_F(FileLoop, ShowsEntriesAndRecordsTheShownNameWithTheBoardInDecimal) {
    std::vector<std::string> lines = kNews;
    // A number with a leading zero tells the possible readings apart: the record must hold "12",
    // neither "012" as shown nor 10 as octal would give.
    lines[2] = "#012 SYSOP    ･････ 検索中 ...";
    capture(lines, 1);
    run.bodyCounter = 7;
    // D opens the loop; RET and "?" keep PROG, D records it, "0" passes GAME.
    const std::string screen = screenOf("D\n\n?\nD\n0\n\n", [] { newFiles(); });
    const std::string prog = entryScreen("PROG.LZH    ", "   120", "a tool");
    const std::string game = entryScreen("GAME.LZH    ", "  9999", "遊べます");
    const std::string help =
        "  \x1b[33mD\x1b[m    : ファイルのダウンロード\n  \x1b[33m?\x1b[m    : このヘルプを呼び出す\n"
        "  \x1b[33mQ\x1b[m    : ダウンロードを中止する\n\n";
    EXPECT_TRUE(containsInOrder(
        screen, {prog + kOperation + "\n\n" + prog + kOperation + "?\n\n" + help + prog + kOperation +
                 "D\n\n  \x1b[33m書き込みました。\x1b[m\n\n" + game + kOperation + "0\n\n" + kHeading12}));
    // Three screens of PROG and one of GAME: the trailer lines never show as entries.
    size_t rules = 0;
    for (size_t at = screen.find(kRule); at != std::string::npos; at = screen.find(kRule, at + 1)) {
        ++rules;
    }
    // An entry screen has a rule above and one below its fields: three screens of PROG and one of
    // GAME make 4 * 2 = 8. A trailer line taken for an entry would add two.
    EXPECT_EQ(rules, 8U);
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("", "12", "", "DOWN", "PROG.LZH    ")));
    EXPECT_EQ(run.bodyCounter, 7);
}

TEST_F(FileLoop, QLeavesTheLoopAndTheWalkGoesOnToTheNextBoard) {
    capture(kNews, 1);
    const std::string screen = screenOf("D\nQ\n\n", [] { newFiles(); });
    EXPECT_TRUE(containsInOrder(screen, {kOperation + "Q\n\n" + kHeading12}));
    // The list above the menu shows GAME.LZH too, without colour. The sequence in front of the
    // name is what marks the entry screen, so it has to be part of the search.
    EXPECT_TRUE(lacks(screen, "\x1b[36mGAME.LZH"));
    EXPECT_FALSE(exists("txt/AB.SIM"));
}

// Two lines at the top and two at the bottom of a list are never entries, so a list of n lines has
// n - 4: four lines give none and D leads to no Operation prompt, five give one. The first call
// answers D once, the second needs another D for its entry.
TEST_F(FileLoop, FourLineListShowsNoEntryAndFiveLinesShowOne) {
    put("tmp/4.$$$", crlfLines({"h1", "h2", "t1", "t2"}));
    EXPECT_TRUE(
        lacks(screenOf("D\n", [] { showDownloadScreen(1, run.tmpDirectory + "4.$$$"); }), kOperation));
    put("tmp/5.$$$", crlfLines({"h1", "h2", kGame, "t1", "t2"}));
    const std::string screen = screenOf("D\nD\n", [] { showDownloadScreen(3, run.tmpDirectory + "5.$$$"); });
    EXPECT_TRUE(sameBytes(screen.substr(screen.find(kRule)),
                          entryScreen("GAME.LZH    ", "  9999", "遊べます") + kOperation +
                              "D\n\n  \x1b[33m書き込みました。\x1b[m\n\n"));
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("", "3", "", "DOWN", "GAME.LZH    ")));
}

// The "A" in the sixth byte selects the narrow layout, but the line ends at byte 11: the name is
// the four bytes from byte 8, and the fields at 21 and 32 come out empty. An empty line between
// head and trailer counts as an entry as well, with an empty name.
TEST_F(FileLoop, EntriesShorterThanTheirFieldsAreShownAsFarAsTheyGo) {
    put("tmp/1.$$$", crlfLines({"h1", "h2", "  1  A PROG", "", "t1", "t2"}));
    const std::string screen =
        screenOf("D\nD\nD\n", [] { showDownloadScreen(1, run.tmpDirectory + "1.$$$"); });
    EXPECT_TRUE(containsInOrder(screen, {entryScreen("PROG", "", ""), entryScreen("", "", "")}));
    EXPECT_TRUE(
        sameBytes(file("txt/AB.SIM"), record("", "1", "", "DOWN", "PROG") + record("", "1", "", "DOWN", "")));
}

// A name that leads elsewhere than a file of its own (a directory, "..", a
// control byte) is shown but not recorded: D names it in red and the next
// entry follows, which D still records.
TEST_F(FileLoop, NameThatIsNotPlainIsShownButCannotBeRequested) {
    using namespace std::string_literals;
    struct Case {
        // It must be exactly 12 bytes, or the fields after it move. The s suffix keeps the bytes
        // behind \0, which a plain literal would lose, and the literal is split after \x9b so that
        // the "1" is not read as another hex digit.
        std::string name;   // the 12-byte field
        std::string named;  // as the refusal names it
    } const cases[] = {
        {"../../.bash\x1b", "../../.bash"},
        {"..\\AUTOEXEC ", "..\\AUTOEXEC"},
        {"/etc/passwd ", "/etc/passwd"},
        {"A\0\b.TXT     "s, "A.TXT"},
        {"A\x9b"
         "1.TXT     ",
         "A1.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // Requests are added to the end of this file, so the record of the previous case would
        // otherwise still be there and the comparison below would fail from the second case on.
        eraseIfExists(dir + "/txt/AB.SIM");
        put("tmp/1.$$$", crlfLines({"h1", "h2", narrowEntry(c.name, "    12", "x"), kProg, "t1", "t2"}));
        const std::string screen =
            screenOf("D\nD\nD\n", [] { showDownloadScreen(4, run.tmpDirectory + "1.$$$"); });
        EXPECT_TRUE(containsInOrder(screen, {kOperation + "D\n\n  \x1b[31mファイル名「" + c.named +
                                             "」にはディレクトリや制御文字が含まれるため、ダウンロードでき"
                                             "ません。\x1b[m\n\n" +
                                             entryScreen("PROG.LZH    ", "   120", "a tool") + kOperation +
                                             "D\n\n  \x1b[33m書き込みました。\x1b[m\n\n"}));
        EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("", "4", "", "DOWN", "PROG.LZH    ")));
    }
}

TEST_F(FileLoop, MissingListFileEndsTheScreenSilently) {
    EXPECT_TRUE(sameBytes(screenOf("", [] { showDownloadScreen(1, run.tmpDirectory + "9.$$$"); }), ""));
}

}  // namespace
