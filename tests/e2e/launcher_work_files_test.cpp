// The work files beside the request file: the question about old ones, and
// an existing request file that is replaced or kept.
#include "tests/e2e/launcher_fixture.h"

namespace {

const std::string kWorkFileQuestion =
    "\n  \x1b[36mtxt/AB.* (txt/AB.SIMは除く)\n"
    "  txt/AB_*.* (txt/AB_*.TXTは除く)\n"
    "  を削除しますか？（わからなければ[RET]）\x1b[m(\x1b[33m[Y]\x1b[m/N) >\n";
const std::string kRequestQuestion =
    "\n  \x1b[36m1 件の依頼があります\x1b[m\n  "
    "\x1b[36mSIMﾌｧｲﾙ(txt/AB.SIM)が存在します。上書きしますか？\x1b[m (Y/\x1b[33m[N]\x1b[m) >\n";
const std::string kReplaced = "  \x1b[33m上書きしました。\x1b[m\n\n";
const std::string kKept = "  \x1b[33m追加します。\x1b[m\n\n";

const std::string kRequestRecord =
    crlfLines({"TITLE:t", "BOARD:#001", "RES  :", "TYPE :ENTER", "FILE :txt/AB_1.TXT", ""});

// Net "abc" with the text directory txt/ and the work files given.
Scenario withWorkFiles(const std::vector<std::string>& names, const std::string& keys) {
    Scenario scenario = oneNetScenario({"LOG名→none*.LOG"}, {"ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/"});
    for (const std::string& name : names) {
        scenario.files["txt/" + name] = name.ends_with(".SIM") ? kRequestRecord : "x";
    }
    scenario.files["txt/keep.me"] = "not a work file";
    scenario.keys = keys;
    return scenario;
}

struct AnswerCase {
    const char* name;
    std::string answer;
    std::vector<std::string> remaining;
};

class OldWorkFiles : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(OldWorkFiles, AnswerDecidesWhatIsDeleted) {
    Scenario scenario = withWorkFiles({"AB.SIM", "AB.BAK", "AB_1.TXT", "AB_2.SCR", "AB", "ab_3.txt"},
                                      GetParam().answer + "\n\n");
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + kWorkFileQuestion + kRequestQuestion + kKept));
    EXPECT_EQ(result.listDirectory("txt"), GetParam().remaining);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OldWorkFiles,
    ::testing::Values(
        AnswerCase{"EmptyAnswerDeletes", "", {"AB.SIM", "AB_1.TXT", "ab_3.txt", "keep.me"}},
        AnswerCase{"YesDeletes", "Y", {"AB.SIM", "AB_1.TXT", "ab_3.txt", "keep.me"}},
        AnswerCase{"AnyOtherAnswerDeletes", "later", {"AB.SIM", "AB_1.TXT", "ab_3.txt", "keep.me"}},
        AnswerCase{
            "SmallNKeeps", "n", {"AB", "AB.BAK", "AB.SIM", "AB_1.TXT", "AB_2.SCR", "ab_3.txt", "keep.me"}},
        AnswerCase{
            "CapitalNKeeps", "N", {"AB", "AB.BAK", "AB.SIM", "AB_1.TXT", "AB_2.SCR", "ab_3.txt", "keep.me"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(OldWorkFiles, OnlyTheRequestFileStillAsks) {
    RunResult result = runScenario(withWorkFiles({"AB.SIM"}, "\n\n"));
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + kWorkFileQuestion + kRequestQuestion + kKept));
    EXPECT_EQ(result.listDirectory("txt"), (std::vector<std::string>{"AB.SIM", "keep.me"}));
}

TEST(OldWorkFiles, NoMatchNoQuestion) {
    RunResult result = runScenario(withWorkFiles({"ABC.BAK", "XAB.SIM"}, ""));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(sameBytes(result.output, bannerOutput()));
    EXPECT_EQ(result.listDirectory("txt"), (std::vector<std::string>{"ABC.BAK", "XAB.SIM", "keep.me"}));
}

TEST(RequestFile, YesReplacesIt) {
    const std::string expected = bannerOutput() + kWorkFileQuestion + kRequestQuestion + kReplaced;
    for (const char* answer : {"y", "Y"}) {
        RunResult result =
            runScenario(withWorkFiles({"AB.SIM", "AB_1.TXT"}, std::string("n\n") + answer + "\n"));
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(sameBytes(result.output, expected));
        EXPECT_FALSE(result.exists("txt/AB.SIM"));
        EXPECT_TRUE(result.exists("txt/AB_1.TXT"));
    }
}

TEST(RequestFile, AnyOtherAnswerKeepsIt) {
    const std::string expected = bannerOutput() + kWorkFileQuestion + kRequestQuestion + kKept;
    for (const char* answer : {"", "n", "yes"}) {
        RunResult result = runScenario(withWorkFiles({"AB.SIM"}, std::string("n\n") + answer + "\n"));
        EXPECT_TRUE(sameBytes(result.output, expected));
        EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), kRequestRecord));
    }
}

TEST(RequestFile, EndOfInputTakesTheDefaults) {
    Scenario scenario = withWorkFiles({"AB.SIM", "AB.BAK"}, "");
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + kWorkFileQuestion + kRequestQuestion + kKept));
    EXPECT_EQ(result.listDirectory("txt"), (std::vector<std::string>{"AB.SIM", "keep.me"}));
}

}  // namespace
