// The main prompt: its commands and their texts, lower-case input, the
// help document, the logout and end questions, the batch command N and
// commands typed ahead on one line.
#include "tests/e2e/reading_fixture.h"
#include "tests/support/system.h"

namespace {

using namespace reading_test;

// A capture with the board list but no messages, so that BN reads no key.
Capture quietVisit() {
    // The one board is listed without unread messages, so a search started by BN passes through
    // the board list to its end and returns to the main prompt by itself. Key strings in the tests
    // below rely on this: a message added here would make BN stop for keys and shift every answer
    // after it.
    Capture log;
    log.add(capture::login(Mode::plain, "AB00123")).line(capture::mainStop(Mode::plain));
    log.line(capture::newsHeading(Mode::plain));
    log.add(capture::searchedBoard(Mode::plain, {7, "GAMES", false}));
    log.line(capture::searchEnd()).line("end");
    return log;
}

// Runs the quiet capture with the given keys and checks the end as well, so the keys must lead out
// of the program, through O and Y or through @ and Y. A test that needs another capture calls
// runScenario itself.
RunResult runQuiet(const std::string& keys, const SessionOptions& options = {}) {
    RunResult result = runScenario(readingScenario(quietVisit(), keys, options));
    expectOrderlyEnd(result);
    return result;
}

// Builds the whole help text. Only the G line depends on the capture, so its wording is passed in;
// the closing empty line belongs to the help and stands before the next prompt.
std::string mainHelp(const std::string& gatherLine) {
    return "  \x1b[33mM \x1b[m: メールボックス\n"
           "  \x1b[33mN \x1b[m: 一括Ｎews処理\n"
           "  \x1b[33mB \x1b[m: メッセージボード\n"
           "  \x1b[33mBN\x1b[m: ボード未読検索\n"
           "  \x1b[33mBL\x1b[m: ボードリスト\n"
           "  \x1b[33mF \x1b[m: ファイルボード\n"
           "  \x1b[33mFN\x1b[m: 新着ファイル検索\n"
           "  \x1b[33mFL\x1b[m: ファイルボードリスト\n"
           "  \x1b[33mG \x1b[m: " +
           gatherLine +
           "\n"
           "  \x1b[33mP \x1b[m: プロフィールの書込み\n"
           "  \x1b[33mI \x1b[m: 端末設定\n"
           "  \x1b[33mV \x1b[m: 擬似ホストバージョン\n"
           "  \x1b[33mS \x1b[m: 擬似ホスト紹介\n"
           "  \x1b[33mH \x1b[m: QLM.DOCを読む\n"
           "  \x1b[33m? \x1b[m: このヘルプ\n"
           "  \x1b[33mO \x1b[m: ログアウト\n"
           "  \x1b[33m@ \x1b[m: QLM+を強制終了する\n"
           "\n";
}

TEST(MainMenu, HelpNamesTheMessageBoardOrTheChat) {
    RunResult board = runQuiet("?\nO\nY\n");
    EXPECT_TRUE(containsInOrder(board.output, {typed(kMainPrompt, "?") + mainHelp("伝言板") + kMainPrompt}));

    Capture chat = quietVisit();
    // The chat host's line goes in after the first login line, hence before the main stop line,
    // while the login part is still being read. This one line changes the wording for G in the
    // help.
    chat.lines.insert(chat.lines.begin() + 1, capture::chatHostLine());
    RunResult chatResult = runScenario(readingScenario(chat, "?\nO\nY\n"));
    EXPECT_TRUE(containsInOrder(chatResult.output,
                                {typed(kMainPrompt, "?") + mainHelp("時差チャット") + kMainPrompt}));
}

TEST(MainMenu, VersionInLowerCase) {
    // The echo keeps the letter as typed, so the expected prompt ends in a small v although the
    // command is found regardless of case.
    RunResult result = runQuiet("v\nO\nY\n");
    EXPECT_TRUE(
        containsInOrder(result.output, {typed(kMainPrompt, "v") + "\x1b[36mQuilmora+ for " +
                                            testedPlatformName() + "\x1b[32m  1.90    1998/01/29\x1b[m\n",
                                        "\n\x1b[33m利用可能/ｼｽﾃﾑ最大 ﾁｬﾝﾈﾙ数\x1b[m : \x1b[32m 1 ﾁｬﾝﾈﾙ "
                                        "\x1b[m/\x1b[32m 1 ﾁｬﾝﾈﾙ\n\n" +
                                            kMainPrompt}));
}

TEST(MainMenu, IntroductionIsNineteenLines) {
    RunResult result = runQuiet("S\nO\nY\n");
    // The echo and the empty line after it belong to the start mark, so they are not counted among
    // the nineteen lines.
    const std::string start = typed(kMainPrompt, "S");
    size_t from = result.output.find(start);
    // Both searches must succeed before the text is cut out: adding to npos would wrap round to a
    // small offset, and substr would then take the wrong piece.
    ASSERT_NE(from, std::string::npos);
    from += start.size();
    size_t to = result.output.find(kMainPrompt, from);
    ASSERT_NE(to, std::string::npos);
    std::string text = result.output.substr(from, to - from);
    EXPECT_TRUE(text.starts_with(
        "  当擬似ホストへようこそ！ (^^)\n\n  当擬似ホストはQuilmora+により実現されています。\n\n"))
        << toUtf8(text);
    // Line ends are counted, so empty lines are part of the nineteen, including the one that
    // closes the text.
    EXPECT_EQ(occurrences(text, "\n"), 19);
    EXPECT_TRUE(text.ends_with("\n\n"));
}

TEST(MainMenu, PromptWithoutProfileIgnoresP) {
    SessionOptions options;
    // The list of kinds has no PROF, which is what takes P out of the prompt.
    options.kinds = "MAIL ENTER RES GATHER LAST UP DOWN\r\n";
    RunResult result = runQuiet("P\n?\nO\nY\n", options);
    const std::string prompt = "\x1b[36mﾒｲﾝ\x1b[m (\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M,S,V,?,O,@\x1b[m) >";
    // The help still lists P.
    EXPECT_TRUE(containsInOrder(result.output, {typed(prompt, "P") + prompt, "プロフィールの書込み"}));
    // The usual prompt must not appear even once, so the shorter one has to be in use from the
    // first prompt on.
    EXPECT_TRUE(lacks(result.output, kMainPrompt));
}

TEST(MainMenu, OtherInputShowsThePromptAgain) {
    // The input bnx begins with a valid command but must match as a whole; otherwise BN would run
    // here. The expected text is one unbroken string, so an error line between two prompts would
    // fail the test.
    RunResult result = runQuiet("\nX\nbnx\nO\nY\n");
    EXPECT_TRUE(containsInOrder(result.output, {typed(kMainPrompt, "") + typed(kMainPrompt, "X") +
                                                typed(kMainPrompt, "bnx") + kMainPrompt}));
}

TEST(MainMenu, LogoutAndEndAskFirst) {
    // Each question is answered with something other than Y first: an empty line, X and N all lead
    // back to the main prompt. Only the last pair, o and y, leaves, which also covers small
    // letters.
    RunResult result = runQuiet("O\n\nO\nX\n@\nN\no\ny\n");
    EXPECT_TRUE(containsInOrder(
        result.output, {typed(kMainPrompt, "O") + typed(kLogoutQuestion, "") + typed(kMainPrompt, "O") +
                        typed(kLogoutQuestion, "X") + typed(kMainPrompt, "@") + typed(kEndQuestion, "N") +
                        typed(kMainPrompt, "o") + typed(kLogoutQuestion, "y") + kFarewell + "\n"}));
}

TEST(MainMenu, EndProgramInLowerCase) {
    RunResult result = runQuiet("@\ny\n");
    EXPECT_TRUE(containsInOrder(result.output, {typed(kEndQuestion, "y") + kFarewell + "\n"}));
    // Nothing may follow the farewell and its empty line when the program is ended with @.
    EXPECT_TRUE(result.output.ends_with(kFarewell + "\n")) << toUtf8(result.output);
}

TEST(MainMenu, TypedAheadCommandsRunWithoutTheirPrompts) {
    RunResult result = runQuiet("BN|O|Y\n");
    EXPECT_TRUE(containsInOrder(result.output,
                                {kMainPrompt + "BN|O|Y\n\n", "検索が終了しました。\n\n\n\n" + kFarewell}));
    // The line is echoed once in full, then split at the bars: O and Y are taken from it without a
    // prompt or question being printed for them.
    EXPECT_EQ(occurrences(result.output, kMainPrompt), 1);
    EXPECT_TRUE(lacks(result.output, kLogoutQuestion));
    EXPECT_TRUE(result.listDirectory("tmp").empty());
}

TEST(MainMenu, BatchNewsRunsTheThreeSearches) {
    // BN needs no key with this capture, and the // is the only line between N and the logout. The
    // third heading names the chat even though this capture has no chat host line.
    RunResult result = runQuiet("N\n//\nO\nY\n");
    EXPECT_TRUE(containsInOrder(
        result.output,
        {typed(kMainPrompt, "N") + "\x1b[33m  メッセージボードの未読を巡回検索します。\x1b[m\n\n",
         "#007 GAMES", "検索が終了しました。",
         "\x1b[33m  ファイルボードの新規登録ファイルを検索します。\x1b[m\n\n",
         "\x1b[33m  時差チャットに移ります。\x1b[m\n\n", kMainPrompt}));
}

TEST(MainMenu, BatchNewsTurnsSilencedOutputBackOn) {
    SessionOptions options;
    // Three lines a page make BN stop at a page prompt, which gives the 0 something to answer.
    options.pageLength = 3;
    // "0" at the first page prompt of BN silences the rest of its lines.
    RunResult result = runQuiet("N\n0\n\n\n\n\n\n\n\nO\nY\n\n", options);
    EXPECT_TRUE(
        containsInOrder(result.output, {"メッセージボードの未読を巡回検索します。",
                                        "\x1b[33m  ファイルボードの新規登録ファイルを検索します。\x1b[m\n"}));
    // The end of the search falls into the silenced part, while the heading of the next search
    // must be visible again. Silence therefore lasts for one step of the batch, not for the whole
    // of it.
    EXPECT_TRUE(lacks(result.output, "検索が終了しました。"));
}

// The commands that other menus carry out: each reaches its own prompt and
// comes back to the main prompt.
struct DispatchCase {
    const char* command;
    // The line typed after the command. If the command reads no key, as with BL, an empty answer
    // goes to the main prompt, which merely appears again.
    const char* answer;
    // Text expected after the echo of the command and before the prompt at which O is typed.
    std::string shown;
};

class MainDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(MainDispatch, ReachesTheCommandsOwnScreen) {
    const DispatchCase& dispatch = GetParam();
    RunResult result = runQuiet(std::string(dispatch.command) + "\n" + dispatch.answer + "\nO\nY\n");
    EXPECT_TRUE(containsInOrder(result.output,
                                {typed(kMainPrompt, dispatch.command), dispatch.shown, kMainPrompt + "O"}));
}

INSTANTIATE_TEST_SUITE_P(Commands, MainDispatch,
                         ::testing::Values(DispatchCase{"M", "0", "\x1b[36mﾒｰﾙ\x1b[m (\x1b[33m"},
                                           DispatchCase{"m", "0", "\x1b[36mﾒｰﾙ\x1b[m (\x1b[33m"},
                                           DispatchCase{"B", "", "\x1b[36mボード番号またはボード名は？"},
                                           DispatchCase{"F", "", "\x1b[36mボード番号またはボード名は？"},
                                           DispatchCase{"FL", "", "\n" + kMainPrompt},
                                           DispatchCase{"FN", "", ""},
                                           DispatchCase{"I", "", "  \x1b[32m1\x1b[m :\x1b[33mモアスイッチ"},
                                           DispatchCase{"G", "", "\x1b[32m伝言板\x1b[m"},
                                           DispatchCase{"BL", "", "#007 GAMES     \n\n" + kMainPrompt},
                                           DispatchCase{"bn", "", "#007 GAMES"}),
                         [](const auto& testCase) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants each to be unique, so a command such as ? needs a
                             // name of its own here. The small-letter commands get one too, since
                             // M and m would differ only in case.
                             std::string name = testCase.param.command;
                             return name == "m"    ? std::string("LowerM")
                                    : name == "bn" ? std::string("LowerBN")
                                                   : name;
                         });

// The help document beside the program is preferred to QLM.DOC in the
// working directory; with neither the not-found line is shown.
struct DocumentCase {
    const char* name;
    // Path and contents of each document to create; an empty map leaves the program without one.
    std::map<std::string, std::string> files;
    // The document as printed: CR LF in the file comes out as a single line end, and escape
    // sequences pass through unchanged.
    std::string shown;
};

class HelpDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(HelpDocument, IsFoundBesideTheProgramFirst) {
    Scenario scenario = readingScenario(quietVisit(), "H\nO\nY\n");
    for (const auto& [path, text] : GetParam().files) {
        scenario.files[path] = text;
    }
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    // The document must fill the space between the echo and the next prompt, apart from one empty
    // line, so text from a second document would be noticed.
    EXPECT_TRUE(
        containsInOrder(result.output, {typed(kMainPrompt, "H") + GetParam().shown + "\n" + kMainPrompt}));
}

// The first case supplies both documents with different texts, so it fails if the working
// directory is preferred.
INSTANTIATE_TEST_SUITE_P(
    Places, HelpDocument,
    ::testing::Values(
        DocumentCase{
            "BesideTheProgram",
            {{"bin/qlm.DOC", "\x1b[33m説明書\x1b[m\r\nline two\r\n"}, {"QLM.DOC", "working directory\r\n"}},
            "\x1b[33m説明書\x1b[m\nline two\n"},
        DocumentCase{"InTheWorkingDirectory", {{"QLM.DOC", "working directory\r\n"}}, "working directory\n"},
        DocumentCase{"Missing", {}, "\x1b[31mQLM.DOCが見つかりません。\x1b[m\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
