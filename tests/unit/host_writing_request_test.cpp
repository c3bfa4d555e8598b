// The request file, body numbering, the write confirmation with the sign-up
// and the compose sequence.
#include <sys/resource.h>

#include <csignal>
#include <vector>

#include "console/run_config.h"
#include "host/request_file.h"
#include "tests/unit/host_writing_fixture.h"

using namespace writing_test;

namespace {

using RequestFile = WritingRun;

// Tests the layers under the writing commands: file names, records, the meaning of the
// confirmation answer, compose and the title field. In compose a free body number is found, the
// editor fills that file, the answer keeps or drops it, and a kept body gets its sign-up and a
// record. The counter run.bodyCounter ties these together: after a kept body it stands one past
// the number used, and after an aborted one it has not moved. The tests that end the program run
// in a child process, so the files can be inspected afterwards.
const std::string kAbortedLine = "  \x1b[31m書き込みを中止しました。\x1b[m\n";
const std::string kWrittenLine = "  \x1b[33m書き込みました。\x1b[m\n";
const std::string kBody = "Hello\r\nWorld\r\n";

TEST_F(RequestFile, NamesAreTheTextDirectoryAndPrefixWithTheCounterInDecimal) {
    // The parts are joined as they are, so the directory must bring its own slash; an empty one
    // gives a bare file name.
    run.textDirectory = "txt/";
    EXPECT_EQ(workBaseName(), "txt/AB");
    EXPECT_EQ(requestFilePath(), "txt/AB.SIM");
    EXPECT_EQ(bodyFilePath(), "txt/AB_0.TXT");
    run.bodyCounter = 12;
    EXPECT_EQ(bodyFilePath(), "txt/AB_12.TXT");
    run.textDirectory.clear();
    EXPECT_EQ(requestFilePath(), "AB.SIM");
}

TEST_F(RequestFile, FirstRecordCreatesTheFileAndLaterOnesAppendWithExactTags) {
    ASSERT_FALSE(exists("txt/AB.SIM"));
    appendRecord("", "", "", "PROF", "x_0.TXT");
    // The fields are text, not numbers: 0034 keeps its zeros.
    appendRecord("タイトル", "12", "0034", "RES", "x_1.TXT");
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("", "", "", "PROF", "x_0.TXT") +
                                                  record("タイトル", "12", "0034", "RES", "x_1.TXT")));
    // Compared again with the bytes spelled out, so that a mistake in the record() helper cannot
    // hide one in appendRecord.
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"),
                          "TITLE:\r\nBOARD:\r\nRES  :\r\nTYPE :PROF\r\nFILE :x_0.TXT\r\n\r\n"
                          "TITLE:タイトル\r\nBOARD:12\r\nRES  :0034\r\nTYPE :RES\r\nFILE :x_1.TXT\r\n\r\n"));
}

// Only the exact strings N and W have a meaning of their own. NO begins with N and still writes
// with the sign-up.
TEST(WriteChoice, NAbortsWWritesWithoutSignUpAnythingElseWithIt) {
    EXPECT_EQ(writeChoiceOf("N"), WriteChoice::abort);
    EXPECT_EQ(writeChoiceOf("W"), WriteChoice::withoutSignUp);
    EXPECT_EQ(writeChoiceOf(""), WriteChoice::withSignUp);
    EXPECT_EQ(writeChoiceOf("Y"), WriteChoice::withSignUp);
    EXPECT_EQ(writeChoiceOf("X"), WriteChoice::withSignUp);
    EXPECT_EQ(writeChoiceOf("NO"), WriteChoice::withSignUp);
}

// A sign-up configuration, the confirmation answer and the body left.
struct SignUpCase {
    // Becomes the test's name, so it must be unique and made of letters and digits.
    const char* name;
    uint8_t kind;
    const char* text;               // literal text or sign-up file name
    const char* signUpFile;         // content of sign.txt, or nullptr for none
    const char* answer;             // typed at the confirmation
    std::vector<std::string> tail;  // lines after the editor's body
};

// WithParamInterface adds the parameter without a second ::testing::Test base, which WritingRun
// already brings.
class ConfirmationAndSignUp : public WritingRun, public ::testing::WithParamInterface<SignUpCase> {};

TEST_P(ConfirmationAndSignUp, BodyEndsWithTheSignUpAsConfigured) {
    const SignUpCase& c = GetParam();
    run.signUpKind = c.kind;
    run.signUpText = c.text;
    // Only a file name gets the directory in front. An empty one is left empty, or the case
    // without a name would hand over the directory's path instead.
    if (c.kind == signUpFile && c.text[0] != '\0') {
        run.signUpText = dir + "/" + c.text;
    }
    // A null pointer means that sign.txt does not exist, an empty string that it exists with no
    // content.
    if (c.signUpFile != nullptr) {
        put("sign.txt", c.signUpFile);
    }
    const std::string screen = screenOf(std::string(c.answer) + "\n", [] { compose("t", "", "", "PROF"); });
    // W is offered only when there is a sign-up to leave out. Typed without one, as in NoSignUpW,
    // it still writes the body.
    const std::string prompt = c.kind == signUpNone
                                   ? "\x1b[36m書き込みますか？\x1b[m (\x1b[33m[Y]\x1b[m/N) >"
                                   : "\x1b[36m書き込みますか？\x1b[m (\x1b[33m[Y]\x1b[m/W/N) >";
    EXPECT_TRUE(containsInOrder(screen, {prompt, kWrittenLine}));
    EXPECT_TRUE(sameBytes(file("txt/AB_0.TXT"), kBody + (c.tail.empty() ? "" : crlfLines(c.tail))));
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("t", "", "", "PROF", run.textDirectory + "AB_0.TXT")));
    EXPECT_EQ(run.bodyCounter, 1);
}

// The sign-up is a blank line, the text and a closing //. A file that already ends in // gets no
// second one, a last line without CR LF is completed, and an empty, missing or unnamed file leaves
// just the blank line and //.
INSTANTIATE_TEST_SUITE_P(
    SignUps, ConfirmationAndSignUp,
    ::testing::Values(
        SignUpCase{"NoSignUpEmptyAnswer", signUpNone, "", nullptr, "", {}},
        SignUpCase{"NoSignUpW", signUpNone, "", nullptr, "w", {}},
        SignUpCase{
            "LiteralEmptyAnswer", signUpLiteral, "--- sign ---", nullptr, "", {"", "--- sign ---", "//"}},
        SignUpCase{
            "LiteralOtherAnswer", signUpLiteral, "--- sign ---", nullptr, "x", {"", "--- sign ---", "//"}},
        SignUpCase{"LiteralLowerW", signUpLiteral, "--- sign ---", nullptr, "w", {}},
        SignUpCase{"LiteralUpperW", signUpLiteral, "--- sign ---", nullptr, "W", {}},
        SignUpCase{
            "FileLines", signUpFile, "sign.txt", "山田\r\nAB012345\r\n", "", {"", "山田", "AB012345", "//"}},
        SignUpCase{"FileEndingInEndMark", signUpFile, "sign.txt", "山田\r\n//\r\n", "y", {"", "山田", "//"}},
        SignUpCase{"FileWithoutFinalLineEnd", signUpFile, "sign.txt", "abc", "", {"", "abc", "//"}},
        SignUpCase{"EmptyFile", signUpFile, "sign.txt", "", "", {"", "//"}},
        SignUpCase{"MissingFile", signUpFile, "sign.txt", nullptr, "", {"", "//"}},
        SignUpCase{"EmptyFileName", signUpFile, "", nullptr, "", {"", "//"}}),
    [](const ::testing::TestParamInfo<SignUpCase>& test_case) { return std::string(test_case.param.name); });

TEST_F(RequestFile, NAtTheConfirmationDeletesTheBodyAndRecordsNothing) {
    run.signUpKind = signUpLiteral;
    run.signUpText = "sig";
    // The second round also shows that the first left nothing behind: the counter is 0 and no file
    // has to be stepped past.
    for (const char* answer : {"n\n", "N\n"}) {
        const std::string screen = screenOf(answer, [] { EXPECT_FALSE(compose("t", "1", "", "ENTER")); });
        EXPECT_TRUE(containsInOrder(screen, {"/N) >", "\n\n" + kAbortedLine + "\n"}));
        EXPECT_FALSE(exists("txt/AB_0.TXT"));
        EXPECT_FALSE(exists("txt/AB.SIM"));
        EXPECT_EQ(run.bodyCounter, 0);
    }
}

TEST_F(RequestFile, EditorLeftWithoutSavingAbortsWithoutAsking) {
    editor(kEditorLeaves);
    // No key is typed and the whole screen is compared, so a confirmation would be noticed.
    const std::string screen = screenOf("", [] { EXPECT_FALSE(compose("", "", "", "PROF")); });
    EXPECT_TRUE(sameBytes(screen, "\n" + kAbortedLine + "\n"));
    EXPECT_FALSE(exists("txt/AB.SIM"));
    EXPECT_EQ(run.bodyCounter, 0);
}

TEST_F(RequestFile, AbortedCompositionLeavesNoGapInTheBodyNumbers) {
    // The first text takes number 0. The second is refused at the confirmation and the third never
    // saved, so the fourth takes 1 and the counter ends at 2.
    screenOf("\n", [] { compose("one", "", "", "PROF"); });
    screenOf("n\n", [] { compose("two", "", "", "PROF"); });
    editor(kEditorLeaves);
    screenOf("", [] { compose("three", "", "", "PROF"); });
    editor(kEditorWrites);
    screenOf("\n", [] { compose("four", "", "", "PROF"); });
    const std::string base = run.textDirectory + "AB";
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("one", "", "", "PROF", base + "_0.TXT") +
                                                  record("four", "", "", "PROF", base + "_1.TXT")));
    EXPECT_TRUE(sameBytes(file("txt/AB_1.TXT"), kBody));
    EXPECT_FALSE(exists("txt/AB_2.TXT"));
    EXPECT_EQ(run.bodyCounter, 2);
}

TEST_F(RequestFile, BodyFilesThatExistAreSteppedPastNeverReused) {
    put("txt/AB_0.TXT", "saved before a hang-up\r\n");
    put("txt/AB_1.TXT", "named by a record\r\n");
    // The appending editor would show a reused file by the answer added to it. Numbers 0 and 1 are
    // taken, so the body becomes AB_2.TXT and the counter 3.
    editor(kEditorAppends);
    screenOf("\n", [] { compose("", "", "", "PROF"); });
    EXPECT_TRUE(sameBytes(file("txt/AB_0.TXT"), "saved before a hang-up\r\n"));
    EXPECT_TRUE(sameBytes(file("txt/AB_1.TXT"), "named by a record\r\n"));
    EXPECT_TRUE(sameBytes(file("txt/AB_2.TXT"), "my answer\r\n"));
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("", "", "", "PROF", run.textDirectory + "AB_2.TXT")));
    EXPECT_EQ(run.bodyCounter, 3);
}

TEST_F(RequestFile, NoNumberLeftStopsWritingWithALine) {
    put("txt/AB_2147483647.TXT", "the last one\r\n");
    run.bodyCounter = kLastBodyNumber;
    editor(kEditorAppends);
    // Starts as true, so the false checked below can only come from compose.
    bool written = true;
    const std::string screen = screenOf("\n", [&written] { written = compose("", "", "", "PROF"); });
    EXPECT_FALSE(written);
    EXPECT_TRUE(sameBytes(screen, "\n  \x1b[31m" + run.textDirectory +
                                      "AB_*.TXT の番号が残っていないため、書き込めません。\x1b[m\n\n"));
    EXPECT_FALSE(exists("txt/AB.SIM"));
    // Stepping past the last taken number leaves the counter one above it, so its type has to hold
    // that value.
    EXPECT_EQ(run.bodyCounter, kLastBodyNumber + 1);
}

// The field's rest is blanked after Return, so no ruler stays on the screen.
TEST_F(RequestFile, TitlePromptDrawsItsFieldAndReturnsTheTextAsTyped) {
    std::string title;
    const std::string screen = screenOf("Re: abc\n", [&title] { title = readTitle(); });
    EXPECT_EQ(title, "Re: abc");
    // Seven characters are typed, so 61 blanks cover what is left of the 68 underscores.
    EXPECT_TRUE(sameBytes(screen, "\x1b[36mﾀｲﾄﾙ\x1b[m >" + std::string(68, '_') +
                                      "\r\x1b[36mﾀｲﾄﾙ\x1b[m >Re: abc" + std::string(61, ' ') + "\n"));
}

// A title takes no more bytes than its field of 68 shows.
TEST_F(RequestFile, TitleStopsAtTheEndOfItsField) {
    std::string title;
    const std::string screen = screenOf(std::string(70, 't') + "\n", [&title] { title = readTitle(); });
    EXPECT_EQ(title, std::string(68, 't'));
    // Of the 70 characters typed two do not fit; each is dropped with a bell and the Return still
    // ends the input.
    EXPECT_TRUE(screen.ends_with(std::string(68, 't') + "\a\a\n"));
}

TEST_F(RequestFile, TextDirectoryWhereTheFileCannotBeCreatedEndsTheRun) {
    // Nothing creates this directory, so the request file cannot be opened and the program exits
    // with code 3.
    run.textDirectory = dir + "/missing/";
    EXPECT_EXIT(appendRecord("", "", "", "PROF", "f"), ::testing::ExitedWithCode(3), "");
}

// With a file size limit in the middle of a record the request file keeps
// its earlier records and no part of the new one.
TEST_F(RequestFile, WriteFailureInTheMiddleOfARecordLeavesTheEarlierRecordsWhole) {
    appendRecord("first", "1", "", "ENTER", "a_0.TXT");
    const std::string before = file("txt/AB.SIM");
    // Only the child process gets the limit. SIGXFSZ is ignored there, since by default it would
    // kill the process before the failed write could be handled. Room for 20 more bytes cuts the
    // new record within its title, after "TITLE:" and 14 characters.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = before.size() + 20;
            setrlimit(RLIMIT_FSIZE, &limit);
            appendRecord("second title that does not fit", "2", "", "ENTER", "a_1.TXT");
        },
        ::testing::ExitedWithCode(101), "");
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), before));
}

}  // namespace
