// Host prompt recognition: every prompt and heading of the host in both
// display modes, the near misses that must not end a message body, and the
// end of the capture counting as a prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/text_file.h"
#include "host/connection.h"
#include "host/host_prompt.h"
#include "tests/support/case_names.h"
#include "tests/support/scenario.h"

namespace {

struct PromptCase {
    const char* line;
    bool prompt;
};

class HostPromptLine : public ::testing::TestWithParam<PromptCase> {};

TEST_P(HostPromptLine, IsRecognisedAsTheHostShowsIt) {
    EXPECT_EQ(isHostPromptLine(GetParam().line), GetParam().prompt) << toUtf8(GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    EveryRow, HostPromptLine,
    ::testing::Values(
        PromptCase{"[RET]:next 0:quit >", true},
        PromptCase{"\x1b[36m[RET]\x1b[m:\x1b[32mnext \x1b[36m0\x1b[m:\x1b[32mquit\x1b[m >", true},
        PromptCase{"\x1b[36mDIRECTIVE\x1b[m : B", true}, PromptCase{"DIRECTIVE : B", true},
        PromptCase{"\x1b[32mレスポンスを返します\x1b[m (#005)", true},
        PromptCase{"レスポンスを返します (#005)", true}, PromptCase{"Read subjects: 005", true},
        PromptCase{"Read subjects", true}, PromptCase{"\x1b[36mRead subjects\x1b[m: 005", true},
        PromptCase{"Mail stacks: 1", true}, PromptCase{"\x1b[35mMail stacks\x1b[m: 1", true},
        PromptCase{"Search subjects: x", true}, PromptCase{"\x1b[32mSearch subjects\x1b[m: x", true},
        PromptCase{"BOARD NEWS : all", true}, PromptCase{"\x1b[36mBOARD NEWS\x1b[m : all", true},
        PromptCase{"BOARD SEARCH : x", true}, PromptCase{"\x1b[36mBOARD SEARCH\x1b[m : x", true},
        PromptCase{"FILE NEWS : all", true}, PromptCase{"\x1b[36mFILE NEWS\x1b[m : all", true},
        PromptCase{"FILE SEARCH : x", true}, PromptCase{"\x1b[36mFILE SEARCH\x1b[m : x", true},
        PromptCase{"BOARD #005 (N,T,R,K,F,L,E,H,nn,?,0) >", true},
        PromptCase{"MAIL (N,T,R,K,F,L,E,H,nn,?,0) >", true},
        PromptCase{"\x1b[36mBOARD\x1b[m (\x1b[33mN,T,R,K,F,L,E,H,nn,?,0\x1b[m) >", true},
        PromptCase{"\x1b[36mMAIL\x1b[m (\x1b[33mN,T,R,K,F,L,E,H,nn,?,0\x1b[m) >", true},
        PromptCase{"\x1b[36m合計 \x1b[32m3\x1b[m 個の新しいファイルがあります。", true},
        PromptCase{"合計 12個の新しいファイルがあります。", true},
        PromptCase{"\x1b[36m合計 \x1b[32m3\x1b[m 個のファイルを発見しました。", true},
        PromptCase{"合計 12個のファイルを発見しました。", true}, PromptCase{"[RET]:次文章 0:中止 >", true},
        PromptCase{"\x1b[36m[RET]\x1b[m:\x1b[32m次文章 \x1b[36m0\x1b[m:\x1b[32m中止\x1b[m >", true},
        PromptCase{"\x1b[36mﾃﾞｨﾚｸﾃｨﾌﾞﾓｰﾄﾞ\x1b[m : B", true}, PromptCase{"ﾃﾞｨﾚｸﾃｨﾌﾞﾓｰﾄﾞ : B", true},
        PromptCase{"目的 [ボード] 未読", true},
        PromptCase{"\x1b[36m目的 \x1b[m[\x1b[36mボード\x1b[m] 未読", true},
        PromptCase{"目的 [メール] 受信", true},
        PromptCase{"\x1b[36m目的 \x1b[m[\x1b[36mメール\x1b[m] 受信", true}, PromptCase{"目的 [検索] x", true},
        PromptCase{"\x1b[36m目的 \x1b[m[\x1b[36m検索\x1b[m] x", true}, PromptCase{"ﾎﾞｰﾄﾞ未読 : 全", true},
        PromptCase{"\x1b[36mﾎﾞｰﾄﾞ未読\x1b[m : 全", true}, PromptCase{"ﾎﾞｰﾄﾞ検索 : x", true},
        PromptCase{"\x1b[36mﾎﾞｰﾄﾞ検索\x1b[m : x", true}, PromptCase{"新規ﾌｧｲﾙ検索 : 全", true},
        PromptCase{"\x1b[36m新規ﾌｧｲﾙ検索\x1b[m : 全", true}, PromptCase{"ﾌｧｲﾙ検索 : x", true},
        PromptCase{"\x1b[36mﾌｧｲﾙ検索\x1b[m : x", true},
        PromptCase{"ﾎﾞｰﾄﾞ #005 (N,T,R,K,F,L,E,H,nn,?,0) >", true},
        PromptCase{"ﾒｰﾙ (N,T,R,K,F,L,E,H,nn,?,0) >", true},
        PromptCase{"\x1b[36mﾎﾞｰﾄﾞ\x1b[m (\x1b[33mN,T,R,K,F,L,E,H,nn,?,0\x1b[m) >", true},
        PromptCase{"\x1b[36mﾒｰﾙ\x1b[m (\x1b[33mN,T,R,K,F,L,E,H,nn,?,0\x1b[m) >", true}),
    NumberedCase{"Row"});

INSTANTIATE_TEST_SUITE_P(
    NearMisses, HostPromptLine,
    ::testing::Values(
        // A leading blank: the heading is only recognised at byte 1.
        PromptCase{" 目的 [ボード] 未読", false}, PromptCase{" Read subjects: 005", false},
        PromptCase{" [RET]:next 0:quit >", false},
        // The board prompt word alone, or with its command list too early.
        PromptCase{"BOARD", false}, PromptCase{"BOARD is open", false},
        PromptCase{"BOARDN,T,R,K,F,L,E,H,nn,?,0) >", true},
        PromptCase{"MAILN,T,R,K,F,L,E,H,nn,?,0) >", false}, PromptCase{"ﾒｰﾙN,T,R,K,F,L,E,H,nn,?,0) >", false},
        // The second half of a two-part prompt missing, or in the other mode.
        PromptCase{"[RET]:next", false}, PromptCase{"[RET]:次文章 [Q]:中止", false},
        PromptCase{"\x1b[36m[RET]\x1b[m:\x1b[32mnext 0:quit", false},
        // The file total needs its text after byte 7.
        PromptCase{"合計 1個の新しいファイルがあります。", false}, PromptCase{"合計 なし", false},
        // Case counts, and body text that merely mentions a heading.
        PromptCase{"read subjects: 005", false}, PromptCase{"see Read subjects for details", false},
        PromptCase{"", false}, PromptCase{"NEWS : all boards", false}),
    NumberedCase{"Miss"});

// A capture file of the test's own, opened as the capture log.
struct OpenCapture {
    std::string path = (std::filesystem::temp_directory_path() / "qlm-prompt-capture.LOG").string();

    explicit OpenCapture(const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        assignFile(captureLog, path);
        EXPECT_EQ(openRead(captureLog), 0);
    }
    ~OpenCapture() {
        closeFile(captureLog);
        std::filesystem::remove(path);
    }
};

TEST(HostPrompt, IsTheCurrentLineOrTheEndOfTheCapture) {
    OpenCapture capture("body line\r\n[RET]:next 0:quit >\r\nlast line\r\n");
    readCaptureLine(connection.currentLine);
    EXPECT_FALSE(isHostPrompt());
    readCaptureLine(connection.currentLine);
    EXPECT_TRUE(isHostPrompt());
    // The last line is a prompt by the end of the capture, whatever it holds.
    readCaptureLine(connection.currentLine);
    EXPECT_EQ(connection.currentLine, "last line");
    EXPECT_TRUE(isHostPrompt());
}

TEST(HostPrompt, HoldsForACaptureThatCouldNotBeOpened) {
    closeFile(captureLog);
    connection.currentLine = "body line";
    EXPECT_TRUE(captureAtEnd());
    EXPECT_TRUE(isHostPrompt());
}

}  // namespace
