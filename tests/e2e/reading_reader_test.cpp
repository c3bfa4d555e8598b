// The reader as the user drives it through BN and B: the reading order, the
// moves back and forth, re-reading, help, skipping and stopping, a header
// that cannot be read, header flush, and the replies the converter refuses.
#include "tests/e2e/reading_fixture.h"

namespace {

using namespace reading_test;

const std::string kBackward = "  \x1b[33m● さかのぼって読みます ●\x1b[m\n\n";
const std::string kForward = "  \x1b[33m● 日付順に読みます ●\x1b[m\n\n";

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
    RunResult result = runVisit("BN\n\n\n\nO\nY\n", mode);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {">BN\n", "検索中 ...\n\n  未読のメッセージがあります。\n\n", titleLine(mode, kFirstTitle),
         "本文一の一行目\n本文一の二行目\n" + kReaderPromptEveryBoard + "\n", titleLine(mode, kSecondTitle),
         "本文二\n" + kReaderPromptEveryBoard, "#005", titleLine(mode, kThirdTitle),
         // The host's page prompt and the line after it are never shown.
         "雑談の本文\n雑談の続き\n" + kReaderPromptEveryBoard,
         "#007 GAMES     ･････････ 新しい ﾒｯｾｰｼﾞはありません\n",
         "\n検索が終了しました。\n\n" + kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, "---More---"));
    // The mail is not read by BN.
    EXPECT_TRUE(lacks(result.output, kMailTitle));
}

INSTANTIATE_TEST_SUITE_P(BothModes, ReaderOrder, ::testing::Values(Mode::plain, Mode::colour));

TEST(Reader, BackwardPastTheFirstMessageEndsTheScan) {
    RunResult result = runVisit("BN\n\n-\n\n\nO\nY\n");
    EXPECT_TRUE(containsInOrder(result.output,
                                {titleLine(Mode::plain, kFirstTitle), titleLine(Mode::plain, kSecondTitle),
                                 kReaderPromptEveryBoard + "\n" + kBackward + kReaderPromptEveryBoard,
                                 titleLine(Mode::plain, kFirstTitle),
                                 kReaderPromptEveryBoard + "\n" + kNoEarlierMessage + "\n" + kMainPrompt}));
    // The rest of the capture is passed over.
    EXPECT_TRUE(lacks(result.output, kThirdTitle));
    EXPECT_TRUE(lacks(result.output, "検索が終了しました。"));
}

TEST(Reader, PlusAndMinusDoNotMove) {
    RunResult result = runVisit("BN\n+\n-\n+\n\n\n\nO\nY\n");
    EXPECT_TRUE(containsInOrder(
        result.output,
        {titleLine(Mode::plain, kFirstTitle),
         kReaderPromptEveryBoard + "\n" + kForward + kReaderPromptEveryBoard + "\n" + kBackward +
             kReaderPromptEveryBoard + "\n" + kForward + kReaderPromptEveryBoard + "\n",
         titleLine(Mode::plain, kSecondTitle), titleLine(Mode::plain, kThirdTitle)}));
    EXPECT_EQ(occurrences(result.output, titleLine(Mode::plain, kFirstTitle)), 1);
}

TEST(Reader, BackwardThenForwardAgainGoesOnWithTheScan) {
    RunResult result = runVisit("BN\n\n-\n\n+\n\n\n\nO\nY\n");
    // 2, back to 1, forward to 2 again, then the scan goes on to 3.
    EXPECT_TRUE(containsInOrder(
        result.output,
        {titleLine(Mode::plain, kSecondTitle), titleLine(Mode::plain, kFirstTitle), kForward,
         titleLine(Mode::plain, kSecondTitle), titleLine(Mode::plain, kThirdTitle), kMainPrompt}));
}

TEST(Reader, RereadsWithoutClearingTheScreen) {
    SessionOptions options;
    options.installLines = {"ﾍｯﾀﾞﾌﾗｯｼｭ→ON"};
    RunResult result = runVisit("BN\nL\n\n\n\nO\nY\n", Mode::plain, options);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"\x1b[2JRead subjects: 001\n", titleLine(Mode::plain, kFirstTitle),
         kReaderPromptEveryBoard + "\nRead subjects: 001\n", titleLine(Mode::plain, kFirstTitle),
         "\x1b[2JRead subjects: 001\n", titleLine(Mode::plain, kSecondTitle), "\x1b[2J目的 [ボード]"}));
    EXPECT_EQ(occurrences(result.output, "\x1b[2J"), 3);
}

TEST(Reader, HeaderFlushIsOffByDefault) {
    RunResult result = runVisit("BN\n\n\n\nO\nY\n");
    EXPECT_TRUE(lacks(result.output, "\x1b[2J"));
}

TEST(Reader, HelpInTheSearchOverAllBoards) {
    RunResult result = runVisit("BN\n?\n\n\n\nO\nY\n");
    EXPECT_TRUE(containsInOrder(result.output, {kReaderPromptEveryBoard +
                                                "\n"
                                                "  \x1b[33m[RET]\x1b[m: 次のメッセージに移る\n"
                                                "  \x1b[33mR\x1b[m    : 今のメッセージに返信する\n"
                                                "  \x1b[33mW\x1b[m    : ボード移動して、返信する\n"
                                                "  \x1b[33mM\x1b[m    : 文章の筆者へ直接返信する\n"
                                                "  \x1b[33mL\x1b[m    : 今のメッセージを再度読む\n"
                                                "  \x1b[33m?\x1b[m    : このヘルプを呼び出す\n"
                                                "  \x1b[33m0\x1b[m    : 今のボードを読み飛ばす\n"
                                                "  \x1b[33mQ\x1b[m    : メインプロントに戻る\n"
                                                "\n" +
                                                kReaderPromptEveryBoard}));
    EXPECT_EQ(occurrences(result.output, titleLine(Mode::plain, kFirstTitle)), 1);
}

TEST(Reader, HelpAndPromptOnOneBoard) {
    RunResult result = runVisit("B\n1\nN\n?\n\n\n0\nO\nY\n");
    EXPECT_TRUE(
        containsInOrder(result.output, {titleLine(Mode::plain, kFirstTitle),
                                        "\x1b[36m?\x1b[m:\x1b[32mﾍﾙﾌﾟ \x1b[36m0\x1b[m:\x1b[32m中止\x1b[m >\n"
                                        "  \x1b[33m[RET]\x1b[m",
                                        "  \x1b[33m?\x1b[m    : このヘルプを呼び出す\n"
                                        "  \x1b[33m0\x1b[m    : メインプロントに戻る\n\n"}));
    EXPECT_TRUE(lacks(result.output, "ｽｷｯﾌﾟ"));
}

TEST(Reader, ZeroSkipsTheRestOfTheBoardInTheSearch) {
    RunResult result = runVisit("BN\n0\n\nO\nY\n");
    EXPECT_TRUE(containsInOrder(
        result.output, {titleLine(Mode::plain, kFirstTitle), "#005", titleLine(Mode::plain, kThirdTitle),
                        "検索が終了しました。", kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, kSecondTitle));
}

TEST(Reader, ZeroAfterGoingBackJumpsToTheNextBoard) {
    RunResult result = runVisit("BN\n\n\n-\n\n0\n\nO\nY\n");
    // 1, 2, 3, back to 2, then "0" passes over board 1 to message 3.
    EXPECT_TRUE(containsInOrder(
        result.output, {titleLine(Mode::plain, kThirdTitle), kBackward, titleLine(Mode::plain, kSecondTitle),
                        kReaderPromptEveryBoard + "\n" + "\x1b[m", titleLine(Mode::plain, kThirdTitle),
                        "検索が終了しました。"}));
}

TEST(Reader, QuitEndsTheSearch) {
    RunResult result = runVisit("BN\nQ\nO\nY\n");
    EXPECT_TRUE(containsInOrder(result.output, {titleLine(Mode::plain, kFirstTitle),
                                                kReaderPromptEveryBoard + "\n\n" + kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, kSecondTitle));
    EXPECT_TRUE(lacks(result.output, "#007"));
}

TEST(Reader, OnOneBoardZeroEndsAndQuitSteps) {
    RunResult zero = runVisit("B\n1\nN\n0\n0\nO\nY\n");
    EXPECT_TRUE(containsInOrder(zero.output,
                                {titleLine(Mode::plain, kFirstTitle), boardMenuPrompt("001", "E,R,N,?,0")}));
    EXPECT_TRUE(lacks(zero.output, kSecondTitle));
    EXPECT_TRUE(lacks(zero.output, kNoNewMessage));

    RunResult quit = runVisit("B\n1\nN\nQ\nQ\n0\nO\nY\n");
    EXPECT_TRUE(containsInOrder(quit.output,
                                {titleLine(Mode::plain, kFirstTitle), titleLine(Mode::plain, kSecondTitle),
                                 boardMenuPrompt("001", "E,R,N,?,0")}));
}

TEST(Reader, RefusedRepliesLeaveTheReader) {
    SessionOptions options;
    options.kinds = "GATHER LAST UP DOWN PROF\r\n";
    // 1, 2, back to 1, then R: the reader is left and the scan goes on to 3.
    RunResult result = runVisit("BN\n\n-\n\nR\n\nW\nM\nO\nY\n", Mode::plain, options);
    const std::string prompt =
        "\x1b[36m[RET]\x1b[m:\x1b[32m次読 \x1b[36mL\x1b[m:\x1b[32m再読 \x1b[36m+\x1b[m:\x1b[32m順読 "
        "\x1b[36m-\x1b[m:\x1b[32m逆読 \x1b[36m?\x1b[m:\x1b[32mﾍﾙﾌﾟ \x1b[36m0\x1b[m:\x1b[32mｽｷｯﾌﾟ "
        "\x1b[36mQ\x1b[m:\x1b[32m中止\x1b[m >";
    EXPECT_TRUE(containsInOrder(
        result.output,
        {titleLine(Mode::plain, kSecondTitle), titleLine(Mode::plain, kFirstTitle), prompt + "R\n\n#005",
         titleLine(Mode::plain, kThirdTitle), "検索が終了しました。", kMainPrompt + "W\n\n" + kMainPrompt}));
}

TEST(Reader, BadHeaderKeepsItsFileForTheNextStep) {
    Capture log;
    log.add(capture::login(Mode::plain, "AB00123")).line(capture::mainStop(Mode::plain));
    log.add({"Read subjects: 001", "----", "a line without the board mark", "more"});
    log.line(capture::nextPrompt(Mode::plain));
    log.add(capture::boardMessage(Mode::plain, {1, 12, "AB00002", "読める一通", {"本文"}}));
    log.line(capture::nextPrompt(Mode::plain)).line("end");
    RunResult result = runScenario(readingScenario(log, "BN\n\n\nO\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"\n  \x1b[31mメッセージヘッダ読み込み失敗！\x1b[m\n\n",
         // The partial file comes first, as far as it goes.
         "Read subjects: 001\n----\na line without the board mark\n" + kReaderPromptEveryBoard,
         titleLine(Mode::plain, "読める一通"), "本文\n" + kReaderPromptEveryBoard + "\n\n" + kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, "more\n"));
    EXPECT_TRUE(result.listDirectory("tmp").empty());
}

}  // namespace
