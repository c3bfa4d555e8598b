// The converter of a net: which command it is, the capability file it must
// have, and the warning when a net has none.
#include "tests/e2e/launcher_fixture.h"
#include "tests/support/system.h"

namespace {

const std::string kNoCapabilityFile = "コンバータのデータファイルがありません。";

// The line of a missing capability file: the converter and every place
// searched, in order (the runs have the base PATH).
std::string noCapabilityFile(const std::string& converter, const std::string& name, const std::string& bare) {
    return "\n  コンバータのデータファイルがありません。コンバータ " + converter +
           " のデータファイルを次のどれかに置いてください: " + name + ".DAT, ./" + bare + ", PATH(" +
           basePath() + ")上の" + bare + ".DAT\n";
}
// The warning on standard error (a pipe: no colours), the wait on the screen.
const std::string kWarning =
    "  コンバータ(使用可能なコマンド)が指定してありません。\n"
    "  すべての機能を使用可能な状態にして処理を続行しますが、\n"
    "  誤動作を防ぐためコンバータを指定することを推奨します。\n"
    "\n"
    "--- Please Hit Return Key ---\n";

// A net without converter name whose block holds the lines; the capture log
// name matches nothing, so the run ends after the pre-launch commands with
// exit status 1.
Scenario netWithLines(const std::vector<std::string>& lines) {
    std::vector<std::string> all{"#NET(abc)", "ID頭文字→AB", "LOG名→none*.LOG"};
    all.insert(all.end(), lines.begin(), lines.end());
    all.push_back("#END");
    Scenario scenario;
    scenario.files["QLM.DEF"] = crlfLines(all);
    scenario.args = {"abc"};
    return scenario;
}

// A converter that echoes its name and arguments.
FixtureScript echoing(const std::string& name) {
    return {"echo " + name + " \"$@\"\n", "@echo " + name + " %*\n"};
}

TEST(Converter, LastMarkedLaunchCommandWinsAndRunsWithoutItsMark) {
    // Only the capability file of the post-launch command exists: the run
    // goes on only when that command is the converter.
    const std::string cnv1 = scriptCommand("cnv1");
    const std::string cnv2 = scriptCommand("cnv2");
    Scenario scenario = netWithLines({"ｺﾝﾊﾞｰﾀ名→./named", "前起動ｿﾌﾄ2→!" + cnv1 + " -a $I",
                                      "前起動ｿﾌﾄ3→!" + cnv1 + " -b", "後起動ｿﾌﾄ1→!" + cnv2 + " -s $I"});
    scenario.files["cnv2.DAT"] = kAllKinds;
    addScript(scenario, "cnv1", echoing("cnv1"));
    addScript(scenario, "cnv2", echoing("cnv2"));
    // One empty capture left at once, so that the post-launch command runs.
    scenario.files["none1.LOG"] = "";
    scenario.keys = "O\nY\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(containsInOrder(
        result.output, {launchLine(cnv1 + " -a AB"), echoedLine("cnv1 -a AB"), normalEndLine(cnv1 + " -a AB"),
                        launchLine(cnv1 + " -b"), launchLine(cnv2 + " -s AB"), echoedLine("cnv2 -s AB")}));
    EXPECT_TRUE(lacks(result.output, "!"));
    EXPECT_TRUE(lacks(result.output, kNoCapabilityFile));
}

// A converter in a directory whose name needs quoting: the quotes the
// macro put around it do not hide its capability file. Each system spells
// the directory with its own separator and quotes it its own way.
TEST(Converter, QuotedDirectoryOfAMarkedCommandFindsItsCapabilityFile) {
    const std::string separator = onThisSystem("/", "\\");
    Scenario scenario = netWithLines({"後起動ｿﾌﾄ1→!$U" + separator + "cnv -s"});
    scenario.files["QLM.DEF"] =
        crlfLines({"#DIRECTORY", "ｱｯﾌﾟﾃﾞｨﾚｸﾄﾘ→my tools" + separator, "#END"}) + scenario.files["QLM.DEF"];
    scenario.files["my tools/cnv.DAT"] = kAllKinds;
    addScript(scenario, "my tools/cnv", echoing("cnv"));
    // One empty capture left at once, so that the post-launch command runs.
    scenario.files["none1.LOG"] = "";
    scenario.keys = "O\nY\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {launchLine(onThisSystem("'my tools'/cnv -s", "\"my tools\"\\cnv -s")), echoedLine("cnv -s")}));
    EXPECT_TRUE(lacks(result.output, kNoCapabilityFile));
}

TEST(Converter, MarkedCommandWinsOverTheConverterName) {
    Scenario scenario = netWithLines({"ｺﾝﾊﾞｰﾀ名→./named", "前起動ｿﾌﾄ1→!./marked"});
    scenario.files["named.DAT"] = kAllKinds;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(
        sameBytes(result.output, bannerOutput() + noCapabilityFile("./marked", "./marked", "marked")));
}

TEST(Converter, MissingCapabilityFileEndsTheRunBeforeAnyLaunchCommand) {
    Scenario scenario = netWithLines({"ｺﾝﾊﾞｰﾀ名→tools/cnv.exe -x", "前起動ｿﾌﾄ1→echo never"});
    scenario.files["tools/cnv.txt"] = kAllKinds;
    scenario.files["cnv.exe.DAT"] = kAllKinds;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(
        sameBytes(result.output, bannerOutput() + noCapabilityFile("tools/cnv.exe", "tools/cnv", "cnv")));
}

struct FoundCase {
    const char* name;
    std::string converter;
    std::map<std::string, std::string> files;
};

class CapabilityFileSearch : public ::testing::TestWithParam<FoundCase> {};

TEST_P(CapabilityFileSearch, FindsTheFileAndGoesOn) {
    Scenario scenario = netWithLines({"ｺﾝﾊﾞｰﾀ名→" + GetParam().converter, "前起動ｿﾌﾄ1→echo ran"});
    for (const auto& [path, content] : GetParam().files) {
        scenario.files[path] = content;
    }
    // The directory list's separator: ":" on POSIX systems, ";" on Windows.
    scenario.env["PATH"] = onThisSystem("lib:", "lib;") + basePath();
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(containsInOrder(result.output, {bannerOutput(), launchLine("echo ran")}));
    EXPECT_TRUE(lacks(result.output, kNoCapabilityFile));
    EXPECT_TRUE(lacks(result.output, kNoConverterPrompt));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CapabilityFileSearch,
    ::testing::Values(FoundCase{"BesideTheConverter", "tools/cnv.exe -s", {{"tools/cnv.DAT", ""}}},
                      FoundCase{"BareNameHere", "tools/cnv.exe -s", {{"cnv", "MAIL"}}},
                      FoundCase{"AlongPath", "tools/cnv.exe -s", {{"lib/cnv.DAT", "MAIL"}}},
                      FoundCase{"NameMatchedWithoutLetterCase", "./Cnv", {{"cnv.dat", "MAIL"}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Converter, ConverterProgramItselfIsNoCapabilityFile) {
    // "./cnv" has no ".DAT" beside it; its bare name is the program.
    const std::string cnv = scriptCommand("cnv");
    Scenario scenario = netWithLines({"後起動ｿﾌﾄ1→!" + cnv});
    addScript(scenario, "cnv", {"echo MAIL ENTER RES\n", "@echo MAIL ENTER RES\n"});
    RunResult result = runScenario(scenario);
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + noCapabilityFile(cnv, cnv, "cnv")));
}

TEST(Converter, NoConverterWarnsAndWaitsForOneLine) {
    // The line typed at the Return wait is used up there: the "n" that
    // follows answers the work-file question, so nothing is deleted.
    Scenario scenario = netWithLines({"前起動ｿﾌﾄ1→echo ran"});
    scenario.files["AB.BAK"] = "old";
    scenario.keys = "\nn\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(
        containsInOrder(result.output, {bannerOutput() + kWarning, launchLine("echo ran"), "AB.* (AB.SIM"}));
    EXPECT_TRUE(result.exists("AB.BAK"));
}

// Without pre-launch commands nothing could bring a capture log, so a LOG
// name matching none is told before the warning would wait for Return.
TEST(Converter, MissingCaptureIsToldBeforeTheWarningsWait) {
    RunResult result = runScenario(netWithLines({}));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + noCaptureEnd("./none*.LOG")));
}

// "なし" says the net has no converter yet: every command is offered, with
// neither the warning nor its wait.
TEST(Converter, NoneDeclaredOffersEveryCommandWithoutWarning) {
    Scenario scenario = netWithLines({"ｺﾝﾊﾞｰﾀ名→なし"});
    scenario.files["none1.LOG"] = crlfLines({"CONNECT", "User ID  = AB12345", "MAIN"});
    scenario.keys = "@\nY\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(
        result.output, {bannerOutput() + "\n" + kLoginLine,
                        "\x1b[36mﾒｲﾝ\x1b[m (\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O,@\x1b[m) >@"}));
    EXPECT_TRUE(lacks(result.output, kNoConverterPrompt));
}

TEST(Converter, MarkWithoutCommandMeansNoConverter) {
    // A pre-launch command of its own keeps the early capture check out of
    // the way: it might bring a capture log.
    Scenario scenario = netWithLines({"ｺﾝﾊﾞｰﾀ名→./named", "前起動ｿﾌﾄ1→!", "前起動ｿﾌﾄ2→echo ran"});
    scenario.keys = "\n";
    RunResult result = runScenario(scenario);
    EXPECT_TRUE(containsInOrder(result.output, {bannerOutput() + kWarning}));
}

TEST(Converter, RandomCapabilityFileIsReadWithoutHarm) {
    std::string bytes;
    uint32_t seed = 4242;
    for (int i = 0; i < 30000; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 24);
    }
    Scenario scenario = netWithLines({"ｺﾝﾊﾞｰﾀ名→./cnv", "前起動ｿﾌﾄ1→echo ran"});
    scenario.files["cnv.DAT"] = bytes;
    scenario.timeoutSeconds = 20;
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(containsInOrder(result.output, {launchLine("echo ran")}));
}

}  // namespace
