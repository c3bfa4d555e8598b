// The file board commands over whole runs: FL, FN with its download screen,
// F with the board search and its board menu, and N for one board.
#include <string>
#include <vector>

#include "tests/e2e/files_session_fixture.h"

using namespace session_test;

namespace {

// Builds one file line in fixed columns: 7 bytes of lead, the name at offset 7, the blocks at 20,
// the comment at 31. Nothing is padded here, so the caller must pass exactly 12 and 6 bytes, as
// with "PROG.LZH" plus four spaces, or the later columns shift.
std::string narrowEntry(const std::string& name12, const std::string& blocks6, const std::string& comment) {
    return "  1  A " + name12 + " " + blocks6 + "     " + comment;
}

// The four spaces that fill the name are part of the expected results too: the DOWN record holds
// the name with its padding.
const std::string kProg = narrowEntry("PROG.LZH    ", "   120", "a tool");
const std::string kHeading1 = "#001 SYSOP    ･････ 検索中 ...";
// The number is wrapped in colour codes, so tests that type 12 or list the boards also check that
// the codes do not hide the number or shift the cut of the name.
const std::string kHeading12 = "\x1b[32m#012\x1b[m GAMES    ･･ 検索中 ...";

// A FILE NEWS part with two boards, the second in colour, and a FILE SEARCH
// part whose board has nothing.
const std::vector<std::string> kFileParts = {
    "FILE NEWS : 新規ファイル",
    kHeading1,
    "ruler",
    "head a",
    "head b",
    kProg,
    "trailer",
    "合計 1 個の新しいファイルがあります。",
    kHeading12,
    "ruler",
    "head a",
    "head b",
    narrowEntry("GAME.LZH    ", "    50", "遊べます"),
    "trailer",
    "\x1b[36m合計 \x1b[32m1 個の新しいファイルがあります。",
    "検索が終了しました。",
    "\x1b[36mFILE SEARCH\x1b[m : ファイル検索",
    "#003 TOOLS    ･････ 新しい ﾌｧｲﾙ はありません",
    "検索が終了しました。",
};

// The prompt after a board's listing, where D opens the download screen. The tests also use its
// absence as proof that no board was walked.
const std::string kBoardMenuWithD =
    "\x1b[36m[RET]\x1b[m:\x1b[32m次ボード \x1b[36mD\x1b[m:\x1b[32mﾀﾞｳﾝﾛｰﾄﾞ \x1b[36m?\x1b[m:\x1b[32mﾍﾙﾌﾟ "
    "\x1b[36m0\x1b[m:\x1b[32m中止\x1b[m >";
// The prompt of the download screen, asked at each file; counting it tells how many files were
// offered.
const std::string kOperation = "\x1b[36mOperation\x1b[m (\x1b[33mD,?,0,Q\x1b[m) >";
const std::string kBoardQuestion =
    "\x1b[36mボード番号またはボード名は？\x1b[m (\x1b[33m?:ﾘｽﾄ [RET]:中止\x1b[m) >";
const std::string kWrongBoard = "\x1b[31mボードの指定が違います。\x1b[m\n\n";
// The program's own message for a board without a file list, worded and spaced differently from
// the host's line in kFileParts, so the two cannot be confused in a match.
const std::string kNoFilesHere = "\x1b[33m新しい ﾌｧｲﾙはありません\x1b[m\n\n";

// The prompt of the loop that F enters once a board is found. The digits are the board text as
// displayed, "001" or "1  ", not a number to be formatted; U appears only when uploads are
// allowed.
std::string boardLoopPrompt(const std::string& digits, bool upload) {
    return "\x1b[36mﾌｧｲﾙ\x1b[m[\x1b[33m#" + digits + "\x1b[m] (\x1b[33m" + (upload ? "U," : "") +
           "N,?,0\x1b[m) >";
}

TEST(FileBoardCommands, FlListsTheBoardsOfEveryPartEachTime) {
    RunResult result = runScenario(sessionScenario({captureLog(kFileParts)}, "FL\nFL\nO\nY\n"));
    expectOrderlyEnd(result);
    // Each line is the heading cut after 14 visible bytes: "#001 SYSOP" and four spaces, without
    // the dots and the status. Colour codes are kept but not counted. Board 3 comes from the FILE
    // SEARCH part, the others from FILE NEWS.
    const std::string list = "#001 SYSOP    \n\x1b[32m#012\x1b[m GAMES    \n#003 TOOLS    \n\n";
    EXPECT_TRUE(containsInOrder(
        result.output, {kMainPrompt + "FL\n\n" + list + kMainPrompt + "FL\n\n" + list + kMainPrompt}));
}

TEST(FileBoardCommands, FlWithoutAFileNewsPartPrintsOnlyAnEmptyLine) {
    // The line looks like a board heading but stands under no FILE NEWS line, so it must not be
    // listed.
    RunResult result = runScenario(sessionScenario({captureLog({"#001 SYSOP 検索中 ..."})}, "FL\nO\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {kMainPrompt + "FL\n\n\n" + kMainPrompt + "O"}));
}

TEST(FileBoardCommands, FnDownloadsAFileAndAWalkAfterItSeesTheSameCapture) {
    // The first D opens the download screen of board 1, the second takes its only file, and the
    // Return passes board 12. The second FN needs a Return for each of the two boards with files;
    // board 3 has none and asks nothing. G then stores "x", ended by the empty line.
    RunResult result =
        runScenario(sessionScenario({captureLog(kFileParts)}, "FN\nD\nD\n\nFN\n\n\nG\nx\n\nO\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output, {kMainPrompt + "FN\n\n" + kHeading1 + "\n\nhead a\nhead b\n" + kProg, kOperation + "D",
                        "  \x1b[33m書き込みました。\x1b[m\n\n" + kHeading12,
                        "#003 TOOLS    ･････ 新しい ﾌｧｲﾙ はありません\n\n検索が終了しました。\n\n" +
                            kMainPrompt + "FN\n\n" + kHeading1,
                        kHeading12}));
    // Board 1 has one file and only the first walk opens the download screen, so a second prompt
    // would mean that a file was offered twice or that a Return opened the screen.
    EXPECT_EQ(occurrences(result.output, kOperation), 1);
    // The download does not use a body number: the G text goes to _0.
    EXPECT_TRUE(
        sameBytes(result.file("txt/AB.SIM"), requestRecord("", "1", "", "DOWN", "PROG.LZH    ") +
                                                 requestRecord("", "", "", "GATHER", "txt/AB_0.TXT")));
    // No work file of the walks may be left after the run.
    EXPECT_TRUE(result.listDirectory("tmp").empty());
}

// A listed name that climbs out of the download directory and ends in an
// ESC is shown, but D at it records nothing and names it in red; the next
// file is still taken.
TEST(FileBoardCommands, FnRefusesAListedNameThatIsNotPlain) {
    std::vector<std::string> parts = kFileParts;
    // Index 5 is the place of kProg, after the part line, the heading, the ruler and two head
    // lines, so the bad name is offered first. It is 11 characters and the ESC, exactly the 12
    // bytes of the column. The total line still says 1, yet both files must be offered.
    parts.insert(parts.begin() + 5, narrowEntry("../../.bash\x1b", "     1", "evil"));
    RunResult result = runScenario(sessionScenario({captureLog(parts)}, "FN\nD\nD\nD\n\n\nO\nY\n"));
    expectOrderlyEnd(result);
    // The refusal prints the name without its ESC, and the next prompt belongs to PROG.LZH: a
    // refused file does not end the download screen.
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"\x1b[36m../../.bash",
         kOperation + "D\n\n  \x1b[31mファイル名「../../.bash」にはディレクトリや制御文字"
                      "が含まれるため、ダウンロードできません。\x1b[m\n\n",
         "\x1b[36mPROG.LZH    \x1b[m", kOperation + "D\n\n  \x1b[33m書き込みました。\x1b[m\n\n"}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), requestRecord("", "1", "", "DOWN", "PROG.LZH    ")));
}

TEST(FileBoardCommands, ZeroAtTheBoardMenuEndsTheWalk) {
    RunResult result = runScenario(sessionScenario({captureLog(kFileParts)}, "FN\n0\nO\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {kBoardMenuWithD + "0\n\n" + kMainPrompt}));
    // The heading followed by an empty line is how a walked board begins, so this shows that board
    // 12 was never reached.
    EXPECT_TRUE(lacks(result.output, kHeading12 + "\n\n"));
    EXPECT_TRUE(result.listDirectory("tmp").empty());
}

TEST(FileBoardCommands, NumberAndNameForms_FindTheSameBoard) {
    std::string keys;
    // Leading zeros and the # are optional, and a name matches whatever its case: "sysop" finds
    // SYSOP. The 0 after each form leaves the board loop, so the next F starts from the main
    // prompt.
    for (const char* typed : {"1", "01", "001", "#1", "#001", "sysop"}) {
        keys += std::string("F\n") + typed + "\n0\n";
    }
    RunResult result = runScenario(sessionScenario({captureLog(kFileParts)}, keys + "O\nY\n"));
    expectOrderlyEnd(result);
    // The prompt shows #001 whichever form was typed, once for each of the six.
    EXPECT_EQ(occurrences(result.output, boardLoopPrompt("001", true) + "0\n\n" + kMainPrompt), 6);
}

TEST(FileBoardCommands, NameAtByteSixteenIsFoundAndUnknownBoardsAreRefused) {
    // The half-width kana take one byte each in Shift-JIS: 5 for the word, a space, 4 for #020 and
    // 5 spaces put the name at offset 15, against offset 5 in the other headings.
    std::vector<std::string> parts = {"FILE NEWS :", "ﾎﾞｰﾄﾞ #020     Games    ･･ 検索中 ...", "ruler",
                                      "合計 0 個の新しいファイルがあります。", "検索が終了しました。"};
    RunResult result =
        runScenario(sessionScenario({captureLog(parts)}, "F\ngames\n0\nF\n2\nF\nnothing\nF\n\nO\nY\n"));
    expectOrderlyEnd(result);
    // "2" must not match 020, as numbers are compared whole. An empty answer cancels with its own
    // message instead of the wrong-board one.
    EXPECT_TRUE(containsInOrder(result.output,
                                {kBoardQuestion + "games\n\n" + boardLoopPrompt("020", true) + "0\n",
                                 kBoardQuestion + "2\n\n" + kWrongBoard + kMainPrompt,
                                 kBoardQuestion + "nothing\n\n" + kWrongBoard + kMainPrompt,
                                 kBoardQuestion + "\n\n\x1b[31m中止します。\x1b[m\n\n" + kMainPrompt}));
}

TEST(FileBoardCommands, BoardMenuHelpListAndNForOneBoard) {
    // The ? at the board question lists the boards and asks again, so 12 answers the same
    // question. N walks board 12 alone: both Return and 0 at its menu lead back to the board loop,
    // and only a 0 there leads to the main prompt. X is no command and just brings the prompt
    // again.
    RunResult result = runScenario(
        sessionScenario({captureLog(kFileParts)}, "F\n?\n12\n?\nN\n\nX\nN\n0\n0\nF\n3\nN\n0\nO\nY\n"));
    expectOrderlyEnd(result);
    const std::string help =
        "  \x1b[33mU \x1b[m: ファイルをアップする\n  \x1b[33mN \x1b[m: このボードの新規ファイルを検索\n"
        "  \x1b[33m? \x1b[m: このヘルプを呼び出す\n  \x1b[33m0 \x1b[m: メインプロントに戻る\n\n";
    EXPECT_TRUE(containsInOrder(
        result.output, {kBoardQuestion + "?\n\n#001 SYSOP    \n",
                        kBoardQuestion + "12\n\n" + boardLoopPrompt("012", true) + "?\n\n" + help +
                            boardLoopPrompt("012", true) + "N\n\n" + kHeading12 + "\n\nhead a\n",
                        kBoardMenuWithD + "\n\n" + boardLoopPrompt("012", true) + "X\n\n" +
                            boardLoopPrompt("012", true) + "N\n\n" + kHeading12,
                        kBoardMenuWithD + "0\n\n" + boardLoopPrompt("012", true) + "0\n\n" + kMainPrompt,
                        // Board 3 has no list of its own; the host's own lines stay unshown.
                        boardLoopPrompt("003", true) + "N\n\n" + kNoFilesHere + boardLoopPrompt("003", true) +
                            "0\n\n" + kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, "#003 TOOLS    ･････ 新しい"));
    // Board 1 precedes board 12 in the capture, so its full heading would show if N walked more
    // than the chosen board.
    EXPECT_TRUE(lacks(result.output, kHeading1 + "\n"));
    EXPECT_TRUE(result.listDirectory("tmp").empty());
}

TEST(FileBoardCommands, UploadIsOfferedOnlyWhenAllowed) {
    SessionOptions options;
    // UP is missing from the kinds, which takes U out of both the prompt and the help; typing it
    // anyway only repeats the prompt.
    options.kinds = "MAIL ENTER RES GATHER LAST DOWN PROF\r\n";
    RunResult result =
        runScenario(sessionScenario({captureLog(kFileParts)}, "F\n1\n?\nU\n0\nO\nY\n", options));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output,
                                {boardLoopPrompt("001", false) + "?\n\n  \x1b[33mN \x1b[m:",
                                 boardLoopPrompt("001", false) + "U\n\n" + boardLoopPrompt("001", false)}));
    EXPECT_TRUE(lacks(result.output, "ファイルをアップする"));
}

// The board is shown as #012 but recorded as 12.
TEST(FileBoardCommands, UploadGetsTheBoardNumberWithoutLeadingZeros) {
    Scenario scenario =
        sessionScenario({captureLog(kFileParts)}, "F\n12\nU\nGAME.LZH\nコメント\nN\n\n0\nO\nY\n");
    // The directory text is given with its slash, and the typed GAME.LZH is recorded behind it as
    // up/GAME.LZH.
    scenario.files["QLM.DEF"] += crlfLines({"#DIRECTORY", "ｱｯﾌﾟﾃﾞｨﾚｸﾄﾘ→up/", "#END"});
    scenario.files["up/GAME.LZH"] = "data";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(
        sameBytes(result.file("txt/AB.SIM"), requestRecord("コメント", "12", "", "UP", "up/GAME.LZH")));
}

// A board found by name whose number text is not three digits: the prompt
// and the record use the board text, as the message-board menu does.
TEST(FileBoardCommands, BoardFoundByNameKeepsItsBoardText) {
    // The number field is the three bytes after the #, here "1" and two spaces, and the name
    // follows at offset 5 as usual. Both spaces must survive into the prompt and the BOARD line.
    const std::vector<std::string> parts = {"FILE NEWS :", "#1   TOOLS    ･･ 検索中 ...", "ruler",
                                            "合計 0 個の新しいファイルがあります。", "検索が終了しました。"};
    Scenario scenario =
        sessionScenario({captureLog(parts)}, "F\ntools\nU\nGAME.LZH\nコメント\nN\n\n0\nO\nY\n");
    scenario.files["QLM.DEF"] += crlfLines({"#DIRECTORY", "ｱｯﾌﾟﾃﾞｨﾚｸﾄﾘ→up/", "#END"});
    scenario.files["up/GAME.LZH"] = "data";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(
        containsInOrder(result.output, {kBoardQuestion + "tools\n\n" + boardLoopPrompt("1  ", true)}));
    EXPECT_TRUE(
        sameBytes(result.file("txt/AB.SIM"), requestRecord("コメント", "1  ", "", "UP", "up/GAME.LZH")));
}

// No key is supplied for a board menu: if the walk stopped at this heading, the menu would take
// the O meant for the main prompt.
TEST(FileBoardCommands, HeadingWithoutANumberIsPassedOverByTheWalk) {
    RunResult result = runScenario(
        sessionScenario({captureLog({"FILE NEWS :", "NONUMBER 検索中 ...", "ruler", "x",
                                     "合計 0 個の新しいファイルがあります。", "検索が終了しました。"})},
                        "FN\nO\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(lacks(result.output, kBoardMenuWithD));
    EXPECT_TRUE(containsInOrder(result.output, {"FN\n\n\n検索が終了しました。\n\n" + kMainPrompt}));
}

}  // namespace
