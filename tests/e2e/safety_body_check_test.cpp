// The body checked again before its record: a body deleted or replaced
// while the write confirmation waits is not recorded, and one line says why.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/files_session_fixture.h"
#include "tests/e2e/review_fixture.h"
#include "tests/support/system.h"

using namespace session_test;

namespace {

namespace fs = std::filesystem;

// Types the keys, then once the output holds the prompt (output is flushed
// before every key read) does the action to the files and types the keys
// after.
void pauseAt(Scenario& scenario, const std::string& before, const std::string& prompt,
             const std::function<void(const std::string&)>& action, const std::string& after) {
    scenario.keys = before;
    scenario.pauses = {{prompt, action, after}};
}

// The line that says why no record was written.
std::string notRecordedLine(const std::string& body, const std::string& why) {
    return "  \x1b[31m本文ファイル(" + body + ")が" + why + "ので、書き込みを中止しました。\x1b[m\n\n";
}

struct BodyCase {
    const char* name;
    // Done to the body (in the directory given) while the confirmation waits.
    std::function<void(const std::string&)> action;
    std::string line;   // the line that says why, empty when recorded
    bool link = false;  // the action makes a symbolic link
};

class BodyBeforeItsRecord : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyBeforeItsRecord, IsStillTheFileThatWasWritten) {
    const BodyCase& c = GetParam();
    if (c.link) {
        SKIP_ON_WINDOWS("Windows links need rights a user seldom has, and Wine makes none");
    }
    SessionOptions options;
    options.installLines = {"ｴﾃﾞｨﾀ名→" + kEditorCommand};
    Scenario scenario = sessionScenario({captureLog({})}, "", options);
    std::string& definition = scenario.files["QLM.DEF"];
    const std::string logLine = "LOG名→*.LOG\r\n";
    definition.insert(definition.find(logLine) + logLine.size(), "ｻｲﾝｱｯﾌﾟ→\"sign\"\r\n");
    addEditor(scenario, {"printf 'profile\\r\\n' > \"$1\"\n", "@echo profile> %1\n"});
    scenario.files["secret.txt"] = "secret\r\n";
    scenario.files["other.txt"] = "other\r\n";
    pauseAt(scenario, "\nP\n", "/W/N) >", c.action, "\n@\nY\n");
    RunResult result = runScenario(scenario);
    const std::string& inner = result.output;
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(inner);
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

void removeBody(const std::string& directory) {
    fs::remove(directory + "/txt/AB_0.TXT");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyBeforeItsRecord,
    ::testing::Values(BodyCase{"Untouched", nullptr, ""}, BodyCase{"Deleted", removeBody, "なくなった"},
                      BodyCase{"ReplacedByALink",
                               [](const std::string& directory) {
                                   removeBody(directory);
                                   fs::create_symlink("../secret.txt", directory + "/txt/AB_0.TXT");
                               },
                               "別のファイルに置き換わった", true},
                      BodyCase{"ReplacedByAnotherFile",
                               [](const std::string& directory) {
                                   fs::rename(directory + "/other.txt", directory + "/txt/AB_0.TXT");
                               },
                               "別のファイルに置き換わった"},
                      BodyCase{"ReplacedByADirectory",
                               [](const std::string& directory) {
                                   removeBody(directory);
                                   fs::create_directory(directory + "/txt/AB_0.TXT");
                               },
                               "別のファイルに置き換わった"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The review's A asks for the kind and the destination before the write
// confirmation: a body deleted meanwhile is not recorded either.
TEST(BodyBeforeItsRecord, TheReviewRecordsNoBodyDeletedWhileItAsked) {
    Scenario scenario = review_test::reviewScenario("");
    pauseAt(
        scenario, "A 9\nPROF\n", "/N) >",
        [](const std::string& directory) { fs::remove(directory + "/" + review_test::kUnrecordedPath); },
        "\nQ\n");
    RunResult result = runScenario(scenario);
    const std::string& inner = result.output;
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(inner);
    EXPECT_TRUE(containsInOrder(inner, {notRecordedLine(review_test::kUnrecordedPath, "なくなった")}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), review_test::keptRequestFile()));
}

// An upload's detail text waits for the registration question after its
// confirmation: a detail body deleted meanwhile stops the record too.
TEST(BodyBeforeItsRecord, AnUploadRecordsNoDetailTextDeletedBeforeTheRegistration) {
    SessionOptions options;
    options.installLines = {"ｴﾃﾞｨﾀ名→" + kEditorCommand};
    Scenario scenario =
        sessionScenario({captureLog({"FILE NEWS :", "#012 GAMES    ･･ 検索中 ...", "ruler",
                                     "合計 0 個の新しいファイルがあります。", "検索が終了しました。"})},
                        "", options);
    scenario.files["QLM.DEF"] += crlfLines({"#DIRECTORY", "ｱｯﾌﾟﾃﾞｨﾚｸﾄﾘ→up/", "#END"});
    scenario.files["up/GAME.LZH"] = "data";
    addEditor(scenario, {"printf 'detail\\r\\n' > \"$1\"\n", "@echo detail> %1\n"});
    pauseAt(scenario, "F\n12\nU\nGAME.LZH\nコメント\n\n\n", "登録して", removeBody, "\n0\n@\nY\n");
    RunResult result = runScenario(scenario);
    const std::string& inner = result.output;
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(inner);
    EXPECT_TRUE(
        containsInOrder(inner, {"登録してよろしいですか？", notRecordedLine("txt/AB_0.TXT", "なくなった")}));
    EXPECT_TRUE(lacks(inner, "書き込みました。"));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
}

}  // namespace
