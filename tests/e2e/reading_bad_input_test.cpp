// Captures that are not what the host prints: random bytes, no line end at
// all, an end inside a message header, and overlong lines. Each replays to
// the main prompt and through BN and the mail reading without a crash, a
// hang or a file left behind.
#include <random>

#include "tests/e2e/reading_fixture.h"

namespace {

using namespace reading_test;

std::string randomBytes(size_t count) {
    std::mt19937 generator(1998);
    std::string bytes;
    for (size_t n = 0; n < count; ++n) {
        bytes += static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

std::string overlongLines() {
    Capture log;
    log.add(capture::login(Mode::plain, "AB00123" + std::string(300, 'X')));
    log.line(std::string(400, 'L')).line(capture::mainStop(Mode::plain) + std::string(300, ' '));
    log.line(capture::newsHeading(Mode::plain));
    log.line("#001 " + std::string(300, 'N') + " 検索中 ...");
    log.add(capture::boardMessage(Mode::plain,
                                  {1, 1, "AB00002", std::string(300, 'T'), {std::string(600, 'B')}}));
    log.line(capture::nextPrompt(Mode::plain));
    log.add(capture::mail(Mode::plain, {std::string(300, 'A'), "t", {std::string(1000, 'M')}}));
    log.line(capture::nextPrompt(Mode::plain)).line(capture::searchEnd());
    return log.text();
}

std::string endInsideAHeader() {
    Capture log;
    log.add(capture::login(Mode::plain, "AB00123")).line(capture::mainStop(Mode::plain));
    log.add(capture::boardMessage(Mode::plain, {1, 1, "AB00002", "t", {}}));
    log.lines.resize(log.lines.size() - 3);
    std::string text = log.text();
    text += "Mail stacks: 1\r\n-----";  // and a mail cut short, without its line end
    return text;
}

struct BadCapture {
    const char* name;
    std::string bytes;
};

class BadInput : public ::testing::TestWithParam<BadCapture> {};

TEST_P(BadInput, ReplaysToTheMainPromptAndThroughTheReadingCommands) {
    Scenario scenario = readingScenario(Capture{}, "BN\n\n\n\n\nM\nN\n\n\n\n\n0\nB\n1\nN\n\n\n0\nO\nY\n");
    scenario.files["logs/1.LOG"] = GetParam().bytes;
    scenario.timeoutSeconds = 20;
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {"CONNECT 115200/V.42bis\n", kMainPrompt + "BN\n",
                                                kMainPrompt + "M\n", kMainPrompt + "O\n", kFarewell}));
    EXPECT_TRUE(result.listDirectory("tmp").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Captures, BadInput,
    ::testing::Values(BadCapture{"RandomBytes", randomBytes(20000)},
                      BadCapture{"NoLineEnd", std::string(5000, 'x') + "Read subjects: 001"},
                      BadCapture{"EndsInsideAHeader", endInsideAHeader()},
                      BadCapture{"OverlongLines", overlongLines()}, BadCapture{"Empty", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
