// Replies from the reader: the body starts as the quoted message, the title
// rules of R, W and M, the record of each, and the reader prompt coming back
// for the same message.
#include "host/message_store.h"
#include "host/reader.h"
#include "host/replies.h"
#include "host/request_file.h"
#include "tests/unit/host_writing_fixture.h"
#include "tests/unit/kept_messages.h"

using namespace writing_test;

namespace {

// The message as the reader keeps it, host colour codes included. The #012 and No.0345 in it agree
// with the board and number SetUp gives the message in hand.
const std::string kQuoted =
    crlfLines({">>>Read subjects:", ">>>", ">>>\x1b[m(\x1b[32m#012\x1b[m) \x1b[33mNo.0345",
               ">>>Name : AB012345 山田", ">>>", ">>>Title : テスト", ">>>本文です"});
// The body starts as the quoted message without the host's colour codes.
const std::string kQuotedBody =
    crlfLines({">>>Read subjects:", ">>>", ">>>(#012) No.0345", ">>>Name : AB012345 山田", ">>>",
               ">>>Title : テスト", ">>>本文です"});
// Must stay the text that kEditorAppends writes, since the expected bodies end with it.
const std::string kAnswer = "my answer\r\n";
// The title field as drawn: the prompt, 68 underscores, then a carriage return and the prompt
// again, so that what is typed overwrites the underscores from the left.
const std::string kTitleField = "\x1b[36mﾀｲﾄﾙ\x1b[m >" + std::string(68, '_') + "\r\x1b[36mﾀｲﾄﾙ\x1b[m >";

// Starts each test with one kept message that is both message 1 of the store and the message in
// hand, so a command finds its text through scan.currentMessage and its board, number, author and
// title through message.
struct Replies : WritingRun {
    void SetUp() override {
        WritingRun::SetUp();
        // The base fixture's script overwrites the body file; appending lets the tests see what
        // the file held before the editor ran.
        editor(kEditorAppends);
        forgetMessages();
        std::vector<std::string> quoted;
        // Relies on kQuoted ending in CR LF: if find returned npos, adding 2 would wrap round to 1
        // and the loop would never end.
        for (size_t at = 0; at < kQuoted.size();) {
            const size_t end = kQuoted.find("\r\n", at);
            quoted.push_back(kQuoted.substr(at, end - at));
            at = end + 2;
        }
        keepMessages(dir + "/TEST.LOG", {quoted}, "");
        // The board list the commands search: 5 and 12 exist, 99 does not, and the names are
        // padded with blanks.
        put("tmp/BOARD.$$$", crlfLines({"#005 GENERAL   ", "#012 ﾃｽﾄ      "}));
        scan = ScanState{};
        scan.messageCount = 1;
        scan.currentMessage = 1;
        message = MessageInHand{};
        message.board = 12;
        message.number = 345;
        message.authorId = "AB012345";
        message.title = "テスト";
    }

    // Runs the reply and checks that the reader prompt comes back.
    std::string reply(const std::string& keys, void (*command)()) {
        // Both values are set to something other than the expected result, so the checks below
        // show that the command itself changed them.
        scan.step = true;
        message.readerCommand = "R";
        // The keys go through one pipe shared by all tests, so a test must type just what its
        // command reads; a key left over would answer a later prompt.
        const std::string screen = screenOf(keys, command);
        EXPECT_FALSE(scan.step);
        EXPECT_EQ(message.readerCommand, " ");
        EXPECT_EQ(scan.currentMessage, 1);
        return screen;
    }

    // The path expected for body number n, where n is the value of run.bodyCounter when the reply
    // is written.
    std::string body(int n) const { return run.textDirectory + "AB_" + std::to_string(n) + ".TXT"; }
};

// The first Return ends the title, the second takes the default Y. The title fills 10 of the 68
// columns (4 single, 3 double), hence 58 blanks after it.
TEST_F(Replies, ResponseToABoardMessageStartsFromTheQuotedMessage) {
    const std::string screen = reply("Re: テスト\n\n", replyToMessage);
    EXPECT_TRUE(containsInOrder(
        screen, {"\x1b[32mレスポンスを返します\x1b[m (\x1b[33m[RET]:タイトルを変更しない)\x1b[m\n"
                 "\x1b[36mﾀｲﾄﾙ\x1b[m >テスト\n" +
                 kTitleField + "Re: テスト" + std::string(58, ' ') +
                 "\n\n\n\x1b[36m書き込みますか？\x1b[m (\x1b[33m[Y]\x1b[m/N) >\n\n" +
                 "  \x1b[33m書き込みました。\x1b[m\n\n"}));
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("Re: テスト", "12", "345", "RES", body(0))));
    EXPECT_TRUE(sameBytes(file("txt/AB_0.TXT"), kQuotedBody + kAnswer));
    EXPECT_EQ(run.bodyCounter, 1);
}

// A message holding controls (NUL, BS, BEL, DEL, SO, an 8-bit CSI, a title
// change) is quoted without them; TAB, the line ends and the double-byte
// characters whose bytes lie among the controls stay.
TEST_F(Replies, QuotedBodyHoldsNoControlByteButTab) {
    using namespace std::string_literals;
    // Numbers run on over repeated keeping, so without this the new message would be number 2 and
    // the reply would still quote message 1.
    forgetMessages();
    // The literal is split so that a hex escape does not swallow the letter after it, and the s
    // suffix keeps the text after the NUL. The byte 9B goes before "0", which cannot end a
    // double-byte character, but stays before 40, which can.
    keepMessages(dir + "/TEST.LOG",
                 {{">>>Title : \x1b]0;owned\aテスト",
                   ">>>a\0b\bc\ad\x7f"
                   "e\x0e"
                   "f\x9b"
                   "0c"s,
                   ">>>\tタブ\x1b[31mム\x9b\x40"}},
                 "");
    reply("t\n\n", replyToMessage);
    EXPECT_TRUE(sameBytes(file("txt/AB_0.TXT"),
                          crlfLines({">>>Title : テスト", ">>>abcdef0c", ">>>\tタブム\x9b\x40"}) + kAnswer));
}

// Only a mail reply makes up a title from an empty one; here the record's title is empty too.
TEST_F(Replies, EmptyTitleOfABoardResponseStaysEmpty) {
    message.board = 7;
    message.number = 12;
    reply("\n\n", replyToMessage);
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("", "7", "12", "RES", body(0))));
}

// For a mail the RES field carries the author's ID and BOARD is left empty.
TEST_F(Replies, ReplyToAMailWithEmptyTitleTakesResAndTheMailTitle) {
    message.isMail = true;
    message.board = 0;
    message.number = 0;
    reply("\n\n", replyToMessage);
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("Res:テスト", "", "AB012345", "MAIL", body(0))));
    EXPECT_TRUE(sameBytes(file("txt/AB_0.TXT"), kQuotedBody + kAnswer));
}

// The keys in turn: the list, board 5, an empty title, the default Y. The automatic title names
// the source message, board 12 padded to three digits and number 345 to four, while the record
// names the target board.
TEST_F(Replies, PostToAnotherBoardShowsTheListOnQuestionMarkAndTakesTheAutomaticTitle) {
    const std::string boardPrompt =
        "\x1b[36mボード番号またはボード名は？\x1b[m (\x1b[33m?:ﾘｽﾄ [RET]:中止\x1b[m) >";
    const std::string screen = reply("?\n#5\n\n\n", postToOtherBoard);
    EXPECT_TRUE(containsInOrder(
        screen, {boardPrompt + "?\n\n#005 GENERAL   \n#012 ﾃｽﾄ      \n\n" + boardPrompt +
                 "#5\n\n\x1b[32mレスポンスを返します\x1b[m (\x1b[33m[RET]:タイトルを自動生成)\x1b[m\n"
                 "\x1b[36mﾀｲﾄﾙ\x1b[m >RoraRIR #012[0345]:テスト\n" +
                 kTitleField + std::string(68, ' ') + "\n\n"}));
    EXPECT_TRUE(
        sameBytes(file("txt/AB.SIM"), record("RoraRIR #012[0345]:テスト", "5", "", "ENTER", body(0))));
    EXPECT_TRUE(sameBytes(file("txt/AB_0.TXT"), kQuotedBody + kAnswer));
}

// Typing "general" finds the padded "GENERAL", so neither case nor trailing blanks count, and the
// record holds the board's number.
TEST_F(Replies, PostToAnotherBoardKeepsATypedTitleAndFindsBoardsByName) {
    reply("general\n新題\n\n", postToOtherBoard);
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("新題", "5", "", "ENTER", body(0))));
}

TEST_F(Replies, BoardNotFoundOrNoneGivenGoesBackToTheReader) {
    std::string screen = reply("99\n", postToOtherBoard);
    EXPECT_TRUE(containsInOrder(screen, {"99\n\n\x1b[31mボードの指定が違います。\x1b[m\n\n"}));
    screen = reply("\n", postToOtherBoard);
    EXPECT_TRUE(containsInOrder(screen, {">\n\n\x1b[31m中止します。\x1b[m\n\n"}));
    EXPECT_TRUE(lacks(screen, "ﾀｲﾄﾙ"));
    EXPECT_FALSE(exists("txt/AB.SIM"));
    EXPECT_FALSE(exists("txt/AB_0.TXT"));
}

TEST_F(Replies, MailToTheAuthorWithTheAutomaticTitle) {
    message.board = 3;
    message.number = 7;
    const std::string screen = reply("\n\n", mailToAuthor);
    EXPECT_TRUE(containsInOrder(screen, {"\x1b[32mこの文章の作者へメールを送ります\x1b[m\n\n" + kTitleField +
                                         std::string(68, ' ') + "\n\n"}));
    EXPECT_TRUE(
        sameBytes(file("txt/AB.SIM"), record("RoraRIR #003[0007]:テスト", "", "AB012345", "MAIL", body(0))));
}

// The second reply shows that the number was kept: its body is again AB_0.
TEST_F(Replies, NAtTheConfirmationDeletesTheBodyAndKeepsTheNumber) {
    const std::string screen = reply("t\nn\n", replyToMessage);
    EXPECT_TRUE(containsInOrder(screen, {"/N) >n\n\n  \x1b[31m書き込みを中止しました。\x1b[m\n\n"}));
    EXPECT_FALSE(exists("txt/AB_0.TXT"));
    EXPECT_FALSE(exists("txt/AB.SIM"));
    EXPECT_EQ(run.bodyCounter, 0);
    reply("t\n\n", mailToAuthor);
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("t", "", "AB012345", "MAIL", body(0))));
}

// The second reply answers W, which writes the body without the sign-up. It takes the next body
// number, and its record follows the first in the same file.
TEST_F(Replies, SignUpIsAppendedUnlessTheAnswerIsW) {
    run.signUpKind = signUpLiteral;
    run.signUpText = "--- sign ---";
    reply("a\n\n", replyToMessage);
    reply("b\nw\n", replyToMessage);
    EXPECT_TRUE(
        sameBytes(file("txt/AB_0.TXT"), kQuotedBody + kAnswer + crlfLines({"", "--- sign ---", "//"})));
    EXPECT_TRUE(sameBytes(file("txt/AB_1.TXT"), kQuotedBody + kAnswer));
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("a", "12", "345", "RES", body(0)) +
                                                  record("b", "12", "345", "RES", body(1))));
}

TEST_F(Replies, NoBodyAtAllRecordsNothing) {
    // No message to copy and an editor that saves nothing.
    scan.currentMessage = 2;
    editor(kEditorLeaves);
    // Run without reply(), whose check expects message 1 to be current.
    scan.step = true;
    const std::string screen = screenOf("t\n\n", replyToMessage);
    EXPECT_TRUE(containsInOrder(screen, {"/N) >\n\n  \x1b[31m書き込みを中止しました。\x1b[m\n\n"}));
    EXPECT_FALSE(exists("txt/AB.SIM"));
    EXPECT_EQ(run.bodyCounter, 0);
    EXPECT_EQ(message.readerCommand, " ");
}

}  // namespace
