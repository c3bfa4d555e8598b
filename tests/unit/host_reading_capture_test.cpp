// The message capture: what a message file holds, where a message ends, the
// filter that drops messages, a header that cannot be read, and the values
// taken from the header lines.
#include <string>
#include <vector>

#include "host/message_header.h"
#include "host/message_store.h"
#include "host/reader.h"
#include "tests/support/case_names.h"
#include "tests/unit/host_reading_fixture.h"
#include "tests/unit/kept_messages.h"

namespace {

using capture::Capture;
using capture::Mode;
using reading_test::fileOf;
using reading_test::ReadingRun;

// Message n of the store as a message file would hold it.
std::string kept(int n) {
    // A message that cannot be fetched marks the test as failed but does not stop it, and the
    // caller then compares whatever the text holds. A fatal assertion is not possible here, since
    // the function returns a value.
    std::string text;
    EXPECT_TRUE(messageText(n, text)) << n;
    return text;
}

struct MessageCapture : ReadingRun {
    // Opens the capture at its first line, as a scan finds it.
    void openAtFirstLine(const Capture& log) {
        // The log is written before its path is used to open it. A failed open leaves this
        // function but not the test that called it.
        writeCapture(log);
        assignFile(captureLog, run.captureLogPath);
        ASSERT_EQ(openRead(captureLog), 0);
        // Capturing a message starts from the line in hand, so the first line has to be read
        // before the first call.
        readCaptureLine(connection.currentLine);
        // The reset comes last, so tests make their own settings in the scan, such as the board to
        // skip, after this function.
        resetScanState();
    }
};

// The empty line in the middle of the body shows that an empty line does not end a message and is
// quoted like the others.
const capture::BoardMessage kMessage{5, 3, "AB00004", "題名", {"一行目", "", "三行目"}};

class QuoteString : public MessageCapture, public ::testing::WithParamInterface<const char*> {};

// The prompt ends the body and is not part of the file. The "end" line after it keeps the prompt
// from being the last line of the capture, which is a case of its own.
TEST_P(QuoteString, StandsBeforeEveryLineOfTheKeptMessage) {
    run.quoteString = GetParam();
    Capture log;
    log.add(capture::boardMessage(Mode::colour, kMessage))
        .line(capture::nextPrompt(Mode::colour))
        .line("end");
    openAtFirstLine(log);
    // A board that BN skips keeps its message without running the reader.
    scan.skippedBoard = 5;
    EXPECT_FALSE(captureMessage(kEveryBoard));
    std::vector<std::string> expected;
    // With an empty quote string the expected file equals the captured lines; with "> " the blank
    // must survive even before the empty body line.
    for (const std::string& line : capture::boardMessage(Mode::colour, kMessage)) {
        expected.push_back(run.quoteString + line);
    }
    EXPECT_TRUE(sameBytes(kept(1), fileOf(expected)));
    EXPECT_EQ(scan.messageCount, 1);
    EXPECT_EQ(scan.currentMessage, 1);
    // The prompt that ended the body is the current line.
    EXPECT_EQ(connection.currentLine, capture::nextPrompt(Mode::colour));
}

// The case names, in the order of the values.
std::string quoteStringName(const ::testing::TestParamInfo<const char*>& info) {
    // The names go by position, so a new value needs its name at the same place here, or the index
    // runs past the array. The strings themselves cannot serve, because a test name takes only
    // letters, digits and underscores.
    const char* const names[] = {"Default", "Empty", "TrailingBlank", "TenBytes"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Strings, QuoteString, ::testing::Values(">>>", "", "> ", "0123456789"),
                         quoteStringName);

// No prompt stands between the two messages. The first call stops with the second heading in hand,
// and the second call starts from that line without reading another, so the heading is not lost.
TEST_F(MessageCapture, BodyEndsAtTheNextHeadingWhichStartsTheNextMessage) {
    Capture log;
    log.add(capture::boardMessage(Mode::plain, kMessage));
    log.add(capture::boardMessage(Mode::plain, {5, 4, "AB00005", "次", {"次の本文"}}));
    log.line(capture::nextPrompt(Mode::plain)).line("end");
    openAtFirstLine(log);
    scan.skippedBoard = 5;
    EXPECT_FALSE(captureMessage(kEveryBoard));
    EXPECT_TRUE(isBoardHeading(connection.currentLine));
    EXPECT_FALSE(captureMessage(kEveryBoard));
    EXPECT_EQ(scan.messageCount, 2);
    EXPECT_NE(kept(2).find("次の本文"), std::string::npos);
    // The message's own heading starts at byte 3, behind the quote string. Searching from byte 10
    // skips it, so a match would be the heading of the next message taken into this one.
    EXPECT_EQ(kept(1).find("Read subjects: 005\r\n", 10), std::string::npos);
}

// No prompt follows the message, so its third body line is the last line of the capture. The file
// therefore ends with the quoted empty line before it.
TEST_F(MessageCapture, LastLineOfTheCaptureIsNeverPartOfTheBody) {
    Capture log;
    log.add(capture::boardMessage(Mode::plain, kMessage));
    openAtFirstLine(log);
    scan.skippedBoard = 5;
    EXPECT_FALSE(captureMessage(kEveryBoard));
    EXPECT_TRUE(sameBytes(
        kept(1),
        fileOf({">>>Read subjects: 005", ">>>------------------------------------------------------------",
                ">>>Board (#005) No.0003  1998/01/20 12:34", ">>>Author : AB00004 (handle)",
                ">>>------------------------------------------------------------", ">>>Title  : 題名",
                ">>>一行目", ">>>"})));
}

// The filter for every board covers board messages and not mail. The dropped mail is neither
// counted nor left in the store.
TEST_F(MessageCapture, MailIsDroppedBySearchOverAllBoards) {
    Capture log;
    log.add(capture::mail(Mode::plain, {"AB00005", "手紙", {"本文"}})).line(capture::nextPrompt(Mode::plain));
    log.line("end");
    openAtFirstLine(log);
    EXPECT_TRUE(captureMessage(kEveryBoard));
    EXPECT_EQ(scan.messageCount, 0);
    EXPECT_EQ(keptMessages(), 0);
}

// The message of board 3 does not pass the filter for board 5 and is read past up to the next
// heading. The result is false, with that heading in hand for the scan; reading on would lose the
// message it opens.
TEST_F(MessageCapture, DroppedMessageLeavesTheHeadingAfterItForTheScan) {
    Capture log;
    log.add(capture::boardMessage(Mode::plain, {3, 1, "AB00002", "他の板", {"本文"}}));
    log.add(capture::boardMessage(Mode::plain, kMessage)).line(capture::nextPrompt(Mode::plain)).line("end");
    openAtFirstLine(log);
    EXPECT_FALSE(captureMessage(5));
    EXPECT_EQ(scan.messageCount, 0);
    EXPECT_EQ(connection.currentLine, "Read subjects: 005");
}

// The From line has no colon, so the header stops there. The message has its number by then and
// keeps the four lines read, the bad one included, while the rest of the header stays unread in
// the capture.
TEST_F(MessageCapture, BadHeaderKeepsItsNumberedMessage) {
    Capture log;
    log.add({"Mail stacks: 1", "----", "No.0001", "From AB00005 without its marks", "----", "Subject : x"});
    log.line("end");
    openAtFirstLine(log);
    std::string screen = screenOf([] { EXPECT_TRUE(captureMessage(kMailOnly)); });
    EXPECT_TRUE(sameBytes(screen, "\n  \x1b[31mメッセージヘッダ読み込み失敗！\x1b[m\n\n"));
    EXPECT_EQ(scan.messageCount, 1);
    EXPECT_TRUE(sameBytes(kept(1), fileOf({">>>Mail stacks: 1", ">>>----", ">>>No.0001",
                                           ">>>From AB00005 without its marks"})));
    EXPECT_EQ(connection.currentLine, "From AB00005 without its marks");
}

// The leading blank is the point: a heading must start at the first byte of its line.
TEST_F(MessageCapture, OtherLinesAreNotMessages) {
    Capture log;
    log.add({" Read subjects: 005", "x"});
    openAtFirstLine(log);
    EXPECT_TRUE(captureMessage(kEveryBoard));
    EXPECT_EQ(scan.messageCount, 0);
    EXPECT_EQ(keptMessages(), 0);
}

// The argument is a count and not a single number: 2 removes files 1 and 2 and leaves 3.
TEST_F(ReadingRun, MessageFilesAreNumberedInTheTmpDirectory) {
    EXPECT_EQ(messageFilePath(12), dir + "/tmp/12.$$$");
    put("tmp/1.$$$", "a\r\n");
    put("tmp/2.$$$", "b\r\n");
    put("tmp/3.$$$", "c\r\n");
    eraseMessageFiles(2);
    EXPECT_FALSE(exists("tmp/1.$$$"));
    EXPECT_FALSE(exists("tmp/2.$$$"));
    EXPECT_TRUE(exists("tmp/3.$$$"));
}

// Zero in either number means that the line did not give one.
struct HeaderCase {
    std::string line;
    int board;
    int number;
};

class BoardLine : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BoardLine, GivesTheBoardAndMessageNumbers) {
    EXPECT_EQ(boardNumberOf(GetParam().line), GetParam().board) << toUtf8(GetParam().line);
    EXPECT_EQ(messageNumberOf(GetParam().line), GetParam().number) << toUtf8(GetParam().line);
}

// The numbers are taken at their full width: "(#005)" gives 5 and "No.0012" gives 12, but the
// short "(#5)" and "No.12" both give 0.
INSTANTIATE_TEST_SUITE_P(
    BothModes, BoardLine,
    ::testing::Values(HeaderCase{"Board (#005) No.0012  1998/01/20", 5, 12},
                      HeaderCase{"\x1b[32mBoard\x1b[m(\x1b[32m#123\x1b[m) \x1b[33mNo.4567\x1b[m", 123, 4567},
                      // The colour form takes its number after "[33mNo." only.
                      HeaderCase{"\x1b[m(\x1b[32m#005\x1b[m) No.0012", 5, 0},
                      HeaderCase{"Board (#5) No.12", 0, 12}, HeaderCase{"no marks at all", 0, 0}),
    NumberedCase{"Line"});

// The ID runs from the blank after the colon to the next blank. A title is split at its first
// colon, so "a : b" keeps the second one, and a line without a colon gives an empty title.
TEST(HeaderValues, AuthorIsTheWordAfterTheColon) {
    EXPECT_EQ(authorIdOf("Author : AB00004 (handle)"), "AB00004");
    EXPECT_EQ(authorIdOf("From : AB00005 [handle]"), "AB00005");
    // Without a blank after the ID the author is empty.
    EXPECT_EQ(authorIdOf("Author : AB00004"), "");
    EXPECT_EQ(titleOf("Title  : a : b"), "a : b");
    EXPECT_EQ(titleOf("no title"), "");
}

}  // namespace

namespace {

// A long visit holds more messages than a 16-bit number counts; the reader
// still steps on to message 32768 and shows it.
TEST_F(MessageCapture, ReaderStepsPastMessage32767) {
    resetScanState();
    message = MessageInHand{};
    // Set after the message in hand is replaced, since the replacement would overwrite the filter.
    message.boardFilter = kEveryBoard;
    std::vector<std::vector<std::string>> messages;
    // This adds 32767 messages of one line as mere filling. The complete message added after them
    // is therefore number 32768, one more than a signed 16-bit number holds.
    for (int n = 1; n < 32768; ++n) {
        messages.push_back({"Read subjects: " + std::to_string(n)});
    }
    messages.push_back({"Read subjects: 1 / 1", "----", "ボード(#001) No.0087  1998/01/26",
                        "発信者 : AB00001 ﾀﾛｳ", "受信者 : ALL", "件名   : 題", "三万二千七百六十八通目"});
    keepMessages(dir + "/TEST.LOG", messages, ">>>");
    scan.messageCount = 32768;
    // The reader starts as if 32767 had just been read, so its first step crosses the limit.
    scan.currentMessage = 32767;
    // The queued "Q" answers the prompt after the message, so the reader leaves without waiting
    // for a key and stays on 32768.
    run.typeaheadQueue = "Q";
    std::string screen = screenOf([] { readMessages(); });
    EXPECT_EQ(scan.currentMessage, 32768);
    EXPECT_TRUE(containsInOrder(screen, {"件名   : 題", "三万二千七百六十八通目"}));
}

}  // namespace
