// The bundled demo net end to end: the two capture logs replayed, read,
// answered through the editor the demo leaves to the system (qlm-edit, or
// Notepad on Windows), and the requests shown by the demo converter.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/demo_fixture.h"
#include "tests/support/system.h"

namespace {

using demo::demoScenario;
using demo::fromUtf8;
using demo::kNoPaging;
using demo::textFile;

// Ending the first connection with "@" skips the converter.
const std::string kQuit = "@\nY\n";

// The keys do nothing but end the run, so the text checked here comes from the replayed login and
// the first main prompt. The mail summary and the prompt are matched with their colour codes, so a
// changed colour fails the test as well.
TEST(DemoNet, LoginReplayReachesTheMainPromptWithTheMailSummary) {
    RunResult result = runScenario(demoScenario(kQuit));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"ログインします。", "CONNECT 115200/V.42bis", "Ｑ－ＮＥＴ", "User ID  = QLM00123",
         "詳しくはボード #001 をご覧ください。", " \x1b[36m新しく届いたメールが 2 通あります。\x1b[m",
         "\x1b[36mﾒｲﾝ\x1b[m (\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O,@"}));
    // The host's own page prompt and the line after it are not replayed.
    EXPECT_TRUE(lacks(result.output, "---More---"));
    EXPECT_TRUE(lacks(result.output, "を起動します。"));
}

// Paging must be off before H: a page prompt in the middle of the document would take the "@" and
// "Y" meant for the main prompt. The expected lines are read from the same QLM.DOC that the
// scenario copies to bin/, so the document can be edited without touching this test.
TEST(DemoNet, HelpCommandShowsTheWholeDocument) {
    RunResult result = runScenario(demoScenario(kNoPaging + "H\n" + kQuit));
    std::vector<std::string> lines;
    std::istringstream document(demo::readFile(demo::buildDirectory() / "QLM.DOC"));
    for (std::string line; std::getline(document, line);) {
        // getline removes only the LF and readFile opens in binary mode, so the CR of a CR LF
        // ending is still there. The empty() test must come first, as back() on an empty string is
        // undefined.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // An empty expected string would be found anywhere and prove nothing.
        if (!line.empty())
            lines.push_back(line);
    }
    // readFile gives an empty string for a file it cannot open. Without this stop the list would
    // then be empty and the ordered search below would pass with nothing to look for.
    ASSERT_GT(lines.size(), 100U);
    EXPECT_TRUE(containsInOrder(result.output, lines));
    EXPECT_TRUE(lacks(result.output, "QLM.DOCが見つかりません。"));
}

// The seven Returns match the seven messages expected: two on #001, three on #002 and two on #003.
// Board #004 has no news and takes no key. If the captures gain or lose a message, this count has
// to follow, or kQuit is read at the wrong prompt.
TEST(DemoNet, UnreadSearchReadsEveryBoardInCaptureOrder) {
    RunResult result = runScenario(demoScenario(kNoPaging + "BN\n" + std::string(7, '\n') + kQuit));
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"#001 SYSOP     運営からのお知らせ  ･････････ 検索中 ...", "No.0087",
         "二月の定期メンテナンスのお知らせ", "No.0088", "#001 の未読メッセージは以上です。", "#002 FREE",
         "No.0412", "No.0413", "No.0414", "#003 PC", "No.0230", "初期化コマンド : AT&F&K3",
         "電話回線はマンションの共用回線です。", "No.0231",
         "#004 TRAIN     鉄道の話題          ･････････ 新しい ﾒｯｾｰｼﾞはありません", "検索が終了しました。"}));
    EXPECT_TRUE(lacks(result.output, "---More---"));
}

// The newline right behind the padded name is part of each expected string. It shows that BL cuts
// off the search state which BN prints after the same name.
TEST(DemoNet, BoardListHoldsTheFourBoardsOfTheSearch) {
    RunResult result = runScenario(demoScenario("BL\n" + kQuit));
    EXPECT_TRUE(containsInOrder(
        result.output,
        {">BL", "#001 SYSOP     運営からのお知らせ  \n", "#002 FREE      フリートーク        \n",
         "#003 PC        パソコン相談室      \n", "#004 TRAIN     鉄道の話題          \n"}));
}

TEST(DemoNet, ResponseIsWrittenThroughQlmEditAndShownByTheConverter) {
    // Reply to the first message, quit the search, log out of both visits.
    RunResult result = runScenario(
        demoScenario(kNoPaging + "BN\nR\n了解しました\nY\nQ\nO\nY\n\nO\nY\n\n", u8"お返事です。"));
    EXPECT_EQ(result.exitStatus, 0);
    const std::string requests = crlfLines(
        {"TITLE:了解しました", "BOARD:1", "RES  :87", "TYPE :RES", "FILE :" + textFile("QLM_0.TXT"), ""});
    EXPECT_TRUE(sameBytes(result.file("txt/QLM.SIM"), requests));
    const std::string body = result.file("txt/QLM_0.TXT");
    // The quote keeps the words of the coloured heading, not its colour codes.
    EXPECT_EQ(body.rfind(">Read subjects: 1 / 2\r\n", 0), 0U) << toUtf8(body);
    EXPECT_EQ(body.find('\x1b'), std::string::npos) << toUtf8(body);
    const std::string ending = "お返事です。\r\n\r\nデモ太郎 (QLM00123)\r\n//\r\n";
    ASSERT_GE(body.size(), ending.size());
    EXPECT_TRUE(sameBytes(body.substr(body.size() - ending.size()), ending));
    // The converter runs after the second visit; in the C locale it shows
    // the records as their Shift-JIS bytes, its own words in UTF-8. The
    // batch converter of Windows shows the request file as it is, its own
    // words in the command processor's code page.
    if (!runningOnWindows()) {
        EXPECT_TRUE(
            containsInOrder(result.output, {"./democnv txt/QLM.SIM", "---- 1: RES", "    TITLE: 了解しました",
                                            "    | お返事です。", fromUtf8(u8"democnv: 1 件")}));
    } else {
        EXPECT_TRUE(containsInOrder(result.output,
                                    {"democnv.bat txt\\QLM.SIMを起動します。", "\n  democnv: txt\\QLM.SIM ",
                                     "\n" + requests, "democnv.bat txt\\QLM.SIM正常終了。"}));
    }
}

// One Return for each of the two mails, then "0" to get from the mail menu back to the main
// prompt, where kQuit is understood.
TEST(DemoNet, MailboxShowsTheTwoCapturedMails) {
    RunResult result = runScenario(demoScenario(kNoPaging + "M\nN\n\n\n0\n" + kQuit));
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"\x1b[36mﾒｰﾙ\x1b[m (\x1b[33mE,N,?,0", "\x1b[35mMail stacks\x1b[m: 1 / 2", "QLM00045 [みかん]",
         "土曜日の約束", "\x1b[35mMail stacks\x1b[m: 2 / 2", "プロフィール登録のお願い"}));
}

// The first D opens the download screen of #001. There D, 0, D answer for its three files in turn,
// and the Return passes #002.
TEST(DemoNet, FileNewsRecordsTheDownloadsChosen) {
    // Board #001: take the first and third file; board #002: go on.
    RunResult result = runScenario(demoScenario(kNoPaging + "FN\nD\nD\n0\nD\n\n" + kQuit));
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"#001 SOFT", "QVIEW10.LZH", "合計 \x1b[32m3", "ファイル名", "QVIEW10.LZH", "KANJICHK.LZH",
         "EKIMEI.LZH", "#002 DATA", "MODEMSET.TXT", "新しい ﾌｧｲﾙ はありません", "検索が終了しました。"}));
    // File names keep the padding of their 12-byte column: "QVIEW10.LZH" gets one space and
    // "EKIMEI.LZH" two. The skipped KANJICHK.LZH leaves no record.
    EXPECT_TRUE(
        sameBytes(result.file("txt/QLM.SIM"),
                  crlfLines({"TITLE:", "BOARD:1", "RES  :", "TYPE :DOWN", "FILE :QVIEW10.LZH ", "",
                             "TITLE:", "BOARD:1", "RES  :", "TYPE :DOWN", "FILE :EKIMEI.LZH  ", ""})));
}

TEST(DemoNet, TimeLagChatShowsTheCapturedEntriesAndStoresAStatement) {
    RunResult result = runScenario(demoScenario(kNoPaging + "G\nこんばんは\n\n" + kQuit));
    EXPECT_TRUE(containsInOrder(
        result.output, {"\x1b[32m時差チャット\x1b[m", "[01/27 22:41] QLM00045 みかん", " 今夜は冷えますね。",
                        "[01/27 23:05] QLM00072 てつお", " ＳＬの写真が撮れたらボードにアップしますね。",
                        "[01/28 00:02] QLM00045 みかん", " \x1b[33m保管しました。"}));
    EXPECT_TRUE(sameBytes(result.file("txt/QLM.SIM"), crlfLines({"TITLE:", "BOARD:", "RES  :", "TYPE :GATHER",
                                                                 "FILE :" + textFile("QLM_0.TXT"), ""})));
    EXPECT_TRUE(sameBytes(result.file("txt/QLM_0.TXT"), crlfLines({"こんばんは"})));
}

TEST(DemoNet, LastWordIsOfferedOnceAndTheSecondVisitFollows) {
    RunResult result = runScenario(demoScenario("O\nY\nおやすみなさい\nO\nY\n\n"));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"最 後 の 一 言", "QLM00072 てつお     : 始発に乗るので、もう寝ます！", "------->",
         " \x1b[33m保管しました。", "ログインします。", "こんにちは。", "新しく届いたメールはありません。",
         "QLM00123 デモ太郎   : おやすみなさい。", "--- Please Hit Return Key ---",
         onThisSystem(fromUtf8(u8"---- 1: LAST"),
                      "\n" + crlfLines({"TITLE:", "BOARD:", "RES  :", "TYPE :LAST",
                                        "FILE :" + textFile("QLM_0.TXT"), ""}))}));
    EXPECT_TRUE(sameBytes(result.file("txt/QLM_0.TXT"), crlfLines({"おやすみなさい"})));
}

// The empty line after "O", "Y" leaves the last word unsaid. BN then works on the second capture,
// where #001 has no news and takes none of the five Returns.
TEST(DemoNet, PlainCaptureIsReadWithItsJapaneseHeadings) {
    // Leave the first visit, then search the plain-text second one.
    RunResult result = runScenario(demoScenario(kNoPaging + "O\nY\n\nBN\n" + std::string(5, '\n') + kQuit));
    EXPECT_TRUE(containsInOrder(
        result.output, {"こんにちは。", "#001 SYSOP", "新しい ﾒｯｾｰｼﾞはありません", "目的 [ボード] 1 / 2",
                        "ボード(#002) No.0415", "Re: おすすめの本", "雪のＳＬを撮ってきました",
                        "帰りは駅前のそば屋で温まりました。", "ボード(#003) No.0232", "ボード(#004) No.0001",
                        "ボード(#004) No.0002", "検索が終了しました。"}));
    EXPECT_TRUE(lacks(result.output, "--改行:[RET]-- 0:中止"));
}

TEST(DemoNet, UploadOfTheFileInTheUploadDirectoryIsRecorded) {
    RunResult result = runScenario(demoScenario("F\n1\nU\nDEMO.TXT\nデモのファイルです\nN\nY\n0\n" + kQuit));
    EXPECT_TRUE(
        containsInOrder(result.output, {"\x1b[36mﾌｧｲﾙ\x1b[m[\x1b[33m#001", "U,N,?,0", "書き込みました。"}));
    EXPECT_TRUE(sameBytes(result.file("txt/QLM.SIM"),
                          crlfLines({"TITLE:デモのファイルです", "BOARD:1", "RES  :", "TYPE :UP",
                                     "FILE :" + onThisSystem("up/", "up\\") + "DEMO.TXT", ""})));
}

}  // namespace
