// The start and end of a connection as the user sees them: the connect
// lines and login part, the new-mail summary, the start position of the
// first command, and the temporary files gone at the end.
#include "tests/e2e/reading_fixture.h"
#include "tests/support/case_names.h"

namespace {

using namespace reading_test;

class ConnectionStart : public ::testing::TestWithParam<Mode> {};

TEST_P(ConnectionStart, PrintsTheLoginPartAndTheNewMailSummary) {
    Mode mode = GetParam();
    RunResult result = runScenario(readingScenario(visit(mode), "O\nY\n"));
    expectOrderlyEnd(result);
    const Capture log = visit(mode);
    EXPECT_TRUE(containsInOrder(
        result.output, {"\x1b[33m只今、接続中 ", ".\n\n\x1b[mCONNECT 115200/V.42bis\n",
                        log.lines[0] + "\n" + log.lines[1] + "\n" + log.lines[2] + "\n" + log.lines[3] +
                            "\n" + log.lines[4] + "\n",
                        // The host's own mail lines and its channel line are left out.
                        " \x1b[36m新しく届いたメールが 1 通あります。\x1b[m\n\n" + kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, "Ch.1"));
    EXPECT_TRUE(lacks(result.output, capture::mainStop(mode)));
}

INSTANTIATE_TEST_SUITE_P(BothModes, ConnectionStart, ::testing::Values(Mode::plain, Mode::colour), modeName);

TEST(ConnectionStart, PrintsADotForEveryFiftyLines) {
    Capture log;
    log.add(capture::login(Mode::plain, "AB00123")).line(capture::mainStop(Mode::plain));
    for (int n = 0; n < 150; ++n) {
        log.line("filler " + std::to_string(n));
    }
    RunResult result = runScenario(readingScenario(log, "O\nY\n"));
    expectOrderlyEnd(result);
    // 156 lines: three dots.
    EXPECT_TRUE(containsInOrder(result.output, {"\x1b[33m只今、接続中 ...\n\n\x1b[mCONNECT"}));
}

TEST(ConnectionStart, WithoutMailSaysSoAndWithTheChatHostCountsWhole) {
    Capture none;
    none.add(capture::login(Mode::plain, "AB00123")).line(capture::mainStop(Mode::plain)).line("end");
    RunResult result = runScenario(readingScenario(none, "O\nY\n"));
    EXPECT_TRUE(containsInOrder(
        result.output, {"CONNECT", "\x1b[35m新しく届いたメールはありません。\x1b[m\n\n" + kMainPrompt}));

    Capture chat;
    chat.add(capture::login(Mode::plain, "AB00123")).line(capture::chatHostLine());
    chat.line(capture::newMailLine(Mode::plain, 3)).line(capture::mainStop(Mode::plain)).line("end");
    result = runScenario(readingScenario(chat, "O\nY\n"));
    EXPECT_TRUE(containsInOrder(result.output, {" \x1b[36m新しく届いたメールが 3 通あります。\x1b[m\n"}));
}

TEST(ConnectionStart, FirstCommandStartsAtTheStopLine) {
    // The login part stops at a message heading, so that message comes first.
    Capture log;
    log.add(capture::login(Mode::plain, "AB00123"));
    log.add(capture::boardMessage(Mode::plain, {2, 1, "AB00009", "最初の一通", {"本文"}}));
    log.line(capture::nextPrompt(Mode::plain)).line("end");
    RunResult result = runScenario(readingScenario(log, "BN\n\nO\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output, {kMainPrompt, "Read subjects: 002\n", titleLine(Mode::plain, "最初の一通"), "本文\n",
                        kReaderPromptEveryBoard}));
}

// Each way out of the connection, with the files the pre-scan extracted.
struct EndCase {
    const char* name;
    std::string keys;
};

class ConnectionEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ConnectionEnd, RemovesTheTemporaryFiles) {
    Capture log = visit(Mode::plain);
    log.add(capture::gatherScreen(Mode::plain, {{"AB00002 hello"}}));
    log.add(capture::logoutScreen({"AB00003 bye"}));
    // BL shows the board list file while the connection runs.
    RunResult result = runScenario(readingScenario(log, "BL\n" + GetParam().keys));
    expectOrderlyEnd(result);
    EXPECT_TRUE(
        containsInOrder(result.output, {"#001 INFO      \n#005 CHAT      \n#007 GAMES     \n\n", kFarewell}));
    EXPECT_TRUE(result.listDirectory("tmp").empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, ConnectionEnd,
                         ::testing::Values(EndCase{"EndProgram", "@\nY\n"}, EndCase{"Logout", "O\nY\n\n"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ConnectionEnd, EndProgramSkipsTheFollowingCaptures) {
    Scenario scenario = readingScenario(visit(Mode::plain), "@\nY\n");
    scenario.files["logs/2.LOG"] = visit(Mode::colour).text();
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_EQ(occurrences(result.output, "CONNECT 115200"), 1);
}

TEST(ConnectionEnd, LogoutGoesOnWithTheNextCapture) {
    Scenario scenario = readingScenario(visit(Mode::plain), "O\nY\nO\nY\n");
    scenario.files["logs/2.LOG"] = visit(Mode::colour).text();
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_EQ(occurrences(result.output, kFarewell), 2);
    EXPECT_TRUE(result.listDirectory("tmp").empty());
}

}  // namespace
