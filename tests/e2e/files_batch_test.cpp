// The batch command N over a whole run: BN, FN and G in a row, each after
// its heading line, with the file walk shown even when BN was cut short.
#include <string>
#include <vector>

#include "tests/e2e/files_session_fixture.h"

using namespace session_test;

namespace {

const std::string kHeading1 = "#001 SYSOP    ･････ 検索中 ...";
const std::string kBoardsHeading = "\x1b[33m  メッセージボードの未読を巡回検索します。\x1b[m\n\n";
const std::string kFilesHeading = "\x1b[33m  ファイルボードの新規登録ファイルを検索します。\x1b[m\n\n";
const std::string kGatherHeading = "\x1b[33m  時差チャットに移ります。\x1b[m\n\n";

// An unread search over six boards without news, then a file search.
std::vector<std::string> newsAndFiles() {
    std::vector<std::string> lines = {"NEWS : 未読検索"};
    for (int board = 1; board <= 6; ++board) {
        lines.push_back("#00" + std::to_string(board) + " BOARD    ･･ 新しい ﾒｯｾｰｼﾞはありません");
    }
    const std::vector<std::string> files = {"検索が終了しました。",
                                            "FILE NEWS :",
                                            kHeading1,
                                            "ruler",
                                            "head a",
                                            "head b",
                                            "  1  A PROG.LZH        120     a tool",
                                            "trailer",
                                            "合計 1 個の新しいファイルがあります。",
                                            "検索が終了しました。"};
    lines.insert(lines.end(), files.begin(), files.end());
    return lines;
}

TEST(BatchNews, RunsBoardsFilesAndGatherInARow) {
    RunResult result = runScenario(sessionScenario({captureLog(newsAndFiles())}, "N\n\n\nO\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(
        result.output, {kMainPrompt + "N\n\n" + kBoardsHeading, "#006 BOARD    ･･ 新しい ﾒｯｾｰｼﾞはありません",
                        kFilesHeading + kHeading1 + "\n\nhead a", kGatherHeading + "\x1b[32m伝言板\x1b[m\n",
                        "\x1b[36m 伝 言\x1b[m >\n\n\x1b[31m中止しました。\x1b[m\n\n" + kMainPrompt + "O"}));
}

TEST(BatchNews, ZeroAtAPagePromptInTheBoardsDoesNotSilenceTheFiles) {
    SessionOptions options;
    options.pageLength = 5;
    // "0" at BN's first page prompt; the Returns serve the page prompts,
    // the file board menu and the gather prompt, the rest are empty commands.
    RunResult result =
        runScenario(sessionScenario({captureLog(newsAndFiles())}, "N\n0\n\n\n\n\n\n\n\nO\nY\n", options));
    expectOrderlyEnd(result);
    EXPECT_TRUE(lacks(result.output, "#006 BOARD"));
    EXPECT_TRUE(containsInOrder(result.output, {kBoardsHeading, "#002 BOARD", "\n" + kFilesHeading, kHeading1,
                                                "head a", "\x1b[33m  時差チャットに移ります。\x1b[m\n"}));
}

}  // namespace
