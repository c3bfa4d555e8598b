// The loop over the capture logs of a net: one connection per match in name
// order, empty files after a replayed one passed over, "@" ending the run.
#include "tests/e2e/launcher_fixture.h"

namespace {

// Keys that log out of one connection.
const std::string kLogout = "O\nY\n";

struct CaptureCase {
    const char* name;
    std::map<std::string, std::string> captures;  // name in log/ -> content
    std::string keys;
    std::vector<std::string> replayed;  // the markers printed, in order (empty for an empty file)
    bool postLaunchRuns;
    int exitStatus = 0;
};

// The content of a capture that announces itself when replayed, padded to
// the given size.
std::string capture(const std::string& marker, size_t size = 0) {
    std::string text = "CAPTURE " + marker + "\r\n";
    if (text.size() < size) {
        text += std::string(size - text.size() - 2, '-') + "\r\n";
    }
    return text;
}

class CaptureLoop : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureLoop, ReplaysTheMatchesInNameOrder) {
    const CaptureCase& c = GetParam();
    Scenario scenario =
        oneNetScenario({"LOG名→AB*.LOG", "後起動ｿﾌﾄ1→echo post"}, {"LOGﾃﾞｨﾚｸﾄﾘ→log/", "TMPﾃﾞｨﾚｸﾄﾘ→tmp/"});
    scenario.files["tmp/.keep"] = "";
    scenario.files["log/other.LOG"] = capture("OTHER");
    for (const auto& [name, content] : c.captures) {
        scenario.files["log/" + name] = content;
    }
    scenario.keys = c.keys;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << toUtf8(result.output);
    EXPECT_EQ(occurrences(result.output, kLoginLine), static_cast<int>(c.replayed.size()));
    int announced = 0;
    for (const std::string& marker : c.replayed) {
        announced += marker.empty() ? 0 : 1;
    }
    EXPECT_EQ(occurrences(result.output, "CAPTURE "), announced);
    std::vector<std::string> order;
    for (const std::string& marker : c.replayed) {
        order.push_back("\n" + kLoginLine + "\n");
        if (!marker.empty()) {
            order.push_back("CAPTURE " + marker);
        }
    }
    EXPECT_TRUE(containsInOrder(result.output, order));
    if (c.postLaunchRuns) {
        EXPECT_TRUE(result.output.ends_with(launchLine("echo post") + "\n" + echoedLine("post") + "\n" +
                                            normalEndLine("echo post")));
    } else {
        EXPECT_TRUE(lacks(result.output, "echo post"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureLoop,
    ::testing::Values(
        // Nothing to replay is a setup that cannot run: no post-launch command.
        CaptureCase{"NoMatchNoConnection", {{"AB.TXT", capture("TXT")}}, "", {}, false, 1},
        CaptureCase{"ThreeMatchesInNameOrder",
                    {{"ABc.LOG", capture("C")}, {"ABa.LOG", capture("A")}, {"ABb.LOG", capture("B")}},
                    kLogout + kLogout + kLogout,
                    {"A", "B", "C"},
                    true},
        // The first match is replayed even when it is empty.
        CaptureCase{"EmptyFilesAfterAReplayedOnePassedOver",
                    {{"AB1.LOG", ""},
                     {"AB2.LOG", capture("TWO", 100)},
                     {"AB3.LOG", ""},
                     {"AB4.LOG", ""},
                     {"AB5.LOG", capture("FIVE", 200)}},
                    kLogout + kLogout + kLogout,
                    {"", "TWO", "FIVE"},
                    true},
        CaptureCase{"TrailingEmptyFilesEndTheLoop",
                    {{"AB1.LOG", capture("ONE", 100)}, {"AB2.LOG", ""}, {"AB3.LOG", ""}},
                    kLogout,
                    {"ONE"},
                    true},
        CaptureCase{"EndProgramStopsTheRun",
                    {{"AB1.LOG", capture("ONE")}, {"AB2.LOG", capture("TWO")}, {"AB3.LOG", capture("THREE")}},
                    "@\nY\n",
                    {"ONE"},
                    false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CaptureLoop, CaptureLogPathIsCutTo80Bytes) {
    // LOG directory and LOG name come to 85 bytes; the cut drops "*.LOG",
    // leaving a plain name that matches one file only.
    std::string name(76, 'A');
    Scenario scenario = oneNetScenario({"LOG名→" + name + "*.LOG"}, {"LOGﾃﾞｨﾚｸﾄﾘ→log/", "TMPﾃﾞｨﾚｸﾄﾘ→tmp/"});
    scenario.files["tmp/.keep"] = "";
    scenario.files["log/" + name] = capture("EXACT");
    scenario.files["log/" + name + "1.LOG"] = capture("LONGER");
    scenario.keys = kLogout + kLogout;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(occurrences(result.output, kLoginLine), 1);
    EXPECT_TRUE(containsInOrder(result.output, {kLoginLine, "CAPTURE EXACT"}));
    EXPECT_TRUE(lacks(result.output, "LONGER"));
}

}  // namespace
