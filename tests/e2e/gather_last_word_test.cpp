// The last word at logout over whole runs: when it is offered, the last-word
// board, the length limits, "@@", and at most one LAST record per run.
#include <string>
#include <vector>

#include "tests/e2e/files_session_fixture.h"

using namespace session_test;

namespace {

// The host's captured board and the program's own frame both use this rule, so a changed length
// alters the input of the tests and their expected output together.
const std::string kRule78(78, '-');
const std::string kDashes = "\x1b[33m" + kRule78 + "\x1b[m\n";
const std::string kBoardTitle =
    "                     \x1b[33;5m☆\x1b[m☆☆ \x1b[36m最 後 の 一 言\x1b[m ☆☆\x1b[33;5m☆\x1b[m\n";
// This is the program's question, with [N] in brackets and colour; the plain Y/N line in
// logoutScreen is the host's and marks the capture instead.
const std::string kLogoutQuestion = "  \x1b[36mログアウトしますか？\x1b[m (Y/\x1b[33m[N]\x1b[m) >";
const std::string kInputPrompt = "------->";
const std::string kWaitPrompt = "--- Please Hit Return Key ---";
const std::string kThanks = "  \x1b[33mアクセスありがとうございましたっ！\x1b[m";
// Single-byte text whose letters A to J stand at offsets 70 to 79: a cut at 70 drops exactly the
// letters, and a cut at 50 ends in 9, so a wrong limit shows at once.
const std::string k80 = "0123456789012345678901234567890123456789012345678901234567890123456789ABCDEFGHIJ";

// The board is what stands between the two rules; the tests expect its lines to come out
// unchanged, framed by coloured rules.
std::vector<std::string> logoutScreen() {
    return {"  ログアウトしますか？ (Y/N) >",
            "Y",
            "",
            kRule78,
            "AB00002 : またね",
            "AB00003 : おやすみ",
            kRule78};
}

// The eight leading blanks match the width of the input prompt, so the 1 stands above the first
// typed byte. The first piece fills columns 1 to 10 and each turn adds ten more: 50 gives four
// turns, ending at column 50. A limit that is no multiple of ten would leave the ruler short of
// it.
std::string rulerTo(int limit) {
    std::string ruler = "        \x1b[36m1\x1b[34m---+---\x1b[36m10";
    for (int column = 20; column <= limit; column += 10) {
        ruler += "\x1b[34m----+---\x1b[36m" + std::to_string(column);
    }
    return ruler + "\x1b[m\n";
}

// The limit goes into both the sentence and the ruler, so one argument keeps the two expectations
// in step.
std::string invitation(int limit) {
    return "        \x1b[36m最後の一言を\x1b[32m " + std::to_string(limit) +
           "\x1b[36m 字以内でどうぞ\x1b[m (\x1b[33m@@:ﾒｲﾝへ戻る\x1b[m)\n" + rulerTo(limit);
}

// The capture has a line that looks like a board entry, but no question before it. The keys stop
// after Y because no further prompt is expected.
TEST(LastWord, IsNotOfferedWhenTheHostShowedNoLogoutQuestionAndIsNoChatHost) {
    RunResult result = runScenario(sessionScenario({captureLog({"AB00002 : またね"})}, "O\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {kLogoutQuestion + "Y\n\n" + kThanks}));
    EXPECT_TRUE(lacks(result.output, "最 後 の 一 言"));
}

TEST(LastWord, ShowsTheBoardAndStoresTheFirst70Bytes) {
    RunResult result = runScenario(sessionScenario({captureLog(logoutScreen())}, "O\nY\n" + k80 + "\n"));
    expectOrderlyEnd(result);
    // Eighty bytes are typed into a field of 70: the first 70 are echoed and the ten left over
    // ring one bell each. Saving starts after the line is ended.
    EXPECT_TRUE(containsInOrder(
        result.output,
        {kLogoutQuestion + "Y\n\n" + kBoardTitle + kDashes + "AB00002 : またね\nAB00003 : おやすみ\n" +
         kDashes + invitation(70) + kInputPrompt + k80.substr(0, 70) + std::string(10, '\a') +
         "\n\n\x1b[32m保管中 ... \x1b[33m保管しました。\x1b[m\n\n" + kThanks}));
    // The bells belong to the screen alone; the body holds the 70 accepted bytes and a line end.
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), crlfLines({k80.substr(0, 70)})));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), requestRecord("", "", "", "LAST", "txt/AB_0.TXT")));
}

TEST(LastWord, ChatHostTakes50BytesAndTheBoardMayBeMissing) {
    // The capture's line about the ID marks a chat host, which is enough for the offer without a
    // logout question. With no board captured, the red notice takes its place.
    RunResult result = runScenario(
        sessionScenario({captureLog({"あなたのＩＤを AB00001 にしました"})}, "O\nY\n" + k80 + "\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(
        containsInOrder(result.output, {kBoardTitle + kDashes + "\x1b[31mメッセージはありません。\x1b[m\n" +
                                        kDashes + invitation(50) + kInputPrompt}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), crlfLines({k80.substr(0, 50)})));
}

TEST(LastWord, AtAtGoesBackToTheMainMenuAndTheNextLogoutOffersItAgain) {
    // The first logout is left with @@, which returns to the main menu, so a second O and Y are
    // needed; // then cancels the last word but lets that logout go through.
    RunResult result = runScenario(sessionScenario({captureLog(logoutScreen())}, "O\nY\n@@\nO\nY\n//\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output, {kInputPrompt + "@@\n\n\x1b[31mメインメニューに戻ります。\x1b[m\n\n" + kMainPrompt,
                        kInputPrompt + "//\n\n\x1b[31m中止しました。\x1b[m\n\n" + kThanks}));
    // Neither way out may leave a record or an empty body file behind.
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
    EXPECT_FALSE(result.exists("txt/AB_0.TXT"));
}

TEST(LastWord, OnceSavedEveryLaterLogoutOfTheRunOnlyWaitsForReturn) {
    // One capture serves three connections, so the host offers the same board each time and the
    // difference can only come from what the run has already saved.
    const std::string capture = captureLog(logoutScreen());
    // Saved in the first connection; the second and third only wait.
    RunResult result =
        runScenario(sessionScenario({capture, capture, capture}, "O\nY\nさようなら\nO\nY\n\nO\nY\n\n"));
    expectOrderlyEnd(result);
    // Three logouts give one input prompt and two waits, which proves that the later ones skip the
    // input and not the board.
    EXPECT_EQ(occurrences(result.output, kInputPrompt), 1);
    EXPECT_EQ(occurrences(result.output, kWaitPrompt), 2);
    EXPECT_TRUE(containsInOrder(
        result.output, {kInputPrompt + "さようなら", kBoardTitle + kDashes + "AB00002 : またね\n",
                        kDashes + kWaitPrompt + "\n" + kThanks, kDashes + kWaitPrompt + "\n" + kThanks}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), requestRecord("", "", "", "LAST", "txt/AB_0.TXT")));
}

TEST(LastWord, KeptRequestFileWithALastRecordNeverOffersIt) {
    Scenario scenario = sessionScenario({captureLog(logoutScreen())}, "");
    // The record is planted before the start, so the program has to find it in the request file
    // rather than remember a save of its own.
    const std::string kept = requestRecord("", "", "", "LAST", "txt/AB_4.TXT");
    scenario.files["txt/AB.SIM"] = kept;
    // Work files: keep; request file: extend; then the logout.
    scenario.keys = "N\n\nO\nY\n\n";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {kBoardTitle, kDashes + kWaitPrompt + "\n" + kThanks}));
    EXPECT_TRUE(lacks(result.output, kInputPrompt));
    // Identical bytes mean that no second LAST record was added and the kept one was not
    // rewritten.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), kept));
}

TEST(LastWord, NotAllowedByTheConverterOnlyWaitsForReturn) {
    SessionOptions options;
    // LAST is left out of the permitted kinds; the board is still shown, but the input gives way
    // to the wait.
    options.kinds = "MAIL ENTER RES GATHER UP DOWN PROF\r\n";
    RunResult result = runScenario(sessionScenario({captureLog(logoutScreen())}, "O\nY\n\n", options));
    expectOrderlyEnd(result);
    EXPECT_TRUE(
        containsInOrder(result.output, {kBoardTitle + kDashes + "AB00002 : またね\nAB00003 : おやすみ\n" +
                                        kDashes + kWaitPrompt + "\n" + kThanks}));
    EXPECT_TRUE(lacks(result.output, kInputPrompt));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
}

TEST(LastWord, LogoutScreenAtTheVeryEndOfTheCaptureStillWorks) {
    // The capture breaks off right after the answer, before any rule. The question alone must
    // still bring the offer with limit 70, and the empty line typed there cancels it.
    const std::string capture =
        crlfLines({"User ID  = AB00001", "Welcome", "MAIN", "  ログアウトしますか？ (Y/N) >", "Y"});
    RunResult result = runScenario(sessionScenario({capture}, "O\nY\n\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output, {kBoardTitle + kDashes + "\x1b[31mメッセージはありません。\x1b[m\n" + kDashes +
                        invitation(70) + kInputPrompt + "\n\n\x1b[31m中止しました。\x1b[m\n\n" + kThanks}));
}

}  // namespace
