// The body checked again before its record: a body deleted or replaced
// while the write confirmation waits is not recorded, and one line says why.
#include "tests/e2e/files_session_fixture.h"
#include "tests/e2e/review_fixture.h"
#include "tests/support/system.h"

using namespace session_test;

namespace {

// Runs qlm with the arguments $2 and its keys from a FIFO: the keys $3,
// then, once the output holds $4 (a prompt: output is flushed before every
// key read), what $1 does to a file, then the keys $5.
const char* const kDriver =
    "mkfifo keys\n"
    "bin/qlm $2 < keys > inner.out 2>&1 &\n"
    "qlm=$!\n"
    "exec 3> keys\n"
    "printf \"$3\" >&3\n"
    "n=0\n"
    "until grep -qF \"$4\" inner.out || [ $n -gt 600 ]; do sleep 0.05; n=$((n + 1)); done\n"
    "sh -c \"$1\"\n"
    "printf \"$5\" >&3\n"
    "exec 3>&-\n"
    "wait $qlm\n"
    "echo $? > inner.rc\n";

// Lets the scenario's setup drive the inner run; the scenario's own run
// only lists the nets.
void driveInSetup(Scenario& scenario, const std::string& action, const std::string& args,
                  const std::string& before, const std::string& prompt, const std::string& after) {
    scenario.executables["drive.sh"] = kDriver;
    scenario.setupCommand +=
        " && ./drive.sh '" + action + "' '" + args + "' '" + before + "' '" + prompt + "' '" + after + "'";
    scenario.args = {"-L"};
}

// The line that says why no record was written.
std::string notRecordedLine(const std::string& body, const std::string& why) {
    return "  \x1b[31m本文ファイル(" + body + ")が" + why + "ので、書き込みを中止しました。\x1b[m\n\n";
}

struct BodyCase {
    const char* name;
    std::string action;  // done to the body while the confirmation waits
    std::string line;    // the line that says why, empty when recorded
};

class BodyBeforeItsRecord : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyBeforeItsRecord, IsStillTheFileThatWasWritten) {
    SKIP_WITHOUT_POSIX_SHELL();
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
    driveInSetup(scenario, c.action, "abc", "\\nP\\n", "/W/N) >", "\\n@\\nY\\n");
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
    EXPECT_TRUE(
        containsInOrder(inner, {"/W/N) >\n\n" + notRecordedLine("txt/AB_0.TXT", c.line) + kMainPrompt}));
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

// The review's A asks for the kind and the destination before the write
// confirmation: a body deleted meanwhile is not recorded either.
TEST(BodyBeforeItsRecord, TheReviewRecordsNoBodyDeletedWhileItAsked) {
    SKIP_WITHOUT_POSIX_SHELL();
    Scenario scenario = review_test::reviewScenario("");
    driveInSetup(scenario, "rm " + review_test::kUnrecordedPath, "-R abc", "A 9\\nPROF\\n", "/N) >",
                 "\\nQ\\n");
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    const std::string inner = result.file("inner.out");
    EXPECT_EQ(result.file("inner.rc"), "0\n") << toUtf8(inner);
    EXPECT_TRUE(containsInOrder(inner, {notRecordedLine(review_test::kUnrecordedPath, "なくなった")}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), review_test::keptRequestFile()));
}

// An upload's detail text waits for the registration question after its
// confirmation: a detail body deleted meanwhile stops the record too.
TEST(BodyBeforeItsRecord, AnUploadRecordsNoDetailTextDeletedBeforeTheRegistration) {
    SKIP_WITHOUT_POSIX_SHELL();
    SessionOptions options;
    options.installLines = {"ｴﾃﾞｨﾀ名→sh ./ed.sh"};
    Scenario scenario =
        sessionScenario({captureLog({"FILE NEWS :", "#012 GAMES    ･･ 検索中 ...", "ruler",
                                     "合計 0 個の新しいファイルがあります。", "検索が終了しました。"})},
                        "", options);
    scenario.files["QLM.DEF"] += crlfLines({"#DIRECTORY", "ｱｯﾌﾟﾃﾞｨﾚｸﾄﾘ→up/", "#END"});
    scenario.files["up/GAME.LZH"] = "data";
    scenario.files["ed.sh"] = "printf 'detail\\r\\n' > \"$1\"\n";
    driveInSetup(scenario, "rm txt/AB_0.TXT", "abc", "F\\n12\\nU\\nGAME.LZH\\nコメント\\n\\n\\n", "登録して",
                 "\\n0\\n@\\nY\\n");
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    const std::string inner = result.file("inner.out");
    EXPECT_EQ(result.file("inner.rc"), "0\n") << toUtf8(inner);
    EXPECT_TRUE(
        containsInOrder(inner, {"登録してよろしいですか？", notRecordedLine("txt/AB_0.TXT", "なくなった")}));
    EXPECT_TRUE(lacks(inner, "書き込みました。"));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
}

}  // namespace
