// G over whole runs: the style the host flags and the ID prefix choose, the
// gather file shown, the statements stored in the gather file, the body file
// and one GATHER record, and captures whose gather screen never closes.
#include <string>
#include <vector>

#include "tests/e2e/files_session_fixture.h"
#include "tests/support/system.h"

using namespace session_test;

namespace {

const std::string kRule71(71, '-');
const std::string kRule78(78, '-');
// The headings tell the tests which style was chosen: this one, with 78 dashes, is the chat's, the
// next, with 72, the board's. The dashes that close the gather text have the same widths.
const std::string kChatHeading = "\x1b[32m時差チャット\x1b[m\n\x1b[33m" + kRule78 + "\x1b[m\n";
const std::string kBoardHeading = "\x1b[32m伝言板\x1b[m\n\x1b[33m" + std::string(72, '-') + "\x1b[m\n";
const std::string kChatDashes = "\x1b[33m" + kRule78 + "\x1b[m\n";
const std::string kBoardDashes = "\x1b[33m" + std::string(72, '-') + "\x1b[m\n";
const std::string kStatementPrompt = " \x1b[36m 発 言\x1b[m >";
const std::string kBoardPrompt = "\x1b[36m 伝 言\x1b[m >";
const std::string kCancelled = "\n\x1b[31m中止しました。\x1b[m\n";
const std::string kStored = "\n\x1b[32m保管中 ... \x1b[33m保管しました。\x1b[m\n";
// Padded to eight columns so that its colon falls under the one of "AB00002 :".
const std::string kOwn = "\x1b[33m自分    \x1b[m:";
const std::string kNoMessages = "\x1b[31mメッセージはありません。\x1b[m\n";

// The host's gather screen under the title given.
std::vector<std::string> gatherScreen(const std::string& title) {
    return {title, kRule71, "AB00002 :こんにちは", " 続きの行", "AB00003 :やあ", kRule71};
}

// The host's logout question with its last-word board.
std::vector<std::string> logoutScreen() {
    return {"  ログアウトしますか？ (Y/N) >", "Y", "", kRule78, "AB00002 : またね", kRule78};
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kGatherLines = "AB00002 :こんにちは\n 続きの行\nAB00003 :やあ\n";
// Seven times the ten digits, then ten letters: a cut to 70 loses exactly the letters, so a limit
// that is off by one shows at once.
const std::string k80 = "0123456789012345678901234567890123456789012345678901234567890123456789ABCDEFGHIJ";
const std::string k70 = k80.substr(0, 70);
// A statement field stops taking bytes at its limit and rings for each one more.
const std::string kTenBells(10, '\a');

// The first G types a statement of 80 bytes, a second one, and the empty line that ends and stores
// them. The second G shows both as own entries and is given up with "//", which must add neither a
// body file nor a record.
TEST(GatherStyle, ChatStoresStatementsCutTo70InOneBodyAndShowsThemAsOwnEntries) {
    // The logout question makes it a chat; its last word is declined at the end.
    RunResult result =
        runScenario(sessionScenario({captureLog(joined(gatherScreen("時差チャット"), logoutScreen()))},
                                    "G\n" + k80 + "\nsecond\n\nG\n//\nO\nY\n\n"));
    expectOrderlyEnd(result);
    // Indented by nine columns, the width of the statement prompt, so that the 1 stands over the
    // first byte typed. The board's prompt is one column narrower, and its ruler further down has
    // eight.
    const std::string ruler =
        "         \x1b[36m1\x1b[34m---+---\x1b[36m10\x1b[34m----+---\x1b[36m20\x1b[34m----+---\x1b[36m30"
        "\x1b[34m----+---\x1b[36m40\x1b[34m----+---\x1b[36m50\x1b[34m----+---\x1b[36m60\x1b[34m----+---\x1b["
        "36m70\n";
    const std::string invitation =
        "         \x1b[36m発言を\x1b[32m 70\x1b[36m 字以内でどうぞ\x1b[m (\x1b[33m[RET] : 中止\x1b[m)\n";
    EXPECT_TRUE(containsInOrder(
        result.output,
        {kChatHeading + kGatherLines + kChatDashes + invitation + ruler + kStatementPrompt + k70 + kTenBells +
             "\n" + kStatementPrompt + "second\n" + kStatementPrompt + "\n" + kStored + "\n",
         kChatHeading + kGatherLines + kOwn + k70 + "\n" + kOwn + "second\n" + kChatDashes + invitation +
             ruler + kStatementPrompt + "//\n" + kCancelled + "\n"}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), crlfLines({k70, "second"})));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), requestRecord("", "", "", "GATHER", "txt/AB_0.TXT")));
    EXPECT_FALSE(result.exists("txt/AB_1.TXT"));
    EXPECT_FALSE(result.exists("tmp/GATHER.$$$"));
}

// The capture has no logout question, and yet the heading must be the chat's. An empty first
// statement leaves nothing to store, so it cancels and no request record is written.
TEST(GatherStyle, ChatHostMakesItAChatToo) {
    RunResult result =
        runScenario(sessionScenario({captureLog(joined({"あなたのＩＤを AB00001 にしました"},
                                                       gatherScreen("\x1b[32mGather world\x1b[m")))},
                                    "G\n\nO\nY\n\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {kChatHeading + kGatherLines + kChatDashes,
                                                kStatementPrompt + "\n" + kCancelled + "\n"}));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
}

// Each line is one digit and the 80 bytes of k80, 81 in all: 70 are kept, the digit and the first
// 69 of k80, and 11 bells answer the rest. The tenth line stores the message without an empty line
// after it.
TEST(GatherStyle, MessageBoardTakesTenLinesCutTo70WithoutAnEleventhPrompt) {
    std::string keys = "G\n";
    std::vector<std::string> stored;
    for (int n = 0; n < 10; ++n) {
        std::string line = std::to_string(n) + k80;
        keys += line + "\n";
        stored.push_back(line.substr(0, 70));
    }
    // The eleventh line reaches the main menu as an unknown command.
    keys += "eleventh\nG\n//\nO\nY\n";
    RunResult result = runScenario(sessionScenario({captureLog(gatherScreen("時間差チャット"))}, keys));
    expectOrderlyEnd(result);
    const std::string invitation =
        "\n\x1b[36m伝言板\x1b[m :\x1b[36m伝言を\x1b[32m 70\x1b[36m 字、\x1b[32m10\x1b[36m "
        "行以内でどうぞ\x1b[m "
        "(\x1b[33m//:中止\x1b[m)\n\n"
        "        \x1b[36m1\x1b[34m---+---\x1b[36m10\x1b[34m----+---\x1b[36m20\x1b[34m----+---\x1b[36m30"
        "\x1b[34m----+---\x1b[36m40\x1b[34m----+---\x1b[36m50\x1b[34m----+---\x1b[36m60\x1b[34m----+---\x1b["
        "36m70"
        "\x1b[m\n";
    EXPECT_TRUE(
        containsInOrder(result.output, {kBoardHeading + kGatherLines + kBoardDashes + invitation +
                                            kBoardPrompt + "0" + k80.substr(0, 69) + std::string(11, '\a'),
                                        kBoardPrompt + "9" + k80.substr(0, 69) + std::string(11, '\a') +
                                            "\n" + kStored + "\n" + kMainPrompt + "eleventh\n",
                                        // No own entries on the board.
                                        kBoardHeading + kGatherLines + kBoardDashes + invitation +
                                            kBoardPrompt + "//\n" + kCancelled + "\n"}));
    // Ten prompts for the ten lines and one for the second visit, which "//" ends; an eleventh
    // prompt in the first visit would make 12.
    EXPECT_EQ(occurrences(result.output, kBoardPrompt), 11);
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), crlfLines(stored)));
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), requestRecord("", "", "", "GATHER", "txt/AB_0.TXT")));
}

// A body file left by an earlier run and a symbolic link planted under the
// next number are both stepped past; neither is written.
TEST(GatherStyle, MessageBoardStepsPastBodyFilesThatExist) {
    SKIP_ON_WINDOWS(
        "its symbolic link is made by ln -s; Windows links need rights a user seldom has, "
        "and Wine makes none");
    Scenario scenario = sessionScenario({captureLog({})}, "G\nnew line\n\nO\nY\n");
    scenario.files["txt/AB_0.TXT"] = crlfLines({"left by an earlier run"});
    scenario.files["victim"] = "not to be touched";
    // The link's target is resolved from txt/, so it points at the victim in the directory above.
    // A write through AB_1.TXT would change that file, which the comparison below would show.
    scenario.setupCommand = "ln -s ../victim txt/AB_1.TXT";
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), crlfLines({"left by an earlier run"})));
    EXPECT_EQ(result.file("victim"), "not to be touched");
    EXPECT_TRUE(sameBytes(result.file("txt/AB_2.TXT"), crlfLines({"new line"})));
    // The record must name the number really used, 2, not the first one tried.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), requestRecord("", "", "", "GATHER", "txt/AB_2.TXT")));
}

struct KeptNumberCase {
    const char* name;
    // Only the name counts: the test lays out the request file but not this body, so the number
    // can come only from the record.
    std::string keptBody;  // the body file a kept record names
    std::string nextBody;  // the body of the new record, empty for none
};

class KeptBodyNumber : public ::testing::TestWithParam<KeptNumberCase> {};

// The counter goes on above 16 bits and never wraps; with no number left
// writing stops with a red line and reading goes on.
TEST_P(KeptBodyNumber, CounterNeverWraps) {
    const KeptNumberCase& c = GetParam();
    // The keys serve both outcomes. With a number free, the first G stores "new line" and the
    // second is cancelled by its empty line; with none free, the keys after the refusal must still
    // bring the run to its end.
    Scenario scenario = sessionScenario({captureLog({})}, "\nG\nnew line\n\nG\n\nO\nY\n");
    const std::string kept = requestRecord("", "", "", "GATHER", c.keptBody);
    scenario.files["txt/AB.SIM"] = kept;
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    // The refusal must come twice, each time followed by the main prompt, where O is still taken,
    // and the request file must keep its bytes.
    if (c.nextBody.empty()) {
        EXPECT_TRUE(containsInOrder(
            result.output,
            {"  \x1b[31mtxt/AB_*.TXT の番号が残っていないため、書き込めません。\x1b[m\n", kMainPrompt,
             "  \x1b[31mtxt/AB_*.TXT の番号が残っていないため、書き込めません。\x1b[m\n",
             kMainPrompt + "O\n"}));
        EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), kept));
    } else {
        EXPECT_TRUE(
            sameBytes(result.file("txt/AB.SIM"), kept + requestRecord("", "", "", "GATHER", c.nextBody)));
        EXPECT_TRUE(sameBytes(result.file(c.nextBody), crlfLines({"new line"})));
    }
}

// 99999 + 1 is beyond the 65535 of an unsigned 16-bit counter and 32767 + 1 beyond a signed one;
// 2147483647 is the largest signed 32-bit value, so no number follows it. The names become part of
// the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptBodyNumber,
    ::testing::Values(KeptNumberCase{"Above16Bits", "txt/AB_99999.TXT", "txt/AB_100000.TXT"},
                      KeptNumberCase{"Above32767", "txt/AB_32767.TXT", "txt/AB_32768.TXT"},
                      KeptNumberCase{"NoneLeft", "txt/AB_2147483647.TXT", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// This style mixes the other two: the board's heading and 72 dashes with the chat's statement
// prompt and own entries. One statement is stored at once, without an empty line, so the G after
// it already reaches the main menu. Of 80 bytes 60 are kept, which leaves 20 bells.
TEST(GatherStyle, OttPrefixTakesOneStatementCutTo60) {
    SessionOptions options;
    options.idPrefix = "OTT";
    RunResult result = runScenario(
        sessionScenario({captureLog(gatherScreen("時差チャット"))}, "G\n" + k80 + "\nG\n\nO\nY\n", options));
    expectOrderlyEnd(result);
    const std::string k60 = k80.substr(0, 60);
    const std::string invitation =
        "         \x1b[36m発言を\x1b[32m 60\x1b[36m 字以内でどうぞ\x1b[m (\x1b[33m[RET] : 中止\x1b[m)\n"
        "         \x1b[36m1\x1b[34m---+---\x1b[36m10\x1b[34m----+---\x1b[36m20\x1b[34m----+---\x1b[36m30"
        "\x1b[34m----+---\x1b[36m40\x1b[34m----+---\x1b[36m50\x1b[34m----+---\x1b[36m60\n";
    EXPECT_TRUE(containsInOrder(
        result.output, {kBoardHeading + kGatherLines + kBoardDashes + invitation + kStatementPrompt + k60 +
                            std::string(20, '\a') + "\n" + kStored + "\n",
                        kBoardHeading + kGatherLines + kOwn + k60 + "\n" + kBoardDashes + invitation +
                            kStatementPrompt + "\n" + kCancelled + "\n"}));
    EXPECT_EQ(occurrences(result.output, kStatementPrompt), 2);
    EXPECT_TRUE(sameBytes(result.file("txt/OTT_0.TXT"), crlfLines({k60})));
    EXPECT_TRUE(sameBytes(result.file("txt/OTT.SIM"), requestRecord("", "", "", "GATHER", "txt/OTT_0.TXT")));
}

// The capture holds the logout question but no gather screen, so the chat's heading and its limit
// of 70, not the 60 of the prefix, must appear with an empty gather text.
TEST(GatherStyle, FlagsOutweighTheOttPrefix) {
    SessionOptions options;
    options.idPrefix = "OTT";
    RunResult result = runScenario(sessionScenario({captureLog(logoutScreen())}, "G\n\nO\nY\n\n", options));
    expectOrderlyEnd(result);
    EXPECT_TRUE(
        containsInOrder(result.output, {kChatHeading + kNoMessages + kChatDashes, " 70\x1b[36m 字以内"}));
}

// The empty line after "hello" ends the message before its ten lines are full, and the one line is
// stored.
TEST(GatherStyle, WithoutAGatherFileTheBoardSaysSoAndStillTakesInput) {
    RunResult result = runScenario(sessionScenario({captureLog({})}, "G\nhello\n\nO\nY\n"));
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {kBoardHeading + kNoMessages + kBoardDashes, kStored}));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), crlfLines({"hello"})));
}

// O follows G directly in the keys, so a statement prompt offered by mistake would swallow it. The
// gather text itself must still be shown, with the main prompt right after its closing dashes.
TEST(GatherStyle, NothingIsOfferedForWritingWhenGatherIsNotAllowed) {
    SessionOptions options;
    options.kinds = "MAIL ENTER RES LAST UP DOWN PROF\r\n";
    RunResult result = runScenario(sessionScenario(
        {captureLog(joined(gatherScreen("時差チャット"), logoutScreen()))}, "G\nO\nY\n\n", options));
    expectOrderlyEnd(result);
    EXPECT_TRUE(
        containsInOrder(result.output, {kChatHeading + kGatherLines + kChatDashes + "\n" + kMainPrompt}));
    EXPECT_TRUE(lacks(result.output, kStatementPrompt));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
}

// The capture is built without captureLog, which would add a main menu after the lines. The title
// is the one of the chat test, but with no logout question the heading is the board's: the title
// alone does not make a chat.
TEST(GatherStyle, GatherScreenThatNeverClosesItsRuleIsShownAsFarAsItGoes) {
    const std::string capture = crlfLines(
        {"User ID  = AB00001", "Welcome", "MAIN", "時差チャット", kRule71, "AB00002 :途中まで", " 続き"});
    RunResult result = runScenario(sessionScenario({capture}, "G\n\nO\nY\n\n"));
    expectOrderlyEnd(result);
    // Nothing may stand between the first entry and the dashes, so the capture's last line is not
    // expected on the screen.
    EXPECT_TRUE(containsInOrder(result.output, {kBoardHeading + "AB00002 :途中まで\n" + kBoardDashes}));
}

}  // namespace
