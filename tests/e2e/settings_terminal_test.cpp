// Terminal settings (I) over whole runs: the four values shown, the rules
// for each answer, and the new values in force for the rest of the run.
#include <string>
#include <vector>

#include "tests/e2e/files_session_fixture.h"
#include "tests/support/system.h"

using namespace session_test;

namespace {

// Ends each screen built by settingsScreen, so counting it in the output counts how often the
// screen was shown.
const std::string kChoicePrompt = "\x1b[36mどの属性を変更しますか？\x1b[m (\x1b[33m[RET]:中止\x1b[m) >";
const std::string kPagePrompt = "\x1b[30;47m--改行:[RET]--\x1b[m (\x1b[33m0:中止\x1b[m) >";

// The settings screen for the values given.
std::string settingsScreen(const std::string& pageValue, const std::string& flushValue,
                           const std::string& editor, const std::string& quote) {
    // The text ends with the choice prompt and no newline, so a test can append the typed answer
    // straight after it and match the echo too.
    return "\x1b[33m端末の属性\x1b[m:\n\x1b["
           "33m（ここで変更しても次回起動からは定義ファイルの設定です。）\x1b[m\n\n"
           "  \x1b[32m1\x1b[m :\x1b[33mモアスイッチ       \x1b[m :" +
           pageValue + "\n  \x1b[32m2\x1b[m :\x1b[33mヘッダフラッシュ   \x1b[m :" + flushValue +
           "\n  \x1b[32m3\x1b[m :\x1b[33mエディタ名         \x1b[m :" + editor +
           "\n  \x1b[32m4\x1b[m :\x1b[33m引用符文字列       \x1b[m :" + quote + "\n\n" + kChoicePrompt;
}

// The value shown for a page length other than 0; a length of 0 is shown as kContinuous instead.
std::string paging(int lines) {
    return "\x1b[36m" + std::to_string(lines) + " \x1b[32m行毎停止\x1b[m";
}
// Without ｴﾃﾞｨﾀ名 the editor is qlm-edit beside the program.
std::string defaultEditor(const RunResult& result) {
    // The path holds the directory of the run, so an expected screen that names the default editor
    // can be built only once runScenario has returned.
    return onThisSystem(result.directory + "/bin/qlm-edit", "notepad");
}

const std::string kContinuous = "\x1b[36m連続表示\x1b[m";
const std::string kOn = "\x1b[36mあり\x1b[m";
const std::string kOff = "\x1b[36mなし\x1b[m";

TEST(TerminalSettings, ShowsTheFourValuesOfTheDefinitionFile) {
    SessionOptions options;
    // All four values differ from those the other tests see without options (continuous, off, the
    // default editor, ">>>"), so the screen can only match if each one was read from the
    // definition file.
    options.pageLength = 40;
    options.installLines = {"ﾍｯﾀﾞﾌﾗｯｼｭ→ON", "ｴﾃﾞｨﾀ名→vi", "引用符→#"};
    RunResult result = runScenario(sessionScenario({captureLog({})}, "I\n\nO\nY\n", options));
    expectOrderlyEnd(result);
    // Joined into one string, the prompt, the screen and the next main prompt must follow each
    // other with nothing in between; an empty answer to the choice goes straight back to the main
    // menu.
    EXPECT_TRUE(containsInOrder(
        result.output,
        {kMainPrompt + "I\n\n" + settingsScreen(paging(40), kOn, "vi", "#") + "\n\n" + kMainPrompt}));
}

TEST(TerminalSettings, PageLengthTakesZeroAndFiveToNinetyNine) {
    struct Case {
        const char* typed;
        std::string shown;
    };
    // The run starts at 40, so a result of 40 means the answer was refused or empty. 4 and 100 lie
    // just outside the range, 5 and 99 on its edges. Text without digits counts as 0, and blanks
    // are dropped, which makes " 1 2" 12.
    const std::vector<Case> cases = {
        {"4", paging(40)},  {"100", paging(40)},  {"5", paging(5)}, {"99", paging(99)},
        {"0", kContinuous}, {"abc", kContinuous}, {"", paging(40)}, {" 1 2", paging(12)},
    };
    for (const Case& c : cases) {
        SessionOptions options;
        options.pageLength = 40;
        // A page prompt may come while the screen is shown again: Return.
        RunResult result = runScenario(
            sessionScenario({captureLog({})}, std::string("I\n1\n") + c.typed + "\n\n\n\nO\nY\n", options));
        expectOrderlyEnd(result);
        const std::string question =
            "\x1b[36mﾓｱｽｲｯﾁ\x1b[m :\x1b[36m一時停止行数を入力して下さい\x1b[m (\x1b[33m0,5-99\x1b[m) >";
        // The value is looked for after the echoed answer, so it must come from the screen shown
        // again; the first screen, which already says 40, cannot satisfy the refused cases.
        EXPECT_TRUE(containsInOrder(result.output,
                                    {question + c.typed + "\n\n", "モアスイッチ       \x1b[m :" + c.shown}))
            << c.typed;
    }
}

// Only the single letter counts, in either case: "YES" begins with Y and still means no, as does
// an empty answer.
TEST(TerminalSettings, HeaderFlushIsOnOnlyForY) {
    for (const char* typed : {"Y", "y", "", "N", "YES"}) {
        const bool on = std::string(typed) == "Y" || std::string(typed) == "y";
        SessionOptions options;
        // Each run starts from the opposite of the value expected, so the answer has to change it.
        // "Y" starts with an empty setting, which is off, and ends on; "YES" starts on and ends
        // off.
        options.installLines = {on ? "ﾍｯﾀﾞﾌﾗｯｼｭ→" : "ﾍｯﾀﾞﾌﾗｯｼｭ→ON"};
        RunResult result = runScenario(
            sessionScenario({captureLog({})}, std::string("I\n2\n") + typed + "\n\nO\nY\n", options));
        expectOrderlyEnd(result);
        const std::string question =
            "\x1b[36mﾍｯﾀﾞﾌﾗｯｼｭ\x1b[m :\x1b[36mヘッダフラッシュをONにしますか？\x1b[m (Y/\x1b[33m[N]\x1b[m) >";
        EXPECT_TRUE(containsInOrder(
            result.output, {settingsScreen(kContinuous, on ? kOff : kOn, defaultEditor(result), ">>>"),
                            question + typed + "\n\n",
                            settingsScreen(kContinuous, on ? kOn : kOff, defaultEditor(result), ">>>")}))
            << typed;
    }
}

TEST(TerminalSettings, EditorAndQuoteAreReplacedByANonEmptyAnswerCutToTheirLength) {
    const std::string longEditor(90, 'e');
    // Each of choices 3 and 4 is made twice, first with an empty answer, which must leave the
    // value alone, then with one that is too long. The last empty line leaves the settings.
    RunResult result = runScenario(
        sessionScenario({captureLog({})}, "I\n3\n\n3\n" + longEditor + "\n4\n\n4\n12345678901234\n\nO\nY\n"));
    expectOrderlyEnd(result);
    // The 90 characters typed for the editor are cut to 80 and the 14 typed for the quote to 10.
    // The screens after the empty answers show the values still unchanged.
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"\x1b[36mエディタ名を入力して下さい\x1b[m (\x1b[33m[RET]:中止\x1b[m) >\n\n" +
             settingsScreen(kContinuous, kOff, defaultEditor(result), ">>>"),
         settingsScreen(kContinuous, kOff, longEditor.substr(0, 80), ">>>"),
         "\x1b[36m新しい引用符を入力して下さい\x1b[m (\x1b[33m[RET]:中止\x1b[m) >\n\n" +
             settingsScreen(kContinuous, kOff, longEditor.substr(0, 80), ">>>"),
         settingsScreen(kContinuous, kOff, longEditor.substr(0, 80), "1234567890") + "\n\n" + kMainPrompt}));
}

TEST(TerminalSettings, OnlyTheFirstCharacterChoosesAndZeroAloneEnds) {
    // "10" acts as 1 and asks for the page length, for which 4 is out of range and changes
    // nothing. "00" and "9" only bring the screen back, and "0" ends.
    RunResult result = runScenario(sessionScenario({captureLog({})}, "I\n10\n4\n00\n9\n0\nO\nY\n"));
    expectOrderlyEnd(result);
    const std::string screen = settingsScreen(kContinuous, kOff, defaultEditor(result), ">>>");
    EXPECT_TRUE(containsInOrder(
        result.output, {screen + "10\n\n\x1b[36mﾓｱｽｲｯﾁ\x1b[m",
                        "4\n\n" + screen + "00\n\n" + screen + "9\n\n" + screen + "0\n\n" + kMainPrompt}));
    // One screen on entry and one each after the 4, the "00" and the "9"; the final "0" must not
    // show a fifth.
    EXPECT_EQ(occurrences(result.output, kChoicePrompt), 4);
}

TEST(TerminalSettings, NewPageLengthPagesTheNextOutputInLaterConnectionsToo) {
    // Five lines a page: the main help of 18 lines stops three times.
    const std::string capture = captureLog({});
    RunResult result = runScenario(sessionScenario({capture, capture}, "I\n1\n5\n\n\nO\nY\n?\n\n\n\nO\nY\n"));
    expectOrderlyEnd(result);
    // Counting starts at the second CONNECT, because the settings screen shown again in the first
    // connection may already stop at a page prompt.
    const size_t second = result.output.find("CONNECT", result.output.find("CONNECT") + 1);
    // Must stop the test here: substr throws when given npos as its start.
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(occurrences(result.output.substr(second), kPagePrompt), 3);
    EXPECT_TRUE(containsInOrder(result.output.substr(second),
                                {"  \x1b[33mM \x1b[m: メールボックス", kPagePrompt, kPagePrompt, kPagePrompt,
                                 "  \x1b[33m@ \x1b[m: QLM+を強制終了する"}));
}

TEST(TerminalSettings, HeaderFlushSetHereClearsTheScreenBeforeTheNextFileList) {
    const std::string capture = captureLog({"FILE NEWS :", "#001 SYSOP    検索中 ...", "ruler", "head",
                                            "合計 0 個の新しいファイルがあります。", "検索が終了しました。"});
    // FN runs once in each connection, before and after the setting is turned on, so the same list
    // is seen without and with the clearing.
    RunResult result =
        runScenario(sessionScenario({capture, capture}, "FN\n\nI\n2\nY\n\nO\nY\nFN\n\nO\nY\n"));
    expectOrderlyEnd(result);
    const size_t second = result.output.find("CONNECT", result.output.find("CONNECT") + 1);
    ASSERT_NE(second, std::string::npos);
    // The part before the second CONNECT includes the first file list, shown while the flush was
    // still off.
    EXPECT_TRUE(lacks(result.output.substr(0, second), "\x1b[2J"));
    EXPECT_TRUE(containsInOrder(result.output.substr(second), {"#001 SYSOP    検索中 ...\n\n\x1b[2Jhead\n"}));
}

TEST(TerminalSettings, NewEditorRunsForTheNextComposition) {
    // No editor is named in the definition file, so the script can only be started through the
    // command typed at choice 3.
    Scenario scenario = sessionScenario({captureLog({})}, "I\n3\n" + kEditorCommand + "\n\nP\n\nO\nY\n");
    addEditor(scenario, {"printf 'from the new editor\\r\\n' > \"$1\"\n", "@echo from the new editor> %1\n"});
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), crlfLines({"from the new editor"})));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), requestRecord("", "", "", "PROF", "txt/AB_0.TXT")));
}

TEST(TerminalSettings, NewQuoteStringPrefixesTheMessagesOfTheNextConnection) {
    // Second connection: BN shows the message, R quotes it into a body file.
    const std::vector<std::string> message = {
        "Read subjects:", "line 1",   "From (#001) No.0001", "Author : AB00002 [x]", "line 4",
        "Title : 挨拶",   "本文です", "DIRECTIVE :"};
    SessionOptions options;
    options.installLines = {"ｴﾃﾞｨﾀ名→" + kEditorCommand};
    // The quote string is set in the first connection, and the message is read and quoted only in
    // the second, so the setting has to outlive the logout.
    Scenario scenario = sessionScenario({captureLog({}), captureLog(message)},
                                        "I\n4\nQQ\n\nO\nY\nBN\nR\nRe\n\n\nO\nY\n", options);
    // The editor adds a line: a quote left as it was would not be recorded.
    addEditor(scenario, {"printf 'ok\\r\\n' >> \"$1\"\n", "@echo ok>> %1\n"});
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    // Each quoted line starts with the new QQ in place of ">>>". The "DIRECTIVE :" line is no part
    // of the message, and "ok" has no prefix because the editor added it after the quoting.
    EXPECT_TRUE(
        sameBytes(result.file("txt/AB_0.TXT"),
                  crlfLines({"QQRead subjects:", "QQline 1", "QQFrom (#001) No.0001",
                             "QQAuthor : AB00002 [x]", "QQline 4", "QQTitle : 挨拶", "QQ本文です", "ok"})));
}

}  // namespace
