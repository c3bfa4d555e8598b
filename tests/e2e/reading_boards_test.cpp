// The board commands: BL, B by number or name with its board menu, N on a
// board with and without messages, BN with the host's search lines, and the
// capture back at the start position after each.
#include "tests/e2e/reading_fixture.h"

namespace {

using namespace reading_test;

const std::string kBoardQuestion =
    "\x1b[36mボード番号またはボード名は？\x1b[m (\x1b[33m?:ﾘｽﾄ [RET]:中止\x1b[m) >";
// Numbers are padded to three digits and names to ten columns, so "CHAT" carries six blanks. Board
// 7 has its row although its search found no message, and the empty line at the end belongs to the
// list.
const std::string kBoardList = "#001 INFO      \n#005 CHAT      \n#007 GAMES     \n\n";
const std::string kThird = titleLine(Mode::plain, kThirdTitle);

// The keys have to end the session themselves, hence the closing O and Y in the callers. The
// checks are non-fatal, so a caller still gets the result after a failure and makes its own
// comparisons.
RunResult runVisit(const std::string& keys, const SessionOptions& options = {}) {
    RunResult result = runScenario(readingScenario(visit(Mode::plain), keys, options));
    expectOrderlyEnd(result);
    EXPECT_TRUE(result.listDirectory("tmp").empty());
    return result;
}

TEST(BoardList, ListsTheBoardsOfTheUnreadSearch) {
    RunResult result = runVisit("BL\nO\nY\n");
    EXPECT_TRUE(containsInOrder(result.output, {typed(kMainPrompt, "BL") + kBoardList + kMainPrompt}));
}

// The capture holds no search lines, so there is nothing to list or choose from: even 5, which
// opens a board in the visit capture, is refused.
TEST(BoardList, IsAnEmptyLineWithoutAnUnreadSearch) {
    Capture log;
    log.add(capture::login(Mode::plain, "AB00123")).line(capture::mainStop(Mode::plain)).line("end");
    RunResult result = runScenario(readingScenario(log, "BL\nB\n5\nO\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(
        containsInOrder(result.output, {typed(kMainPrompt, "BL") + "\n" + kMainPrompt,
                                        typed(kBoardQuestion, "5") + kBadBoard + "\n" + kMainPrompt}));
}

class BoardChoice : public ::testing::TestWithParam<const char*> {};

// N starts the reader on board 5. The one empty line answers the prompt after its single message
// and leads back to the board menu, which 0 leaves.
TEST_P(BoardChoice, OpensTheBoardMenuAndReadsOnlyThatBoard) {
    std::string choice = GetParam();
    RunResult result = runVisit("B\n" + choice + "\nN\n\n0\nO\nY\n");
    EXPECT_TRUE(
        containsInOrder(result.output, {typed(kBoardQuestion, choice) + boardMenuPrompt("005", "E,R,N,?,0"),
                                        "目的 [ボード]", kThird, boardMenuPrompt("005", "E,R,N,?,0")}));
    EXPECT_TRUE(lacks(result.output, kFirstTitle));
    // The board menu shows no search lines of the host.
    EXPECT_TRUE(lacks(result.output, "検索中"));
}

// The case names, in the order of the values.
std::string boardChoiceName(const ::testing::TestParamInfo<const char*>& info) {
    // Looked up by position, so a new value in the instantiation needs its name at the same index
    // here. The values cannot be the names themselves: GoogleTest takes only letters, digits and
    // underscores, which rules out "#5".
    const char* const names[] = {"Number", "HashNumber", "ZeroPadded", "Name", "NameInMixedCase"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(NumbersAndNames, BoardChoice, ::testing::Values("5", "#5", "005", "chat", "ChAt"),
                         boardChoiceName);

// Plain tests under the fixture's name run as BoardChoice.*, the parameterized ones as
// NumbersAndNames/BoardChoice.*, so a filter has to cover both.
TEST(BoardChoice, RefusesWhatTheListDoesNotHold) {
    RunResult result = runVisit("B\n9\nB\n0\nB\nNEWS\nB\n\nO\nY\n");
    // A refusal ends the command instead of asking again, which is why B is typed anew before each
    // answer. An empty answer gets the cancel line, not the refusal.
    EXPECT_TRUE(containsInOrder(
        result.output, {typed(kBoardQuestion, "9") + kBadBoard + "\n" + kMainPrompt,
                        typed(kBoardQuestion, "0") + kBadBoard + "\n" + kMainPrompt,
                        typed(kBoardQuestion, "NEWS") + kBadBoard + "\n" + kMainPrompt,
                        typed(kBoardQuestion, "") + "\x1b[31m中止します。\x1b[m\n\n" + kMainPrompt}));
}

TEST(BoardChoice, QuestionMarkListsTheBoardsAndAsksAgain) {
    RunResult result = runVisit("B\n?\n7\n0\nO\nY\n");
    EXPECT_TRUE(containsInOrder(result.output, {typed(kBoardQuestion, "?") + kBoardList + kBoardQuestion,
                                                boardMenuPrompt("007", "E,R,N,?,0")}));
}

// Without a message there is no reader prompt, so the 0 typed after N goes straight to the board
// menu, with no empty line between them.
TEST(BoardMenu, NOnABoardWithoutMessagesSaysSo) {
    RunResult result = runVisit("B\n7\nN\n0\nO\nY\n");
    EXPECT_TRUE(containsInOrder(result.output, {typed(boardMenuPrompt("007", "E,R,N,?,0"), "N") +
                                                kNoNewMessage + "\n" + boardMenuPrompt("007", "E,R,N,?,0")}));
}

TEST(BoardMenu, HelpWithEnterAndResponse) {
    RunResult result = runVisit("B\n5\n?\nx\n\n0\nO\nY\n");
    EXPECT_TRUE(containsInOrder(
        result.output,
        {typed(boardMenuPrompt("005", "E,R,N,?,0"), "?") +
         "  \x1b[33mE \x1b[m: このボードへ書く\n"
         "  \x1b[33mR \x1b[m: レスポンスを書く\n"
         "  \x1b[33mN \x1b[m: このボードの未読を読む\n"
         "  \x1b[33m? \x1b[m: このヘルプを呼び出す\n"
         "  \x1b[33m0 \x1b[m: メインプロントに戻る\n\n" +
         // Any other answer shows the prompt again.
         typed(boardMenuPrompt("005", "E,R,N,?,0"), "x") + typed(boardMenuPrompt("005", "E,R,N,?,0"), "") +
         typed(boardMenuPrompt("005", "E,R,N,?,0"), "0") + kMainPrompt}));
}

// With ENTER and RES missing from the kinds, E and R vanish from the prompt and the help, and
// typing them only brings the prompt back, as x does in the test above.
TEST(BoardMenu, WithoutEnterAndResponseOffersOnlyReading) {
    SessionOptions options;
    options.kinds = "MAIL GATHER LAST UP DOWN PROF\r\n";
    RunResult result = runVisit("B\n5\n?\nE\nR\n0\nO\nY\n", options);
    const std::string prompt = boardMenuPrompt("005", "N,?,0");
    EXPECT_TRUE(containsInOrder(
        result.output, {typed(prompt, "?") +
                        "  \x1b[33mN \x1b[m: このボードの未読を読む\n"
                        "  \x1b[33m? \x1b[m: このヘルプを呼び出す\n"
                        "  \x1b[33m0 \x1b[m: メインプロントに戻る\n\n" +
                        typed(prompt, "E") + typed(prompt, "R") + typed(prompt, "0") + kMainPrompt}));
}

TEST(BoardMenu, ReadingTwiceShowsTheSameMessages) {
    RunResult result = runVisit("B\n1\nN\n\n\nN\n\n\n0\nO\nY\n");
    EXPECT_EQ(occurrences(result.output, titleLine(Mode::plain, kFirstTitle)), 2);
    EXPECT_EQ(occurrences(result.output, titleLine(Mode::plain, kSecondTitle)), 2);
}

// BN passes three messages and takes one empty line for each, so the fourth line typed after it is
// the second BN.
TEST(UnreadSearch, SecondSearchShowsTheSame) {
    RunResult result = runVisit("BN\n\n\n\nBN\n\n\n\nO\nY\n");
    for (const std::string& title : {kFirstTitle, kSecondTitle, kThirdTitle}) {
        EXPECT_EQ(occurrences(result.output, titleLine(Mode::plain, title)), 2) << toUtf8(title);
    }
    EXPECT_EQ(occurrences(result.output, "検索が終了しました。"), 2);
}

TEST(UnreadSearch, MessageHeadingRightAfterAMailIsRead) {
    // A mail, which BN does not read, ended by the heading of a board message.
    Capture log;
    log.add(capture::login(Mode::plain, "AB00123")).line(capture::mainStop(Mode::plain));
    log.add(capture::mail(Mode::plain, {"AB00005", kMailTitle, {"メールの本文"}}));
    // No next prompt stands before this heading and no search line names board 2, so BN has to
    // recognise the message without either.
    log.add(capture::boardMessage(Mode::plain, {2, 1, "AB00009", "直後の一通", {"本文"}}));
    log.line(capture::nextPrompt(Mode::plain)).line("end");
    RunResult result = runScenario(readingScenario(log, "BN\n\nO\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {titleLine(Mode::plain, "直後の一通"), kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, kMailTitle));
}

}  // namespace
