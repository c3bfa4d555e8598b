// The start of every run: the banner, and the usage text (exit status 2)
// for a command line that does not hold exactly one argument.
#include "tests/e2e/launcher_fixture.h"

namespace {

// The banner on standard output, the usage text after it on standard error
// (a pipe here, so without colours or bell).
std::string usageOutput() {
    return bannerOutput() + withoutColours(
                                "  \x1b[31m\aパラメータが違います。\x1b[m\n"
                                "\n"
                                "  \x1b[33m実行法:\x1b[m\n"
                                "    QLM <ﾈｯﾄ呼び出し名>\n"
                                "\n"
                                "  \x1b[33m登録ネット一覧:\x1b[m\n"
                                "    QLM -L\n"
                                "\n"
                                "  \x1b[33m依頼の確認:\x1b[m\n"
                                "    QLM -R <ﾈｯﾄ呼び出し名>\n"
                                "\n"
                                "  \x1b[33mキャプチャログの確認:\x1b[m\n"
                                "    QLM --check <ﾈｯﾄ呼び出し名>\n"
                                "\n"
                                "  \x1b[33mネットの用意:\x1b[m\n"
                                "    QLM --setup <ﾈｯﾄ呼び出し名>\n"
                                "\n"
                                "  \x1b[33m使い方:\x1b[m\n"
                                "    QLM -h\n"
                                "\n"
                                "  \x1b[33m版数:\x1b[m\n"
                                "    QLM -V\n"
                                "\n"
                                "  \x1b[33m詳しくはDOCをご覧ください。\x1b[m\n");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

class UsageText : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageText, IsShownForAnyOtherNumberOfArguments) {
    // A definition file whose net would announce itself shows that the file
    // is not read.
    Scenario scenario = oneNetScenario({"前起動ｿﾌﾄ1→echo read"});
    scenario.args = GetParam().args;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(sameBytes(result.output, usageOutput()));
    EXPECT_FALSE(result.exists("bin/ERROR.LOG"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UsageText,
                         ::testing::Values(UsageCase{"NoArgument", {}},
                                           UsageCase{"TwoArguments", {"abc", "-L"}},
                                           UsageCase{"ThreeArguments", {"a", "b", "c"}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Banner, OpensARunWithOneArgument) {
    // No capture log matches: the run ends after its first steps.
    Scenario scenario = oneNetScenario({"LOG名→none.LOG"});
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.output.starts_with(bannerOutput())) << toUtf8(result.output);
}

}  // namespace
