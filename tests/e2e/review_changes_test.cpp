// Changes made in the review: a record withdrawn with its body (the other
// records byte for byte as the converter read them before), an unrecorded
// body recorded or deleted, and the numbering of a later run.
#include <map>

#include "tests/e2e/review_fixture.h"

namespace {

using namespace review_test;
using session_test::expectOrderlyEnd;

// Joins the kept records in file order, leaving out the one at the zero-based index: 6, for
// instance, drops the UP record. Comparing against it byte for byte exposes a rewrite that
// reformats or reorders a surviving record.
std::string requestFileWithout(size_t index) {
    std::string file;
    for (size_t i = 0; i < keptRecords().size(); ++i) {
        if (i != index) {
            file += keptRecords()[i].record;
        }
    }
    return file;
}

class ReviewWithdraw : public ::testing::TestWithParam<size_t> {};

TEST_P(ReviewWithdraw, RemovesTheRecordAndItsBodyAndKeepsTheRestByteForByte) {
    const size_t index = GetParam();
    const KeptRecord& withdrawn = keptRecords()[index];
    // The screen numbers entries from 1: parameter 6 sends "D 7", then Y for the question and Q to
    // leave.
    RunResult result = runScenario(reviewScenario("D " + std::to_string(index + 1) + "\nY\nQ\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output, {"\x1b[36m依頼 " + std::to_string(index + 1) + " (" + withdrawn.kind +
                            ") を取り消しますか？\x1b[m (Y/\x1b[33m[N]\x1b[m) >Y\n\n",
                        "  \x1b[33m依頼 " + std::to_string(index + 1) + " を取り消しました。\x1b[m\n\n",
                        "  \x1b[36m7 件の依頼があります\x1b[m\n"}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), requestFileWithout(index)));
    for (const KeptRecord& kept : keptRecords()) {
        if (!kept.body.empty()) {
            // Identity is decided by address, which works because keptRecords() returns a
            // reference to one static vector. For DOWN, whose body is empty, no element that
            // reaches this line is the withdrawn one, so the seven body files must still exist.
            EXPECT_EQ(result.exists(kept.body), &kept != &withdrawn) << kept.body;
        }
    }
    // The upload file an UP record names is not a body.
    EXPECT_TRUE(result.exists("up/PROG.LZH"));
    EXPECT_TRUE(result.exists(kUnrecordedPath));
    EXPECT_FALSE(result.exists("txt/AB.$$$"));
}

// Range excludes its end, so 0 to 7 are run; the 8 has to follow the size of keptRecords(), since
// a larger value would index past the vector.
INSTANTIATE_TEST_SUITE_P(EveryKind, ReviewWithdraw, ::testing::Range<size_t>(0, 8), [](const auto& testCase) {
    return std::string(keptRecords()[testCase.param].kind);
});

struct NamedBodyCase {
    const char* name;
    std::string named;   // the record's "FILE :"
    std::string onDisk;  // the file it names
    bool deleted;
};

class ReviewWithdrawNamedBody : public ::testing::TestWithParam<NamedBodyCase> {};

// D deletes only a body file in the text directory itself under a body
// file's name; for any other file the record goes and the file stays, in
// one line.
TEST_P(ReviewWithdrawNamedBody, DeletesOnlyABodyFileOfTheTextDirectory) {
    const NamedBodyCase& c = GetParam();
    Scenario scenario = reviewScenario("D 1\nY\nQ\n");
    const std::string record = requestRecord("件名", "", "AB000001", "MAIL", c.named);
    // Just the first record is exchanged, so whatever file it names, the request file left after D
    // 1 must equal requestFileWithout(0).
    scenario.files["txt/AB.SIM"] = record + requestFileWithout(0);
    scenario.files[c.onDisk] = "the user's own";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    const std::string kept =
        "  \x1b[33m" + c.named +
        " はテキストディレクトリの本文ファイルではないので、削除せずに残しました。\x1b[m\n";
    // One contiguous string is expected: when the file is deleted, the blank line follows the
    // withdrawal message directly, which rules out a notice about a kept file between them.
    EXPECT_TRUE(containsInOrder(
        result.output, {"  \x1b[33m依頼 1 を取り消しました。\x1b[m\n" + (c.deleted ? "" : kept) + "\n"}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), requestFileWithout(0)));
    EXPECT_EQ(result.exists(c.onDisk), !c.deleted);
}

// The first four names fail on directory or file name, such as AB_1.TXT in a directory below txt.
// The last differs from txt/AB_0.TXT in path form and letter case yet names the same body, so the
// match has to resolve the path and ignore case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewWithdrawNamedBody,
    ::testing::Values(
        NamedBodyCase{"OutsideTheTextDirectory", "elsewhere/AB_1.TXT", "elsewhere/AB_1.TXT", false},
        NamedBodyCase{"BelowTheTextDirectory", "txt/sub/AB_1.TXT", "txt/sub/AB_1.TXT", false},
        NamedBodyCase{"NotABodyFileName", "txt/notes.txt", "txt/notes.txt", false},
        NamedBodyCase{"ABodyNameAfterAColon", "txt/x:AB_1.TXT", "txt/x:AB_1.TXT", false},
        NamedBodyCase{"TheTextDirectorySpeltAnotherWay", "./txt/../txt/ab_0.txt", "txt/AB_0.TXT", true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Both questions default to no: N answers the one for record 1, an empty line the one for entry 9,
// the unrecorded body. Hence two cancellations are counted and both files stay.
TEST(ReviewWithdrawAnswer, AnythingButYChangesNothing) {
    RunResult result = runScenario(reviewScenario("D 1\nN\nD 9\n\nQ\n"));
    expectOrderlyEnd(result);
    EXPECT_EQ(occurrences(result.output, kCancelled), 2);
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
    EXPECT_TRUE(result.exists("txt/AB_0.TXT"));
    EXPECT_TRUE(result.exists(kUnrecordedPath));
}

TEST(ReviewWithdrawAnswer, TheLastRecordLeavesAnEmptyRequestFile) {
    Scenario scenario = reviewScenario("D 1\nY\nQ\n");
    // With a single record in the file, withdrawing it must leave a file of zero bytes, not remove
    // the file.
    scenario.files["txt/AB.SIM"] = keptRecords()[0].record;
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(result.exists("txt/AB.SIM"));
    EXPECT_EQ(result.file("txt/AB.SIM"), "");
    EXPECT_FALSE(result.exists("txt/AB_0.TXT"));
}

// Two records share txt/AB_0.TXT. Withdrawing the first must not delete the body, because the
// second would then name a file that is gone.
TEST(ReviewWithdrawAnswer, ABodyAnotherRecordNamesIsKept) {
    Scenario scenario = reviewScenario("D 1\nY\nQ\n");
    scenario.files["txt/AB.SIM"] =
        keptRecords()[0].record + requestRecord("写し", "", "AB000002", "MAIL", "txt/AB_0.TXT");
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(
        sameBytes(result.file("txt/AB.SIM"), requestRecord("写し", "", "AB000002", "MAIL", "txt/AB_0.TXT")));
    EXPECT_TRUE(result.exists("txt/AB_0.TXT"));
}

// Eight records come first in the numbering, so entry 9 is the unrecorded body. It has no record
// to take out, hence the request file must stay identical.
TEST(ReviewUnrecorded, DeletingRemovesOnlyThatFile) {
    RunResult result = runScenario(reviewScenario("D 9\nY\nQ\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(
        containsInOrder(result.output, {"\x1b[36mtxt/AB_9.TXT を削除しますか？\x1b[m (Y/\x1b[33m[N]\x1b[m) >",
                                        "  \x1b[33mtxt/AB_9.TXT を削除しました。\x1b[m\n"}));
    EXPECT_FALSE(result.exists(kUnrecordedPath));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
}

struct RecordCase {
    const char* name;
    // What is typed after "A 9": the kind, the fields that kind asks for, and a last empty line
    // that accepts the [Y] of the confirmation.
    std::string answers;
    std::string record;
};

class ReviewRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ReviewRecord, AsksAsComposingDoesAndAppendsTheRecord) {
    RunResult result = runScenario(reviewScenario("A 9\n" + GetParam().answers + "Q\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"\x1b[36m依頼の種類は？\x1b[m (\x1b[33mMAIL,ENTER,RES,PROF,GATHER,[RET]:中止\x1b[m) >",
         "\x1b[36m書き込みますか？\x1b[m (\x1b[33m[Y]\x1b[m/N) >", "  \x1b[33m書き込みました。\x1b[m\n",
         "  \x1b[36m9 件の依頼があります\x1b[m\n"}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile() + GetParam().record));
    EXPECT_TRUE(sameBytes(result.file(kUnrecordedPath), kUnrecordedBody));
}

// The answers are normalised on their way into the record: ab000002 becomes AB000002 and board 007
// becomes 7, while the message number 0012 keeps its zeros. PROF asks for no fields, so its kind
// is followed directly by the confirmation.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReviewRecord,
    ::testing::Values(RecordCase{"Mail", "mail\nab000002\n題名\n\n",
                                 requestRecord("題名", "", "AB000002", "MAIL", kUnrecordedPath)},
                      RecordCase{"Enter", "ENTER\n007\n題名\n\n",
                                 requestRecord("題名", "7", "", "ENTER", kUnrecordedPath)},
                      RecordCase{"Res", "RES\n5\n0012\n題名\n\n",
                                 requestRecord("題名", "5", "0012", "RES", kUnrecordedPath)},
                      RecordCase{"Prof", "PROF\n\n", requestRecord("", "", "", "PROF", kUnrecordedPath)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct RefusedRecordCase {
    const char* name;
    std::string answers;
    std::string line;
};

class ReviewRecordRefused : public ::testing::TestWithParam<RefusedRecordCase> {};

TEST_P(ReviewRecordRefused, SaysWhyAndChangesNothing) {
    // The answers stop at the refused one, so the Q appended here is read as a command only if the
    // refusal ends the questions and returns to the prompt.
    RunResult result = runScenario(reviewScenario(GetParam().answers + "Q\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {GetParam().line}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
    EXPECT_TRUE(sameBytes(result.file(kUnrecordedPath), kUnrecordedBody));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReviewRecordRefused,
    ::testing::Values(
        // The request file already holds the one last word.
        RefusedRecordCase{"SecondLastWord", "A 9\nLAST\n", "  \x1b[31m種類の指定が違います。\x1b[m\n"},
        RefusedRecordCase{"NoKind", "A 9\n\n", kCancelled},
        RefusedRecordCase{"BoardThatIsNoNumber", "A 9\nENTER\nabc\n",
                          "\x1b[31mボードの指定が違います。\x1b[m\n"},
        RefusedRecordCase{"NoMessageNumber", "A 9\nRES\n5\n\n", kCancelled},
        RefusedRecordCase{"ConfirmationN", "A 9\nPROF\nN\n", "  \x1b[31m書き込みを中止しました。\x1b[m\n"},
        RefusedRecordCase{"ARecordIsNoUnrecordedBody", "A 2\n",
                          "  \x1b[31m依頼 2 は未登録の本文ではありません。\x1b[m\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ReviewRecordKinds, OnlyTheKindsTheConverterAcceptsAreOffered) {
    Scenario scenario = reviewScenario("A 9\nMAIL\nQ\n");
    // The converter's own list narrows the offered kinds: MAIL, accepted in the Mail case above,
    // is now refused as a wrong kind.
    scenario.files["cnv.DAT"] = "ENTER PROF\r\n";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {"(\x1b[33mENTER,PROF,[RET]:中止\x1b[m) >MAIL\n\n",
                                                "  \x1b[31m種類の指定が違います。\x1b[m\n"}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRequestFile()));
}

TEST(ReviewRecordKinds, TheSignUpIsAddedAsComposingAddsIt) {
    Scenario scenario = reviewScenario("A 9\nGATHER\n\nQ\n");
    addNetLine(scenario, "ｻｲﾝｱｯﾌﾟ→\"--- sign ---\"");
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    // With a sign-up set for the net, recording does change the body file: its old text stays in
    // front, and an empty line, the sign-up and a closing "//" are added.
    EXPECT_TRUE(
        sameBytes(result.file(kUnrecordedPath), kUnrecordedBody + crlfLines({"", "--- sign ---", "//"})));
}

TEST(ReviewNumbering, ALaterRunContinuesAboveEveryNumberStillNamed) {
    // The review withdraws the UP record, whose detail text has the highest
    // number; the run after it, in the same directory, composes a profile.
    Scenario scenario = session_test::sessionScenario({session_test::captureLog({})}, "\nP\n\nO\nY\n");
    Scenario review = reviewScenario("D 7\nY\nQ\n");
    // Without AB_9.TXT the highest number left after the withdrawal is 5, so the next body has to
    // be AB_6.TXT.
    review.files.erase(kUnrecordedPath);
    review.files.erase("up/PROG.LZH");
    review.keep = true;
    RunResult reviewed = runScenario(review);
    expectOrderlyEnd(reviewed);
    EXPECT_TRUE(containsInOrder(reviewed.output, {"を取り消しました。"}));
    // The second run must meet the txt/ files the review left, not a fresh set. The definition and
    // editor script are then taken over, because this scenario was built without the review's
    // editor line.
    std::erase_if(scenario.files, [](const auto& file) { return file.first.starts_with("txt/"); });
    scenario.files["QLM.DEF"] = review.files["QLM.DEF"];
    scenario.executables = review.executables;
    scenario.directory = reviewed.directory;
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {"  \x1b[36m7 件の依頼があります\x1b[m\n"}));
    // Index 6 is the UP record; its number 6 is free again once its detail text is deleted, so the
    // new profile gets AB_6.TXT, behind the seven remaining records.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"),
                          requestFileWithout(6) + requestRecord("", "", "", "PROF", "txt/AB_6.TXT")));
}

}  // namespace
