// The message presence check behind the response by number: a message
// counts only inside the host's unread search, and the capture is back at
// the start position afterwards.
#include <string>

#include "host/boards.h"
#include "tests/unit/host_reading_fixture.h"

namespace {

using capture::Capture;
using capture::Mode;
using reading_test::ReadingRun;

struct NewsMessage : ReadingRun {
    void SetUp() override {
        ReadingRun::SetUp();
        Capture log;
        log.add(capture::login(Mode::plain, "AB00123")).line(capture::mainStop(Mode::plain));
        // Board 3, message 7 is shown outside the search only.
        log.add(capture::boardMessage(Mode::plain, {3, 7, "AB00002", "外", {"本文"}}));
        log.line(capture::nextPrompt(Mode::plain)).line(capture::newsHeading(Mode::colour));
        log.add(capture::searchedBoard(Mode::colour, {5, "CHAT", true}));
        log.add(capture::boardMessage(Mode::colour, {5, 12, "AB00003", "中", {"本文"}}));
        log.line(capture::nextPrompt(Mode::colour)).line(capture::searchEnd());
        log.add(capture::boardMessage(Mode::plain, {5, 13, "AB00004", "後", {"本文"}}));
        log.line(capture::nextPrompt(Mode::plain)).line("end");
        writeCapture(log);
        screenOf([] { startConnection(); });
    }
};

TEST_F(NewsMessage, IsFoundInsideTheUnreadSearch) {
    EXPECT_TRUE(findNewsMessage("5", "12"));
    EXPECT_TRUE(findNewsMessage("005", "0012"));
    EXPECT_EQ(connection.currentLine, capture::mainStop(Mode::plain));
}

TEST_F(NewsMessage, IsNotFoundOutsideTheSearchOrUnderAnotherBoard) {
    EXPECT_FALSE(findNewsMessage("3", "7"));
    EXPECT_FALSE(findNewsMessage("5", "13"));
    EXPECT_FALSE(findNewsMessage("3", "12"));
    EXPECT_FALSE(findNewsMessage("5", "x"));
    EXPECT_EQ(connection.currentLine, capture::mainStop(Mode::plain));
}

}  // namespace
