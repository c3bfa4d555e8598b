// The review and the request file's safety: a rewrite that does not fit
// leaves the old file, the run lock keeps a review and a reading run apart,
// and a request file with a broken record is shown but never rewritten.
#include <sys/stat.h>
#include <filesystem>

#include "tests/e2e/review_fixture.h"
#include "tests/support/system.h"

namespace {

using namespace review_test;
using session_test::expectOrderlyEnd;

// On standard error, a file here: without colours.
const std::string kBusy = "  txt/AB.SIM は別のQLMが使用中です。";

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

// The exit status an inner run's script writes: echo of the command
// processor ends its line in CR LF.
const std::string kInnerStatus1 = onThisSystem("1\n", "1\r\n");

TEST(ReviewLock, AReviewIsRefusedWhileARunHoldsTheLock) {
    Scenario scenario = reviewScenario("");
    scenario.args = {"abc"};
    addNetLine(scenario, onThisSystem("前起動ｿﾌﾄ1→sh inner.sh", "前起動ｿﾌﾄ1→inner.bat"));
    scenario.files[onThisSystem("inner.sh", "inner.bat")] =
        scriptText({"bin/qlm -R abc </dev/null >inner.out 2>&1\necho $? >inner.rc\n",
                    "@bin\\qlm.exe -R abc <nul >inner.out 2>&1\n@>inner.rc echo %errorlevel%\n@exit /b 0\n"});
    // One empty capture left at once, so that the run ends in order.
    scenario.files["logs/1.LOG"] = "";
    scenario.keys = "\nO\nY\n";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.file("inner.out"), {kBusy}));
    EXPECT_EQ(result.file("inner.rc"), kInnerStatus1);
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
}

TEST(ReviewLock, ARunIsRefusedWhileAReviewHoldsTheLock) {
    // The editor of the review starts a reading run of the same net.
    RunResult result = runScenario(reviewScenario(
        "E 1\nQ\n", {"bin/qlm abc </dev/null >inner.out 2>&1\necho $? >inner.rc\n",
                     "@bin\\qlm.exe abc <nul >inner.out 2>&1\n@>inner.rc echo %errorlevel%\n@exit /b 0\n"}));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.file("inner.out"), {kBusy}));
    EXPECT_EQ(result.file("inner.rc"), kInnerStatus1);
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

// A request file ending in an old editor's end mark 0x1A: the mark is taken
// off before the next record, so that every reader, a converter or the
// review, sees both records.
TEST(RequestFileEndMark, ARecordIsNeverAppendedBehindIt) {
    session_test::SessionOptions options;
    options.installLines = {kReviewEditorLine};
    Scenario scenario =
        session_test::sessionScenario({session_test::captureLog({})}, "\nP\n\nO\nY\n", options);
    scenario.executables[onThisSystem("editor.sh", "editor.bat")] =
        scriptText({"printf 'profile\\r\\n' > \"$1\"\n", "@>%1 echo profile\n"});
    scenario.files["txt/AB.SIM"] = keptRecords()[0].record + "\x1a\x1a";
    scenario.files["txt/AB_0.TXT"] = bodyOf("txt/AB_0.TXT");
    scenario.keep = true;
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"),
                          keptRecords()[0].record + requestRecord("", "", "", "PROF", "txt/AB_1.TXT")));

    // A review in the same directory.
    Scenario review;
    review.args = {"-R", "abc"};
    review.keys = "Q\n";
    review.directory = result.directory;
    RunResult reviewed = runScenario(review);
    expectOrderlyEnd(reviewed);
    EXPECT_TRUE(containsInOrder(reviewed.output, {"  \x1b[36m2 件の依頼があります\x1b[m\n"}));
    EXPECT_TRUE(lacks(reviewed.output, "未登録"));
}

// Records behind an end mark in the middle of the file are not the
// converter's to see, but the bodies they name are never offered as
// unrecorded, so that D cannot delete them.
TEST(RequestFileEndMark, ABodyNamedBehindAnEndMarkIsNotUnrecorded) {
    Scenario scenario = reviewScenario("D 2\nY\nQ\n");
    const std::string behind = keptRequestFile().substr(keptRecords()[0].record.size());
    scenario.files["txt/AB.SIM"] = keptRecords()[0].record + "\x1a" + behind;
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output, {"  \x1b[36m1 件の依頼があります\x1b[m\n", "    2 \x1b[31m未登録\x1b[m AB_9.TXT",
                        kReviewPrompt + "D 2\n", "txt/AB_9.TXT を削除しました。"}));
    for (const KeptRecord& kept : keptRecords()) {
        if (!kept.body.empty()) {
            EXPECT_TRUE(result.exists(kept.body)) << kept.body;
        }
    }
    EXPECT_FALSE(result.exists(kUnrecordedPath));
}

// The request file's permission bits and whether it is a link, as left.
struct RequestFileShape {
    bool link = false;
    mode_t mode = 0;
};
RequestFileShape shapeOf(const RunResult& result, const std::string& path) {
    const std::filesystem::path file = result.directory + "/" + path;
    std::error_code error;
    RequestFileShape shape;
    shape.link = std::filesystem::is_symlink(std::filesystem::symlink_status(file, error));
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!error) {
        shape.mode = static_cast<mode_t>(status.permissions()) & 07777;
    }
    return shape;
}

// The request file moved to outbox/ and a link left in its place.
const std::string kLinkedToOutbox =
    " && mkdir outbox && mv txt/AB.SIM outbox/AB.SIM && ln -s ../outbox/AB.SIM txt/AB.SIM";

// A request file that is a link to the user's outbox is rewritten there: the
// link stays a link, the file it names loses the record and keeps its mode.
TEST(ReviewRewrite, ALinkedRequestFileIsRewrittenWhereTheLinkLeads) {
    SKIP_ON_WINDOWS(
        "the request file is a symbolic link, which Windows lets only users given the right make, "
        "and the mode it keeps is a set of POSIX permission bits");
    Scenario scenario = reviewScenario("D 1\nY\nQ\n");
    scenario.setupCommand += kLinkedToOutbox + " && chmod 600 outbox/AB.SIM";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {"  \x1b[33m依頼 1 を取り消しました。\x1b[m\n"}));
    EXPECT_TRUE(
        sameBytes(result.file("outbox/AB.SIM"), keptRequestFile().substr(keptRecords()[0].record.size())));
    EXPECT_TRUE(shapeOf(result, "txt/AB.SIM").link);
    EXPECT_EQ(shapeOf(result, "outbox/AB.SIM").mode, 0600u);
    EXPECT_EQ(result.listDirectory("outbox"), std::vector<std::string>{"AB.SIM"});
    EXPECT_FALSE(result.exists("txt/AB.$$$"));
    EXPECT_FALSE(result.exists("txt/AB_0.TXT"));
}

TEST(ReviewRewrite, ThePlainRequestFileKeepsItsMode) {
    SKIP_ON_WINDOWS("the mode kept is a set of POSIX permission bits, which Windows files do not have");
    Scenario scenario = reviewScenario("D 1\nY\nQ\n");
    scenario.setupCommand += " && chmod 640 txt/AB.SIM";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_FALSE(shapeOf(result, "txt/AB.SIM").link);
    EXPECT_EQ(shapeOf(result, "txt/AB.SIM").mode, 0640u);
}

// A file already standing where the temporary file beside the link's
// target would go is not touched: the rewrite is refused, in one line.
TEST(ReviewRewrite, ATakenTemporaryNameBesideTheTargetRefusesTheRewrite) {
    SKIP_ON_WINDOWS(
        "the request file is a symbolic link, which Windows lets only users given the right make");
    Scenario scenario = reviewScenario("D 1\nY\nQ\n");
    scenario.setupCommand += kLinkedToOutbox + " && echo mine > outbox/AB.SIM.\\$\\$\\$";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output, {"  \x1b[31m" + result.directory +
                        "/outbox/AB.SIM.$$$ がすでにあるため、txt/AB.SIM を書き換えません。\x1b[m\n\n"}));
    EXPECT_TRUE(lacks(result.output, "を取り消しました。"));
    EXPECT_TRUE(sameBytes(result.file("outbox/AB.SIM"), keptRequestFile()));
    EXPECT_EQ(result.file("outbox/AB.SIM.$$$"), "mine\n");
    EXPECT_TRUE(result.exists("txt/AB_0.TXT"));
}

}  // namespace
