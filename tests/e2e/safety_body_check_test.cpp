// The body checked again before its record: a body deleted or replaced
// while the write confirmation waits is not recorded, and one line says why.
#include "tests/e2e/files_session_fixture.h"

using namespace session_test;

namespace {

// Runs the net with its keys from a FIFO; when the write confirmation is on
// the screen, does what $1 says to the body, then answers it and ends.
const char* const kDriver =
    "mkfifo keys\n"
    "bin/qlm abc < keys > inner.out 2>&1 &\n"
    "qlm=$!\n"
    "exec 3> keys\n"
    "printf '\\nP\\n' >&3\n"
    "n=0\n"
    "until grep -q '/W/N) >' inner.out || [ $n -gt 600 ]; do sleep 0.05; n=$((n + 1)); done\n"
    "sh -c \"$1\"\n"
    "printf '\\n@\\nY\\n' >&3\n"
    "exec 3>&-\n"
    "wait $qlm\n"
    "echo $? > inner.rc\n";

struct BodyCase {
    const char* name;
    std::string action;  // done to the body while the confirmation waits
    std::string line;    // the line that says why, empty when recorded
};

class BodyBeforeItsRecord : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyBeforeItsRecord, IsStillTheFileThatWasWritten) {
    const BodyCase& c = GetParam();
    SessionOptions options;
    options.installLines = {"ｴﾃﾞｨﾀ名→sh ./ed.sh"};
    Scenario scenario = sessionScenario({captureLog({})}, "", options);
    std::string& definition = scenario.files["QLM.DEF"];
    const std::string logLine = "LOG名→*.LOG\r\n";
    definition.insert(definition.find(logLine) + logLine.size(), "ｻｲﾝｱｯﾌﾟ→\"sign\"\r\n");
    scenario.files["ed.sh"] = "printf 'profile\\r\\n' > \"$1\"\n";
    scenario.files["secret.txt"] = "secret\r\n";
    scenario.files["other.txt"] = "other\r\n";
    scenario.executables["drive.sh"] = kDriver;
    scenario.setupCommand += " && ./drive.sh '" + c.action + "'";
    scenario.args = {"-L"};
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    const std::string inner = result.file("inner.out");
    EXPECT_EQ(result.file("inner.rc"), "0\n") << toUtf8(inner);
    EXPECT_EQ(result.file("secret.txt"), "secret\r\n");
    if (c.line.empty()) {
        EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), requestRecord("", "", "", "PROF", "txt/AB_0.TXT")));
        EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), crlfLines({"profile", "", "sign", "//"})));
        return;
    }
    EXPECT_TRUE(containsInOrder(inner, {"/W/N) >\n\n  \x1b[31m本文ファイル(txt/AB_0.TXT)が" + c.line +
                                        "ので、書き込みを中止しました。\x1b[m\n\n" + kMainPrompt}));
    EXPECT_TRUE(lacks(inner, "書き込みました。"));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
    // Nothing was made again in the body's place, nor written through it.
    if (!result.exists("txt/AB_0.TXT")) {
        EXPECT_EQ(result.listDirectory("txt"), std::vector<std::string>{"AB.LCK"});
    } else {
        EXPECT_TRUE(lacks(result.file("txt/AB_0.TXT"), "sign"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyBeforeItsRecord,
    ::testing::Values(BodyCase{"Untouched", "true", ""}, BodyCase{"Deleted", "rm txt/AB_0.TXT", "なくなった"},
                      BodyCase{"ReplacedByALink", "rm txt/AB_0.TXT && ln -s ../secret.txt txt/AB_0.TXT",
                               "別のファイルに置き換わった"},
                      BodyCase{"ReplacedByAnotherFile", "mv other.txt txt/AB_0.TXT",
                               "別のファイルに置き換わった"},
                      BodyCase{"ReplacedByADirectory", "rm txt/AB_0.TXT && mkdir txt/AB_0.TXT",
                               "別のファイルに置き換わった"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
