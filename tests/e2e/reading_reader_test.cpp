// The reader as the user drives it through BN and B: the reading order, the
// moves back and forth, re-reading, help, skipping and stopping, a header
// that cannot be read, header flush, and the replies the converter refuses.
#include "tests/e2e/reading_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace reading_test;

// The notices that "-" and "+" print. Neither reply moves by itself: the notice is followed by the
// prompt again, and the next empty line steps in the direction just set.
const std::string kBackward = "  \x1b[33m● さかのぼって読みます ●\x1b[m\n\n";
const std::string kForward = "  \x1b[33m● 日付順に読みます ●\x1b[m\n\n";
const std::string kPrompt = kReaderPromptEveryBoard;
// The end of the reader prompt on one board, where "0" stops.
const std::string kBoardPromptEnd = "\x1b[36m0\x1b[m:\x1b[32m中止\x1b[m >";
// Title lines as the plain capture gives them, for the tests that leave the mode at its default.
// The test that runs in both modes builds its own with titleLine(mode, ...).
const std::string kFirst = titleLine(Mode::plain, kFirstTitle);
const std::string kSecond = titleLine(Mode::plain, kSecondTitle);
const std::string kThird = titleLine(Mode::plain, kThirdTitle);

// Runs one session over the fixture's visit and makes the checks its callers share, so that a test
// adds just what is special to it. The keys must carry the session through "O" and "Y", the
// logout, because an orderly end is expected here.
RunResult runVisit(const std::string& keys, Mode mode = Mode::plain, const SessionOptions& options = {}) {
    RunResult result = runScenario(readingScenario(visit(mode), keys, options));
    expectOrderlyEnd(result);
    // No message file (nor temporary file) outlives its command.
    EXPECT_TRUE(result.listDirectory("tmp").empty());
    return result;
}

class ReaderOrder : public ::testing::TestWithParam<Mode> {};

TEST_P(ReaderOrder, ReturnGoesThroughTheMessagesInCaptureOrder) {
    Mode mode = GetParam();
    // The three empty lines after "BN" each leave one message: from 1 to 2, from 2 to 3, and from
    // 3 past board 7, which has nothing unread, to the end of the search.
    RunResult result = runVisit("BN\n\n\n\nO\nY\n", mode);
    EXPECT_TRUE(containsInOrder(
        result.output, {">BN\n\n" + capture::searchedBoard(mode, {1, "INFO", true})[0] +
                            "\n\n  未読のメッセージがあります。\n\n",
                        titleLine(mode, kFirstTitle), "本文一の一行目\n本文一の二行目\n" + typed(kPrompt, ""),
                        titleLine(mode, kSecondTitle), "本文二\n" + typed(kPrompt, ""),
                        capture::searchedBoard(mode, {5, "CHAT", true})[0], titleLine(mode, kThirdTitle),
                        // The host's page prompt and the line after it are never shown.
                        "雑談の本文\n雑談の続き\n" + typed(kPrompt, ""),
                        capture::searchedBoard(mode, {7, "GAMES", false})[0] + "\n",
                        "\n検索が終了しました。\n\n" + kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, "---More---"));
    // BN reads no mail.
    EXPECT_TRUE(lacks(result.output, kMailTitle));
}

INSTANTIATE_TEST_SUITE_P(BothModes, ReaderOrder, ::testing::Values(Mode::plain, Mode::colour), modeName);

TEST(Reader, BackwardPastTheFirstMessageEndsTheScan) {
    // The first empty line goes on to message 2, "-" turns round, the next goes back to 1, and the
    // last finds nothing before it. That ends the whole search, so "O" is already read by the main
    // prompt.
    RunResult result = runVisit("BN\n\n-\n\n\nO\nY\n");
    EXPECT_TRUE(
        containsInOrder(result.output, {kFirst, kSecond, typed(kPrompt, "-") + kBackward + kPrompt, kFirst,
                                        typed(kPrompt, "") + kNoEarlierMessage + "\n" + kMainPrompt}));
    // The rest of the capture is passed over.
    EXPECT_TRUE(lacks(result.output, kThirdTitle));
    // The closing line belongs to a search that ran to its end, and this one was left before
    // message 3.
    EXPECT_TRUE(lacks(result.output, "検索が終了しました。"));
}

TEST(Reader, PlusAndMinusDoNotMove) {
    // The three direction replies are all given at message 1. The last one is "+", so the empty
    // lines that follow go on to 2, to 3 and to the end.
    RunResult result = runVisit("BN\n+\n-\n+\n\n\n\nO\nY\n");
    EXPECT_TRUE(
        containsInOrder(result.output, {kFirst,
                                        typed(kPrompt, "+") + kForward + typed(kPrompt, "-") + kBackward +
                                            typed(kPrompt, "+") + kForward + typed(kPrompt, ""),
                                        kSecond, kThird}));
    // A second title would mean that a direction reply had shown the message again.
    EXPECT_EQ(occurrences(result.output, kFirst), 1);
}

TEST(Reader, BackwardThenForwardAgainGoesOnWithTheScan) {
    RunResult result = runVisit("BN\n\n-\n\n+\n\n\n\nO\nY\n");
    // 2, back to 1, forward to 2 again, then the scan goes on to 3.
    EXPECT_TRUE(containsInOrder(result.output, {kSecond, kFirst, kForward, kSecond, kThird, kMainPrompt}));
    // Message 2 is shown once by the scan and once on the way forward from 1. A third title would
    // mean that the scan had repeated it instead of going on to 3.
    EXPECT_EQ(occurrences(result.output, kSecond), 2);
}

TEST(Reader, RereadsWithoutClearingTheScreen) {
    SessionOptions options;
    // Turns header flush on. Without this line the screen is not cleared at all and the count
    // below would be 0.
    options.installLines = {"ﾍｯﾀﾞﾌﾗｯｼｭ→ON"};
    RunResult result = runVisit("BN\nL\n\n\n\nO\nY\n", Mode::plain, options);
    EXPECT_TRUE(containsInOrder(
        result.output, {"\x1b[2JRead subjects: 001\n", kFirst, typed(kPrompt, "L") + "Read subjects: 001\n",
                        kFirst, "\x1b[2JRead subjects: 001\n", kSecond, "\x1b[2J目的 [ボード]", kThird}));
    // One clearing for each of the three messages when it is first reached. The "L" after message
    // 1 prints the header again without one; if it cleared too, there would be 4.
    EXPECT_EQ(occurrences(result.output, "\x1b[2J"), 3);
}

TEST(Reader, HeaderFlushIsOffByDefault) {
    RunResult result = runVisit("BN\n\n\n\nO\nY\n");
    EXPECT_TRUE(lacks(result.output, "\x1b[2J"));
}

TEST(Reader, HelpInTheSearchOverAllBoards) {
    // Help uses up no message: it ends in the same prompt, and the three empty lines after it are
    // still needed to pass messages 1, 2 and 3.
    RunResult result = runVisit("BN\n?\n\n\n\nO\nY\n");
    EXPECT_TRUE(containsInOrder(result.output, {typed(kPrompt, "?") +
                                                "  \x1b[33m[RET]\x1b[m: 次のメッセージに移る\n"
                                                "  \x1b[33mR\x1b[m    : 今のメッセージに返信する\n"
                                                "  \x1b[33mW\x1b[m    : ボード移動して、返信する\n"
                                                "  \x1b[33mM\x1b[m    : 文章の筆者へ直接返信する\n"
                                                "  \x1b[33mL\x1b[m    : 今のメッセージを再度読む\n"
                                                "  \x1b[33m?\x1b[m    : このヘルプを呼び出す\n"
                                                "  \x1b[33m0\x1b[m    : 今のボードを読み飛ばす\n"
                                                "  \x1b[33mQ\x1b[m    : メインプロントに戻る\n"
                                                "\n" +
                                                kPrompt}));
    EXPECT_EQ(occurrences(result.output, kFirst), 1);
}

TEST(Reader, HelpAndPromptOnOneBoard) {
    // "B", "1" and "N" read the new messages of board 1 alone. After the help, two empty lines
    // pass messages 1 and 2, "0" leaves the board menu, and "O" and "Y" log out.
    RunResult result = runVisit("B\n1\nN\n?\n\n\n0\nO\nY\n");
    EXPECT_TRUE(containsInOrder(
        result.output,
        {kFirst, "\x1b[36m?\x1b[m:\x1b[32mﾍﾙﾌﾟ " + typed(kBoardPromptEnd, "?") + "  \x1b[33m[RET]\x1b[m",
         "  \x1b[33m?\x1b[m    : このヘルプを呼び出す\n"
         "  \x1b[33m0\x1b[m    : メインプロントに戻る\n\n",
         kSecond}));
    // With one board there is nothing to skip to, so neither the prompt nor the help may offer the
    // skip that the search over all boards gives to "0".
    EXPECT_TRUE(lacks(result.output, "ｽｷｯﾌﾟ"));
    EXPECT_TRUE(lacks(result.output, "今のボードを読み飛ばす"));
}

TEST(Reader, ZeroSkipsTheRestOfTheBoardInTheSearch) {
    // "0" at message 1 drops message 2 of the same board. The scan goes on with the search line of
    // board 5, and the one empty line then leaves message 3.
    RunResult result = runVisit("BN\n0\n\nO\nY\n");
    EXPECT_TRUE(containsInOrder(
        result.output, {kFirst, typed(kPrompt, "0") + "#005", kThird, "検索が終了しました。", kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, kSecondTitle));
}

TEST(Reader, ZeroAfterGoingBackJumpsToTheNextBoard) {
    // "0" also ends the backward direction. Were it still set, the empty line after message 3
    // would go back to message 2 instead of closing the search.
    RunResult result = runVisit("BN\n\n\n-\n\n0\n\nO\nY\n");
    // 1, 2, 3, back to 2, then "0" passes over board 1 to message 3.
    EXPECT_TRUE(containsInOrder(
        result.output,
        {kThird, kBackward, kSecond, typed(kPrompt, "0") + "目的 [ボード]", kThird, "検索が終了しました。"}));
    // Once from the scan and once from the jump. The second time the message starts at its own
    // header, without the board's search line before it.
    EXPECT_EQ(occurrences(result.output, kThird), 2);
}

TEST(Reader, QuitEndsTheSearch) {
    RunResult result = runVisit("BN\nQ\nO\nY\n");
    EXPECT_TRUE(containsInOrder(result.output, {kFirst, typed(kPrompt, "Q") + kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, kSecondTitle));
    // Board 7 is the last of the visit and has no messages, so its search line is what would show
    // that the scan had gone on after "Q".
    EXPECT_TRUE(lacks(result.output, "#007"));
}

TEST(Reader, OnOneBoardZeroEndsAndQuitSteps) {
    // The first "0" stops the reader at the board menu and the second leaves that menu.
    RunResult zero = runVisit("B\n1\nN\n0\n0\nO\nY\n");
    EXPECT_TRUE(containsInOrder(zero.output,
                                {kFirst, typed(kBoardPromptEnd, "0") + boardMenuPrompt("001", "E,R,N,?,0")}));
    EXPECT_TRUE(lacks(zero.output, kSecondTitle));
    EXPECT_TRUE(lacks(zero.output, kNoNewMessage));

    // Here "Q" steps like an empty line: the first goes to message 2, the second runs out of
    // messages and falls back to the board menu. In the search over all boards the same key ends
    // everything at once.
    RunResult quit = runVisit("B\n1\nN\nQ\nQ\n0\nO\nY\n");
    EXPECT_TRUE(
        containsInOrder(quit.output, {kFirst, typed(kBoardPromptEnd, "Q"), kSecond,
                                      typed(kBoardPromptEnd, "Q") + boardMenuPrompt("001", "E,R,N,?,0")}));
}

TEST(Reader, RefusedRepliesLeaveTheReaderForTheScan) {
    SessionOptions options;
    // MAIL, ENTER and RES are missing from these kinds, so the prompt below lists no R, W or M.
    options.kinds = "GATHER LAST UP DOWN PROF\r\n";
    const std::string prompt =
        "\x1b[36m[RET]\x1b[m:\x1b[32m次読 \x1b[36mL\x1b[m:\x1b[32m再読 \x1b[36m+\x1b[m:\x1b[32m順読 "
        "\x1b[36m-\x1b[m:\x1b[32m逆読 \x1b[36m?\x1b[m:\x1b[32mﾍﾙﾌﾟ \x1b[36m0\x1b[m:\x1b[32mｽｷｯﾌﾟ "
        "\x1b[36mQ\x1b[m:\x1b[32m中止\x1b[m >";
    // 1, 2, back to 1, then R: the scan goes on with message 3.
    RunResult back = runVisit("BN\n\n-\n\nR\n\nO\nY\n", Mode::plain, options);
    EXPECT_TRUE(containsInOrder(back.output, {kSecond, kFirst, typed(prompt, "R") + "#005", kThird,
                                              "検索が終了しました。", kMainPrompt}));
    // Shows that the refused "R" was not taken as a step in the backward direction, which from
    // message 1 would have ended in this notice.
    EXPECT_TRUE(lacks(back.output, kNoEarlierMessage));

    // Going forward, a refused "W" or "M" acts as an empty line would: "W" leads from message 1 to
    // 2 and "M" from 2 to 3.
    RunResult ahead = runVisit("BN\nW\nM\n\nO\nY\n", Mode::plain, options);
    EXPECT_TRUE(containsInOrder(ahead.output, {kFirst, typed(prompt, "W"), kSecond, typed(prompt, "M"),
                                               kThird, "検索が終了しました。", kMainPrompt}));
}

TEST(Reader, BadHeaderKeepsItsFileForTheNextStep) {
    Capture log;
    log.add(capture::login(Mode::plain, "AB00123")).line(capture::mainStop(Mode::plain));
    // The third line stands where the header's board mark is expected. It is still written to the
    // message file, but the reading of the header stops there, so "more" must not turn up in the
    // output.
    log.add({"Read subjects: 001", "----", "a line without the board mark", "more"});
    log.line(capture::nextPrompt(Mode::plain));
    log.add(capture::boardMessage(Mode::plain, {1, 12, "AB00002", "読める一通", {"本文"}}));
    log.line(capture::nextPrompt(Mode::plain)).line("end");
    // The first empty line answers the prompt under the partial file and moves to the readable
    // message; the second ends the search.
    RunResult result = runScenario(readingScenario(log, "BN\n\n\nO\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output, {"\n  \x1b[31mメッセージヘッダ読み込み失敗！\x1b[m\n\n",
                        // The partial file comes first, as far as it goes.
                        "Read subjects: 001\n----\na line without the board mark\n" + typed(kPrompt, ""),
                        titleLine(Mode::plain, "読める一通"), "本文\n" + typed(kPrompt, "") + kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, "more\n"));
    // Checked here because this test does not go through runVisit. The file of the failed header
    // must be removed as well.
    EXPECT_TRUE(result.listDirectory("tmp").empty());
}

}  // namespace
