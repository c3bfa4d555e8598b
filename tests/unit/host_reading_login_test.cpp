// The login replay: what the connection start prints, the user ID it takes
// and the start position where the first command begins.
#include <string>

#include "host/connection.h"
#include "tests/unit/host_reading_fixture.h"

namespace {

using capture::Capture;
using capture::Mode;
using reading_test::ReadingRun;

// The pre-scan puts its dots, one for each fiftieth line read, between the blank and the line
// breaks, so this text fits only captures of fewer than fifty lines. The CONNECT line comes from
// the start itself and not from the log: an empty capture gives it too.
const std::string kConnecting = "\x1b[33m只今、接続中 \n\n\x1b[mCONNECT 115200/V.42bis\n";
const std::string kNoMail = "\x1b[35m新しく届いたメールはありません。\x1b[m\n\n";

struct LoginReplay : ReadingRun {
    std::string start() {
        return screenOf([] { startConnection(); });
    }
};

TEST_F(LoginReplay, PrintsTheLoginPartUpToTheStopTextWithoutTheHostsMailLines) {
    Capture log;
    log.add(capture::login(Mode::plain, "AB00123"));
    log.add({"Last access 1998/01/20", capture::newMailLine(Mode::plain, 3),
             "新しく届いたメールはありません。", "\x1b[35m新しく届いたメールはありません。\x1b[m and more",
             "Ch.1", "Ch.12", "\x1b[mCh.2", "\x1b[mCh.23"});
    // With the mail line above, the log adds up to 3 + 3 = 6. It has no ID line of the chat host,
    // so the sum is halved to the 3 of the expected last line.
    log.line(capture::newMailLine(Mode::plain, 3));
    log.line(capture::mainStop(Mode::plain)).line("typed after the stop").line("the end");
    writeCapture(log);
    std::string screen = start();
    EXPECT_TRUE(sameBytes(screen, kConnecting + "ATDT0123456789\nCONNECT 9600\nWelcome to TEST-NET\n"
                                                "User ID  = AB00123\nPassword = ********\n"
                                                "Last access 1998/01/20\nCh.12\n\x1b[mCh.23\n"
                                                " \x1b[36m新しく届いたメールが 3 通あります。\x1b[m\n\n"));
    EXPECT_EQ(connection.userIdLength, 7);
    // The first command starts at the stop line, which is the current line.
    EXPECT_EQ(connection.currentLine, capture::mainStop(Mode::plain));
    // Five login lines, eight added ones, the second mail line and the stop line make 5 + 8 + 1 +
    // 1 = 15: the stop line counts as read although it is not printed.
    EXPECT_EQ(connection.lineCounter, 15);
    EXPECT_EQ(run.pageLength, 0);  // the page length of before the connection
}

TEST_F(LoginReplay, StopsAtEveryStopTextInBothModes) {
    // The list holds C strings; taking each as a std::string lets the comparison below look at the
    // contents, not at pointers. The second entry has text after its bracket and must stop the
    // replay all the same.
    for (const std::string stop :
         {"目的 [ボード]", "\x1b[36m目的 \x1b[m[\x1b[36mボード\x1b[m] x", "目的 [メール]",
          "\x1b[36m目的 \x1b[m[\x1b[36mメール\x1b[m]", "Read subjects: 1", "\x1b[36mRead subjects\x1b[m: 1",
          "Mail stacks: 1", "\x1b[35mMail stacks\x1b[m: 1", "MAIN >", "\x1b[36mMAIN\x1b[m >", "ﾒｲﾝ >",
          "\x1b[36mﾒｲﾝ\x1b[m >"}) {
        Capture log;
        log.add(capture::login(Mode::colour, "AB9")).line("before").line(stop).line("after").line("the end");
        writeCapture(log);
        std::string screen = start();
        EXPECT_NE(screen.find("before\n"), std::string::npos) << toUtf8(stop);
        EXPECT_EQ(screen.find("after"), std::string::npos) << toUtf8(stop);
        EXPECT_EQ(connection.currentLine, stop);
        EXPECT_EQ(connection.lineCounter, 7);
        // The start leaves the log open, and the next round writes TEST.LOG anew. TearDown closes
        // it only once, after the last round.
        closeFile(captureLog);
    }
}

struct UserIdCase {
    const char* name;
    std::vector<std::string> lines;
    // Zero stands both for the operator and for a capture in which no ID was found.
    int length;
};

// LoginReplay already brings the googletest base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class UserId : public LoginReplay, public ::testing::WithParamInterface<UserIdCase> {};

TEST_P(UserId, IsTakenFromTheLoginPart) {
    Capture log;
    log.add(GetParam().lines).line(capture::mainStop(Mode::plain)).line("the end");
    writeCapture(log);
    start();
    EXPECT_EQ(connection.userIdLength, GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserId,
    ::testing::Values(UserIdCase{"OfTheNet", capture::login(Mode::plain, "AB00123"), 7},
                      UserIdCase{"InColour", capture::login(Mode::colour, "AB1"), 3},
                      // An ID without the net's prefix counts as the operator's.
                      UserIdCase{"OfAnotherNet", capture::login(Mode::plain, "XY00123"), 0},
                      UserIdCase{"Operator", {"User ID  = SYSOP", "x"}, 0},
                      // A second ID line right after the first one replaces it.
                      UserIdCase{"SecondLineWins", {"User ID  = AB1", "User ID  = AB12345"}, 7},
                      UserIdCase{"Missing", {"hello", "no id here"}, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The later line with AB123 would give a length of 5 if the search went on, so the 0 shows that it
// ended at the operator's line, written here in small letters.
TEST_F(LoginReplay, OperatorIdEndsTheSearchForTheId) {
    Capture log;
    log.add({"User ID  = sysop", "after the id", "User ID  = AB123", "x"})
        .line(capture::mainStop(Mode::plain));
    writeCapture(log);
    run.idPrefix = "";
    start();
    EXPECT_EQ(connection.userIdLength, 0);
}

TEST_F(LoginReplay, CaptureWithoutUserIdIsPrintedToItsEnd) {
    Capture log;
    log.add({"hello", "no id", capture::mainStop(Mode::plain), "last line"});
    writeCapture(log);
    std::string screen = start();
    // The search for the ID reads on past the stop text to the end.
    EXPECT_TRUE(sameBytes(
        screen, kConnecting + "hello\nno id\n" + capture::mainStop(Mode::plain) + "\nlast line\n" + kNoMail));
    EXPECT_EQ(connection.lineCounter, 4);
    EXPECT_TRUE(captureAtEnd());
}

TEST_F(LoginReplay, EmptyCaptureGivesTheConnectLinesOnly) {
    writeCapture(Capture{});
    EXPECT_TRUE(sameBytes(start(), kConnecting + kNoMail));
    EXPECT_EQ(connection.lineCounter, 0);
}

// Without an ID line all six log lines are printed, twice the page length of 3, so a page prompt
// would have to show up if paging were on. The second check catches a start that switches paging
// off and leaves it off.
TEST_F(LoginReplay, RunsWithoutPagingAndRestoresThePageLength) {
    run.pageLength = 3;
    Capture log;
    log.add({"one", "two", "three", "four", "five"}).line(capture::mainStop(Mode::plain));
    writeCapture(log);
    std::string screen = start();
    EXPECT_EQ(screen.find("--改行"), std::string::npos);
    EXPECT_EQ(run.pageLength, 3);
}

}  // namespace
