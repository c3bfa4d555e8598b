// Writing mail, new posts and the profile: the destination check, the texts
// around the composition and the records they leave.
#include "host/connection.h"
#include "host/mail.h"
#include "host/posting.h"
#include "host/request_file.h"
#include "tests/unit/host_writing_fixture.h"

using namespace writing_test;

namespace {

// Drives the mail, new-post and profile commands with typed keys and compares the screen, the
// request record and the body with exact bytes. The destination check comes first, alone, from a
// table of prefix, destination and own ID length. The later tests type their keys before the
// command starts, then read txt/AB.SIM and the body it names. Settings pass through the globals
// run and connection; the fixture resets run but not connection, so a test that depends on the ID
// length sets it itself.
struct DestinationCase {
    const char* prefix;
    const char* destination;  // already upper-cased, as the menu passes it
    int16_t ownLength;
    bool accepted;
};

TEST(DestinationCheck, AcceptsIdsOfTheOwnLengthWithThePrefixAndTheOperator) {
    const DestinationCase cases[] = {
        {"ABC", "ABC12345", 8, true},    // own length and prefix
        {"ABC", "ABC1234", 8, false},    // one short
        {"ABC", "ABC123456", 8, false},  // one long
        {"ABC", "XBC12345", 8, false},   // other prefix
        {"ABC", "SYSOP", 8, true},       // the operator
        {"ABC", "SYSOP2", 8, false},     // not the operator
        {"ABC", "anything", 0, true},    // no own ID found at login
        {"ABC", "X", 0, true},           // no own ID found at login
        {"", "ZZZZZ", 5, true},          // empty prefix: the length decides
        {"AB", "AB", 3, false},          // prefix alone is too short
    };
    // No fixture stands behind this test, so each row sets both globals. With length 8, ABC1234
    // has seven characters and is refused, while SYSOP passes with five.
    for (const DestinationCase& c : cases) {
        run.idPrefix = c.prefix;
        connection.userIdLength = c.ownLength;
        EXPECT_EQ(destinationAccepted(c.destination), c.accepted)
            << c.destination << " prefix " << c.prefix << " length " << c.ownLength;
    }
}

using Writing = WritingRun;

const std::string kIdPrompt = "\x1b[36m送り先ＩＤは？\x1b[m (\x1b[33m[RET]:中止\x1b[m) >";

TEST_F(Writing, MailDestinationIsRecordedUpperCased) {
    run.idPrefix = "ABC";
    connection.userIdLength = 8;
    // The three lines answer the destination, the title and the confirmation. The echo stays in
    // lower case; only the record has ABC12345, in its RES field.
    const std::string screen = screenOf("abc12345\nこんにちは\n\n", writeMail);
    EXPECT_TRUE(
        containsInOrder(screen, {kIdPrompt + "abc12345\n\n\n\x1b[36mﾀｲﾄﾙ\x1b[m >", "書き込みました。"}));
    EXPECT_TRUE(sameBytes(file("txt/ABC.SIM"),
                          record("こんにちは", "", "ABC12345", "MAIL", run.textDirectory + "ABC_0.TXT")));
    EXPECT_EQ(run.bodyCounter, 1);
}

TEST_F(Writing, OperatorInLowerCaseIsAccepted) {
    // SYSOP lacks the prefix AB and has five characters where eight are asked for, so only the
    // exception for the operator lets it through.
    connection.userIdLength = 8;
    screenOf("sysop\nq\n\n", writeMail);
    EXPECT_TRUE(
        sameBytes(file("txt/AB.SIM"), record("q", "", "SYSOP", "MAIL", run.textDirectory + "AB_0.TXT")));
}

TEST_F(Writing, WrongDestinationIsRefusedBeforeTheTitle) {
    connection.userIdLength = 8;
    // AB1 has the right prefix but three characters instead of eight. No title is typed: a command
    // that went on to ask for one would wait on the open pipe.
    const std::string screen = screenOf("AB1\n", writeMail);
    EXPECT_TRUE(containsInOrder(screen, {kIdPrompt + "AB1\n\n\n  \x1b[31mＩＤの指定が違います。\x1b[m\n\n"}));
    EXPECT_TRUE(lacks(screen, "ﾀｲﾄﾙ"));
    EXPECT_FALSE(exists("txt/AB.SIM"));
}

TEST_F(Writing, EmptyDestinationGivesUp) {
    const std::string screen = screenOf("\n", writeMail);
    EXPECT_TRUE(sameBytes(screen, kIdPrompt + "\n\n\n  \x1b[31m中止します。\x1b[m\n\n"));
}

TEST_F(Writing, NewPostRecordsTheBoardText) {
    screenOf("新規\n\n", [] { newPost("5"); });
    EXPECT_TRUE(
        sameBytes(file("txt/AB.SIM"), record("新規", "5", "", "ENTER", run.textDirectory + "AB_0.TXT")));
}

TEST_F(Writing, EmptyTitleIsRecordedAsTheTagAlone) {
    // The first Return leaves the title empty and the second confirms. No automatic title is
    // filled in for a new post.
    screenOf("\n\n", [] { newPost("12"); });
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("", "12", "", "ENTER", run.textDirectory + "AB_0.TXT")));
}

TEST_F(Writing, ProfileHasNoTitleQuestionAndEmptyFields) {
    const std::string screen = screenOf("\n", writeProfile);
    EXPECT_TRUE(lacks(screen, "ﾀｲﾄﾙ"));
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("", "", "", "PROF", run.textDirectory + "AB_0.TXT")));
    EXPECT_TRUE(sameBytes(file("txt/AB_0.TXT"), "Hello\r\nWorld\r\n"));
}

TEST_F(Writing, ProfileLeftUnsavedWritesNothing) {
    editor(kEditorLeaves);
    // No keys are needed, because an editor that leaves no body ends the command before the
    // confirmation.
    const std::string screen = screenOf("", writeProfile);
    EXPECT_TRUE(sameBytes(screen, "\n  \x1b[31m書き込みを中止しました。\x1b[m\n\n"));
    EXPECT_FALSE(exists("txt/AB.SIM"));
}

TEST_F(Writing, EmptyMessageNumberGivesUp) {
    const std::string screen = screenOf("\n", [] { responseByNumber("5"); });
    EXPECT_TRUE(sameBytes(screen,
                          "\x1b[36mレスポンスするメッセージの番号は？\x1b[m (\x1b[33m[RET]:中止\x1b[m) >\n\n"
                          "  \x1b[31m中止します。\x1b[m\n\n"));
}

}  // namespace
