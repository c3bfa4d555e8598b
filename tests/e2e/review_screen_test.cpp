// The review of the pending requests (qlm -R): the list of every record
// kind and of an unrecorded body, an entry shown, a body edited, the ways
// out, and numbers that name no entry.
#include "tests/e2e/review_fixture.h"
#include "tests/support/system.h"

namespace {

using namespace review_test;
using session_test::expectOrderlyEnd;

// bodyOf writes two lines, hence [2行] for the seven records with a body; DOWN has none and shows
// no count. The unrecorded body is numbered on from the records, so 9 is a valid entry for the
// commands.
TEST(ReviewList, ShowsEveryKindThenTheUnrecordedBody) {
    RunResult result = runScenario(reviewScenario("Q\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {kCountLine, "\n", "    1 \x1b[33mMAIL  \x1b[m AB000001 件名 [2行] 本文 txt/AB_0.TXT\n",
         "    2 \x1b[33mENTER \x1b[m #5 投稿 [2行] 本文 txt/AB_1.TXT\n",
         "    3 \x1b[33mRES   \x1b[m #5 No.0012 返事 [2行] 本文 txt/AB_2.TXT\n",
         "    4 \x1b[33mPROF  \x1b[m [2行] 本文 txt/AB_3.TXT\n",
         "    5 \x1b[33mGATHER\x1b[m [2行] 本文 txt/AB_4.TXT\n",
         "    6 \x1b[33mLAST  \x1b[m [2行] 本文 txt/AB_5.TXT\n",
         "    7 \x1b[33mUP    \x1b[m #3 PROG.LZH 道具です [2行] 本文 txt/AB_6.TXT\n",
         "    8 \x1b[33mDOWN  \x1b[m #3 QLMTOOL .LZH\n",
         "    9 \x1b[31m未登録\x1b[m AB_9.TXT [1行] 保存した文\n", "\n", kReviewPrompt + "Q\n"}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int n = 0; n < times; ++n) {
        all += text;
    }
    return all;
}

TEST(ReviewList, LongTextsAreCutToTheWindowWithoutSplittingACharacter) {
    Scenario scenario = reviewScenario("Q\n");
    // The title takes 2 + 40 * 2 = 82 columns. The expected string ends in a line break straight
    // after the 27th character, so neither a longer cut nor the line count and body path may
    // follow.
    scenario.files["txt/AB.SIM"] =
        requestRecord("xy" + repeated("漢", 40), "", "AB000001", "MAIL", "txt/AB_0.TXT");
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    // 13 columns of number and kind and 9 of destination leave 57 for the
    // title: "xy" and 27 characters, the last column left empty.
    EXPECT_TRUE(containsInOrder(result.output,
                                {"    1 \x1b[33mMAIL  \x1b[m AB000001 xy" + repeated("漢", 27) + "\n"}));
}

TEST(ReviewShow, ANumberShowsTheRecordAndItsBody) {
    // The closing empty line leaves the review just as Q does. A record is shown as its five lines
    // and then its body; entry 9 has no record, so its marker and path stand in front of the text.
    RunResult result = runScenario(reviewScenario("3\n9\n\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {kReviewPrompt + "3\n\n", "TITLE:返事\nBOARD:5\nRES  :0012\nTYPE :RES\nFILE :txt/AB_2.TXT\n\n",
         "本文 txt/AB_2.TXT\n二行目\n\n", kReviewPrompt + "9\n\n",
         "\x1b[31m未登録\x1b[m txt/AB_9.TXT\n\n保存した文\n\n", kReviewPrompt + "\n"}));
}

TEST(ReviewShow, AMissingBodyIsSaidAndNotEdited) {
    Scenario scenario = reviewScenario("2\nE 2\nQ\n");
    scenario.files.erase("txt/AB_1.TXT");
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    const std::string missing = "  \x1b[31m本文ファイル(txt/AB_1.TXT)がありません。\x1b[m\n";
    EXPECT_TRUE(
        containsInOrder(result.output, {"    2 \x1b[33mENTER \x1b[m #5 投稿 [本文ファイルなし]\n",
                                        kReviewPrompt + "2\n", missing, kReviewPrompt + "E 2\n", missing}));
    // The fixture's editor appends to its file and would create it if started, so the absence of
    // the file shows that E 2 stopped before running the editor.
    EXPECT_FALSE(result.exists("txt/AB_1.TXT"));
}

TEST(ReviewEdit, TheEditorChangesTheBodyAndTheRecordStays) {
    // The lower-case e is accepted like E, and an unrecorded body can be edited as well. Entry 8,
    // the DOWN record, names no body and is answered with an error.
    RunResult result = runScenario(reviewScenario("E 2\ne 9\nE 8\nQ\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {"  \x1b[33mtxt/AB_1.TXT を編集しました。\x1b[m\n",
                                                "  \x1b[33mtxt/AB_9.TXT を編集しました。\x1b[m\n",
                                                "  \x1b[31m依頼 8 には本文がありません。\x1b[m\n"}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_1.TXT"), bodyOf("txt/AB_1.TXT") + "added\r\n"));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_9.TXT"), kUnrecordedBody + "added\r\n"));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
}

// E n goes through the check every way into the editor makes: a missing
// editor is named before it would run, and an editor that failed is never
// followed by the line that the body was edited.
struct EditorFailureCase {
    const char* name;
    std::string editorValue;  // ｴﾃﾞｨﾀ名
    // Written as the fixture's editor file; the Missing case leaves it empty, because its
    // definition names another program.
    FixtureScript editorScript;
    std::string said;
};

class ReviewEditorFailure : public ::testing::TestWithParam<EditorFailureCase> {};

TEST_P(ReviewEditorFailure, NeverSaysTheBodyWasEdited) {
    const EditorFailureCase& c = GetParam();
    Scenario scenario = reviewScenario("E 2\nQ\n", c.editorScript);
    std::string& definition = scenario.files["QLM.DEF"];
    const std::string& named = kReviewEditorLine;
    // The line to swap comes from reviewScenario, which puts it in the definition. If that text
    // were not there, find would give npos and replace would throw std::out_of_range.
    definition.replace(definition.find(named), named.size(), "ｴﾃﾞｨﾀ名→" + c.editorValue);
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {kReviewPrompt + "E 2\n", c.said, kReviewPrompt + "Q\n"}));
    EXPECT_TRUE(lacks(result.output, "を編集しました。"));
    // "not found" would be the shell's own complaint, a sign that the missing editor had been
    // started after all.
    EXPECT_TRUE(lacks(result.output, "not found"));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_1.TXT"), bodyOf("txt/AB_1.TXT")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewEditorFailure,
    ::testing::Values(EditorFailureCase{"Missing",
                                        "qlm-edit",
                                        {},
                                        "  \x1b[31mエディタ qlm-edit が見つかりません。\x1b[m\n\n"},
                      EditorFailureCase{"Failed",
                                        onThisSystem("sh editor.sh", "editor.bat"),
                                        {"exit 3\n", "@exit 3\n"},
                                        "  \x1b[31mエディタ異常終了。\x1b[m\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ReviewInput, NumbersThatNameNoEntryChangeNothing) {
    RunResult result = runScenario(reviewScenario("10\nE 0\nD 99\nA\nD x\nZ\nQ\n"));
    expectOrderlyEnd(result);
    // Valid entries are 1 to 9. The five errors are for 10, just past the end, 0, 99, A without a
    // number and x; Z is no number command and is not among them.
    EXPECT_EQ(occurrences(result.output, kBadNumber), 5);
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
    EXPECT_EQ(result.listDirectory("txt").size(), 10u);  // the request file, its lock and 8 bodies
}

TEST(ReviewInput, TheLongOptionHelpListsTheCommands) {
    Scenario scenario = reviewScenario("?\nQ\n");
    // The long spelling replaces the fixture's -R and must open the same review.
    scenario.args = {"--requests", "abc"};
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {"  \x1b[33mE n\x1b[m: ", "  \x1b[33mD n\x1b[m: ",
                                                "  \x1b[33mA n\x1b[m: ", "  \x1b[33mQ  \x1b[m: "}));
}

TEST(ReviewInput, EndOfInputLeavesEverythingAsItWas) {
    // Input ends at the confirmation for record 1. That must count as no, not as Y, and the
    // program must end by itself instead of waiting.
    RunResult result = runScenario(reviewScenario("D 1\n"));
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
    EXPECT_TRUE(result.exists("txt/AB_0.TXT"));
}

TEST(ReviewInput, WithoutARequestFileOnlyTheUnrecordedBodyIsListed) {
    Scenario scenario = reviewScenario("Q\n");
    // Once the request file is gone no record names the bodies, so the list holds the body files
    // alone and starts with AB_0.TXT as entry 1. Looking at it must not create a request file.
    scenario.files.erase("txt/AB.SIM");
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {"  \x1b[36m0 件の依頼があります\x1b[m\n\n",
                                                "    1 \x1b[31m未登録\x1b[m AB_0.TXT [2行]"}));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
}

}  // namespace
