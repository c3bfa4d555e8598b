// The work files beside the request file: the question about old ones, and
// an existing request file that is replaced or kept.
#include <algorithm>

#include "tests/e2e/launcher_fixture.h"
#include "tests/support/system.h"

namespace {

// The two pattern lines of a work base, the files that would be deleted and
// the question.
std::string workFileQuestion(const std::string& base, const std::vector<std::string>& listed) {
    std::string question = "\n  \x1b[36m" + base + ".* (" + base + ".SIMは除く)\n  " + base + "_*.* (" +
                           base + "_*.TXTは除く)\n";
    for (const std::string& line : listed) {
        question += "    " + line + "\n";
    }
    return question + "  を削除しますか？（わからなければ[RET]）\x1b[m(\x1b[33m[Y]\x1b[m/N) >\n";
}
const std::string kWorkFileQuestion = workFileQuestion("txt/AB", {"txt/AB", "txt/AB.BAK", "txt/AB_2.SCR"});
const std::string kRequestQuestion =
    "\n  \x1b[36m1 件の依頼があります\x1b[m\n  "
    "\x1b[36mSIMﾌｧｲﾙ(txt/AB.SIM)が存在します。上書きしますか？（Y:消して作り直す N:残して追加する）\x1b[m "
    "(Y/\x1b[33m[N]\x1b[m) >\n";
const std::string kReplaced = "  \x1b[33m上書きしました。\x1b[m\n\n";
const std::string kKept = "  \x1b[33m追加します。\x1b[m\n\n";
// The line naming body files that no record of the request file names.
std::string unrecordedLine(const std::string& names) {
    return "  \x1b[33m記録のない本文ファイルがあります: " + names + "\x1b[m\n";
}

// Net "abc" replays none*.LOG, which none of these tests has.
const std::string kNoCapture = noCaptureEnd("./none*.LOG");

const std::string kRequestRecord =
    crlfLines({"TITLE:t", "BOARD:#001", "RES  :", "TYPE :ENTER", "FILE :txt/AB_1.TXT", ""});

// Net "abc" with the text directory txt/ and the work files given.
Scenario withWorkFiles(const std::vector<std::string>& names, const std::string& keys) {
    Scenario scenario = oneNetScenario({"LOG名→none*.LOG"}, {"ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/"});
    for (const std::string& name : names) {
        scenario.files["txt/" + name] = name.ends_with(".SIM") ? kRequestRecord : "x";
    }
    scenario.files["txt/keep.me"] = "not a work file";
    scenario.keys = keys;
    return scenario;
}

struct AnswerCase {
    const char* name;
    std::string answer;
    std::vector<std::string> remaining;
};

class OldWorkFiles : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(OldWorkFiles, AnswerDecidesWhatIsDeleted) {
    Scenario scenario = withWorkFiles({"AB.SIM", "AB.BAK", "AB_1.TXT", "AB_2.SCR", "AB", "ab_3.txt"},
                                      GetParam().answer + "\n\n");
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    // ab_3.txt is a body file by its name, and no record names it.
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + kWorkFileQuestion + kRequestQuestion + kKept +
                                             unrecordedLine("txt/ab_3.txt") + kNoCapture));
    EXPECT_EQ(result.listDirectory("txt"), GetParam().remaining);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OldWorkFiles,
    ::testing::Values(
        AnswerCase{"EmptyAnswerDeletes", "", {"AB.LCK", "AB.SIM", "AB_1.TXT", "ab_3.txt", "keep.me"}},
        AnswerCase{"YesDeletes", "Y", {"AB.LCK", "AB.SIM", "AB_1.TXT", "ab_3.txt", "keep.me"}},
        AnswerCase{"AnyOtherAnswerDeletes", "later", {"AB.LCK", "AB.SIM", "AB_1.TXT", "ab_3.txt", "keep.me"}},
        AnswerCase{"SmallNKeeps",
                   "n",
                   {"AB", "AB.BAK", "AB.LCK", "AB.SIM", "AB_1.TXT", "AB_2.SCR", "ab_3.txt", "keep.me"}},
        AnswerCase{"CapitalNKeeps",
                   "N",
                   {"AB", "AB.BAK", "AB.LCK", "AB.SIM", "AB_1.TXT", "AB_2.SCR", "ab_3.txt", "keep.me"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(OldWorkFiles, OnlyTheRequestFileAsksNothing) {
    RunResult result = runScenario(withWorkFiles({"AB.SIM"}, "\n"));
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + kRequestQuestion + kKept + kNoCapture));
    EXPECT_EQ(result.listDirectory("txt"), (std::vector<std::string>{"AB.LCK", "AB.SIM", "keep.me"}));
}

TEST(OldWorkFiles, NoMatchNoQuestion) {
    RunResult result = runScenario(withWorkFiles({"ABC.BAK", "XAB.SIM"}, ""));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + kNoCapture));
    EXPECT_EQ(result.listDirectory("txt"),
              (std::vector<std::string>{"AB.LCK", "ABC.BAK", "XAB.SIM", "keep.me"}));
}

// With the current directory as text directory and the prefix QLM, the
// patterns match the files of the run itself: none of them is listed or
// deleted, and neither is a link or anything else that is not a plain file.
// The program itself is one of them on Windows, as QLM.exe. The links are
// made on POSIX systems only: Windows lets only users given the right make
// them.
TEST(OldWorkFiles, FilesOfTheRunAreNeverOldWorkFiles) {
    Scenario scenario;
    scenario.programPath = "QLM";
    scenario.files["QLM.DEF"] = crlfLines(
        {"#NET(abc)", "ID頭文字→QLM", "ｺﾝﾊﾞｰﾀ名→./QLM_CNV", "LOG名→QLM_*.LOG", "ｻｲﾝｱｯﾌﾟ→QLM.SIG", "#END"});
    scenario.files["QLM_CNV.DAT"] = kAllKinds;
    scenario.files["QLM_0127.LOG"] = "";
    scenario.files["QLM_0128.LOG"] = "";
    scenario.files["QLM.SIG"] = crlfLines({"sign-up"});
    scenario.files["QLM.DOC"] = "help";
    scenario.files["QLM.BAK"] = "old";
    scenario.files["elsewhere/kept.txt"] = "target";
    std::vector<std::string> left{
        programFileName("QLM"), "QLM.DEF",      "QLM.DOC",     "QLM.LCK",  "QLM.SIG",
        "QLM_0127.LOG",         "QLM_0128.LOG", "QLM_CNV.DAT", "elsewhere"};
    if (!runningOnWindows()) {
        scenario.setupCommand = "ln -s elsewhere/kept.txt QLM.LNK && ln -s elsewhere/kept.txt QLM_L.LNK";
        left.insert(left.end(), {"QLM.LNK", "QLM_L.LNK"});
    }
    std::sort(left.begin(), left.end());
    scenario.args = {"abc"};
    scenario.keys = "\n@\nY\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(containsInOrder(result.output,
                                {bannerOutput() + workFileQuestion("QLM", {"QLM.BAK"}) + "\n", kLoginLine}));
    EXPECT_EQ(result.listDirectory(), left);
    EXPECT_EQ(result.file("elsewhere/kept.txt"), "target");
}

TEST(OldWorkFiles, ListShowsTwentyNamesAndCountsTheRest) {
    std::vector<std::string> names{"AB.SIM"};
    std::vector<std::string> listed;
    for (int n = 1; n <= 23; ++n) {
        std::string name = "AB." + std::string(n < 10 ? "00" : "0") + std::to_string(n);
        names.push_back(name);
        if (n <= 20) {
            listed.push_back("txt/" + name);
        }
    }
    listed.push_back("…ほか 3 個");
    RunResult result = runScenario(withWorkFiles(names, "N\n\n"));
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + workFileQuestion("txt/AB", listed) +
                                             kRequestQuestion + kKept + kNoCapture));
    EXPECT_EQ(result.listDirectory("txt").size(), names.size() + 2);
}

TEST(RequestFile, YesReplacesIt) {
    // With the request file gone, no record names the body file.
    const std::string expected =
        bannerOutput() + kRequestQuestion + kReplaced + unrecordedLine("txt/AB_1.TXT") + kNoCapture;
    for (const char* answer : {"y", "Y"}) {
        RunResult result = runScenario(withWorkFiles({"AB.SIM", "AB_1.TXT"}, std::string(answer) + "\n"));
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(sameBytes(result.output, expected));
        EXPECT_FALSE(result.exists("txt/AB.SIM"));
        EXPECT_TRUE(result.exists("txt/AB_1.TXT"));
    }
}

TEST(RequestFile, BodyFilesNoRecordNamesAreNamedInOneLine) {
    Scenario scenario = withWorkFiles({"AB.SIM", "AB_1.TXT", "AB_2.TXT", "AB_10.TXT", "AB_x.TXT"}, "\n");
    // AB_1.TXT is named by the kept record, though through another spelling
    // of the directory.
    scenario.files["txt/AB.SIM"] =
        crlfLines({"TITLE:", "BOARD:", "RES  :", "TYPE :PROF", "FILE :./txt/ab_1.txt", ""});
    RunResult result = runScenario(scenario);
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + kRequestQuestion + kKept +
                                             unrecordedLine("txt/AB_10.TXT txt/AB_2.TXT") + kNoCapture));
}

TEST(RequestFile, AnyOtherAnswerKeepsIt) {
    const std::string expected = bannerOutput() + kRequestQuestion + kKept + kNoCapture;
    for (const char* answer : {"", "n", "yes"}) {
        RunResult result = runScenario(withWorkFiles({"AB.SIM"}, std::string(answer) + "\n"));
        EXPECT_TRUE(sameBytes(result.output, expected));
        EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), kRequestRecord));
    }
}

TEST(RequestFile, EndOfInputTakesTheDefaults) {
    Scenario scenario = withWorkFiles({"AB.SIM", "AB.BAK"}, "");
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + workFileQuestion("txt/AB", {"txt/AB.BAK"}) +
                                             kRequestQuestion + kKept + kNoCapture));
    EXPECT_EQ(result.listDirectory("txt"), (std::vector<std::string>{"AB.LCK", "AB.SIM", "keep.me"}));
}

// With the upload directory equal to the text directory, a pending upload
// matches W_*.*: a file that a record of the kept request file names, however
// it is spelled, is never an old work file.
TEST(OldWorkFiles, AFileARecordNamesIsKept) {
    Scenario scenario = withWorkFiles({"AB.SIM", "AB.BAK", "AB_UP.LZH", "AB.ZIP"}, "\n\n");
    scenario.files["txt/AB.SIM"] =
        crlfLines({"TITLE:道具", "BOARD:3", "RES  :", "TYPE :UP", "FILE :./txt/ab_up.lzh", ""}) +
        crlfLines({"TITLE:", "BOARD:", "RES  :txt/AB.ZIP", "TYPE :ENTER", "FILE :txt/AB_0.TXT", ""});
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(containsInOrder(result.output, {workFileQuestion("txt/AB", {"txt/AB.BAK"})}));
    EXPECT_EQ(result.listDirectory("txt"),
              (std::vector<std::string>{"AB.LCK", "AB.SIM", "AB.ZIP", "AB_UP.LZH", "keep.me"}));
}

struct RefusedPrefixCase {
    const char* name;
    std::string prefix;
};

class RefusedIdPrefix : public ::testing::TestWithParam<RefusedPrefixCase> {};

// An ID prefix that cannot stand in a file name is refused with a line
// naming it: it never becomes a pattern that lists another net's files.
TEST_P(RefusedIdPrefix, IsNamedAndMatchesNoFile) {
    Scenario scenario;
    scenario.files["QLM.DEF"] =
        crlfLines({"#DIRECTORY", "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/", "#END", "#NET(abc)", "LOG名→none*.LOG", "ｺﾝﾊﾞｰﾀ名→./cnv",
                   "ID頭文字→" + GetParam().prefix, "#END"});
    scenario.files["cnv.DAT"] = kAllKinds;
    scenario.files["txt/XY.SIM"] = kRequestRecord;
    scenario.files["txt/XY_1.TXT"] = "body";
    scenario.files["txt/notes.txt"] = "notes";
    scenario.args = {"abc"};
    scenario.keys = "\n\n";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + "  QLM.DEF 7行目: ID頭文字「" + GetParam().prefix +
                                             "」にはファイル名に使えない文字があるので無視しました。\n" +
                                             kNoCapture));
    EXPECT_EQ(result.file("txt/XY.SIM"), kRequestRecord);
    EXPECT_TRUE(result.exists("txt/XY_1.TXT"));
    EXPECT_TRUE(result.exists("txt/notes.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedIdPrefix,
    ::testing::Values(RefusedPrefixCase{"Star", "*"}, RefusedPrefixCase{"Question", "X?"},
                      RefusedPrefixCase{"Slash", "a/b"}, RefusedPrefixCase{"Backslash", "..\\"},
                      RefusedPrefixCase{"Colon", "A:"},
                      // The second byte of ソ is "\\".
                      RefusedPrefixCase{"BackslashInADoubleByte", "ソ"},
                      RefusedPrefixCase{"Redirection", "A>"}, RefusedPrefixCase{"Bar", "A|B"},
                      RefusedPrefixCase{"DoubleQuote", "A\""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
