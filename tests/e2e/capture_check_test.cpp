// qlm --check: the report of what QLM recognises in each capture log, and
// what a capture it cannot use lacks, with the exit status. The report goes
// into a pipe here, so without colours.
#include <string>

#include "tests/e2e/demo_fixture.h"
#include "tests/e2e/launcher_fixture.h"

namespace {

Scenario checkScenario(const std::vector<std::string>& capture) {
    Scenario scenario = oneNetScenario({"LOG名→cap.log"});
    scenario.files["cap.log"] = crlfLines(capture);
    scenario.args = {"--check", "abc"};
    return scenario;
}

}  // namespace

TEST(CaptureCheck, DemoCapturesAreUsable) {
    Scenario scenario = demo::demoScenario("");
    scenario.args = {"--check", "DEMO"};
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    // The demo's capture directory: logs/, as logs\ in the Windows package.
    const std::string logs = onThisSystem("logs/", "logs\\");
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"  キャプチャログ［ " + logs + "DEMO0127.LOG ］\n", "    文字コード      : Shift-JIS\n",
         "    改行            : CR LF 245 行\n", "    ログインの終わり: 32 行目\n",
         "    ボード          : #001 2 件、#002 3 件、#003 2 件\n", "    メール          : 2 通\n",
         "    ファイル一覧    : 4 件\n", "    チャット        : 5 件\n", "    ログアウトの問い: あり\n",
         "    このキャプチャログは使えます。\n", logs + "DEMO0128.LOG"}))
        << toUtf8(result.output);
    EXPECT_TRUE(lacks(result.output, "CONNECT 115200"));
}

// The line after a host page prompt is passed over, as a connection does;
// the line numbers are those of the file.
TEST(CaptureCheck, PagePromptIsPassedOverWithTheLineAfterIt) {
    RunResult result = runScenario(checkScenario({"CONNECT", "---More--- 0:中止", "MAIN", "ﾒｲﾝ"}));
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    EXPECT_TRUE(
        containsInOrder(result.output, {"    行数            : 4\n", "    ログインの終わり: 4 行目\n"}))
        << toUtf8(result.output);
}

TEST(CaptureCheck, UnusableCaptureSaysWhatItLacks) {
    struct Case {
        const char* name;
        std::vector<std::string> capture;
        std::string lack;
    } const cases[] = {
        {"no main prompt",
         {"CONNECT", "User ID  = AB12345", "ようこそ"},
         "    メインのプロンプトも見出しもありません (1 行目から 3 行目まで): "
         "ログインより後は何も表示されません。\n"},
        {"cut off in a message",
         {"CONNECT", "MAIN", "Read subjects: 1", "", " (#001) 0001", "From : AB00001", "", "Title : テスト",
          "本文の途中で"},
         "    3 "
         "行目のメッセージの後にプロンプトがなく、キャプチャログが途中で終わっています。\n"},
    };
    for (const Case& c : cases) {
        RunResult result = runScenario(checkScenario(c.capture));
        EXPECT_EQ(result.exitStatus, 1) << c.name;
        EXPECT_TRUE(containsInOrder(result.output, {c.lack})) << c.name << "\n" << toUtf8(result.output);
        EXPECT_TRUE(lacks(result.output, "使えます。")) << c.name;
    }
}

// The report names the set a capture was read in.
TEST(CaptureCheck, ReportNamesTheSetAndLineEnds) {
    Scenario scenario = checkScenario({});
    scenario.files["cap.log"] = toUtf8(crlfLines({"CONNECT", "ようこそ", "MAIN"}));
    scenario.files["cap.log"] += toUtf8("漢字") + "\r\r\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(
        result.output, {"    文字コード      : UTF-8\n", "    改行            : CR LF 3 行、CR CR LF 1 行\n",
                        "    ログインの終わり: 3 行目\n"}))
        << toUtf8(result.output);
}

// A set named for the net that QLM does not know is told; the capture's
// bytes decide.
TEST(CaptureCheck, UnknownSetNamedForTheNetIsTold) {
    Scenario scenario = checkScenario({});
    scenario.files["QLM.DEF"] = oneNetDefinition({"LOG名→cap.log", "LOG文字コード→JIS"});
    scenario.files["cap.log"] = toUtf8(crlfLines({"CONNECT", "ようこそ", "MAIN"}));
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(result.output,
                                {"    LOG文字コード の JIS "
                                 "という文字コードはわかりません。キャプチャログの中身から決めます。\n",
                                 "    文字コード      : UTF-8\n"}))
        << toUtf8(result.output);
}
