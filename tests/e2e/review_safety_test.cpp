// The review and the request file's safety: a rewrite that does not fit
// leaves the old file, the run lock keeps a review and a reading run apart,
// and a request file with a broken record is shown but never rewritten.
#include "tests/e2e/review_fixture.h"
#include "tests/support/system.h"

namespace {

using namespace review_test;
using session_test::expectOrderlyEnd;

const std::string kBusy = "  \x1b[31mtxt/AB.SIM は別のQLMが使用中です。\x1b[m";

TEST(ReviewRewrite, UnderAFileSizeLimitTheOldRequestFileStaysWhole) {
    SKIP_ON_WINDOWS("no file size limit is set on Windows");
    Scenario scenario = reviewScenario("D 1\nY\nQ\n");
    // The new file is smaller than the old one, but larger than the limit.
    scenario.fileSizeLimitBytes = 100;
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 101) << toUtf8(result.output);
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
    EXPECT_TRUE(result.exists("txt/AB_0.TXT"));
    EXPECT_FALSE(result.exists("txt/AB.$$$"));
}

TEST(ReviewLock, AReviewIsRefusedWhileARunHoldsTheLock) {
    SKIP_WITHOUT_POSIX_SHELL();
    Scenario scenario = reviewScenario("");
    scenario.args = {"abc"};
    addNetLine(scenario, "前起動ｿﾌﾄ1→sh inner.sh");
    scenario.files["inner.sh"] = "bin/qlm -R abc </dev/null >inner.out 2>&1\necho $? >inner.rc\n";
    // One empty capture left at once, so that the run ends in order.
    scenario.files["logs/1.LOG"] = "";
    scenario.keys = "\nO\nY\n";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.file("inner.out"), {kBusy}));
    EXPECT_EQ(result.file("inner.rc"), "1\n");
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
}

TEST(ReviewLock, ARunIsRefusedWhileAReviewHoldsTheLock) {
    SKIP_WITHOUT_POSIX_SHELL();
    // The editor of the review starts a reading run of the same net.
    RunResult result = runScenario(
        reviewScenario("E 1\nQ\n", "bin/qlm abc </dev/null >inner.out 2>&1\necho $? >inner.rc\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.file("inner.out"), {kBusy}));
    EXPECT_EQ(result.file("inner.rc"), "1\n");
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
}

// Three records, the second without its "TYPE :" line.
const std::string kBrokenFile = keptRecords()[0].record +
                                crlfLines({"TITLE:投稿", "BOARD:5", "RES  :", "FILE :txt/AB_1.TXT", ""}) +
                                keptRecords()[2].record;

TEST(ReviewBroken, TheBrokenRecordIsMarkedAndTheFileNotRewritten) {
    Scenario scenario = reviewScenario("2\nD 1\nA 4\nD 2\nQ\n");
    scenario.files["txt/AB.SIM"] = kBrokenFile;
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    const std::string refused = "  \x1b[31mtxt/AB.SIM に壊れた依頼があるため、書き換えません。\x1b[m\n";
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"  \x1b[36m3 件の依頼があります\x1b[m\n",
         "  \x1b[31mtxt/AB.SIM に壊れた依頼があります。書き換えはできません。\x1b[m\n",
         "    1 \x1b[33mMAIL  \x1b[m AB000001 件名", "    2 \x1b[31m壊れた依頼\x1b[m 7行目から TITLE:投稿\n",
         "    3 \x1b[33mRES   \x1b[m #5 No.0012 返事",
         // The unrecorded bodies after the records: AB_1.TXT is named by
         // the broken part, so only the others are offered.
         "    4 \x1b[31m未登録\x1b[m AB_3.TXT",
         kReviewPrompt + "2\n\nTITLE:投稿\nBOARD:5\nRES  :\nFILE :txt/AB_1.TXT\n",
         "  \x1b[31m↑ この行が違います（\"TYPE :\"の行のはずです）。\x1b[m\n", kReviewPrompt + "D 1\n",
         refused, kReviewPrompt + "A 4\n", refused, kReviewPrompt + "D 2\n", refused}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), kBrokenFile));
    EXPECT_TRUE(result.exists("txt/AB_0.TXT"));
    EXPECT_TRUE(result.exists("txt/AB_1.TXT"));
}

TEST(ReviewBroken, ARecordCutShortAtTheEndIsMarkedWhereItEnds) {
    Scenario scenario = reviewScenario("1\nQ\n");
    scenario.files["txt/AB.SIM"] = crlfLines({"TITLE:件名", "BOARD:", "RES  :AB000001", "TYPE :MAIL"});
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"TYPE :MAIL\n  \x1b[31m↑ ここで依頼が終わっています（\"FILE :\"の行がありません）。\x1b[m\n"}));
}

TEST(ReviewCount, ARunSaysHowManyRecordsTheKeptFileHolds) {
    Scenario scenario = reviewScenario("\nO\nY\n");
    scenario.args = {"abc"};
    scenario.files["logs/1.LOG"] = "";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(
        containsInOrder(result.output, {"\n" + kCountLine + "  \x1b[36mSIMﾌｧｲﾙ(txt/AB.SIM)が存在します。"}));
}

}  // namespace
