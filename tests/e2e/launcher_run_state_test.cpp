// What the launcher hands to the pseudo-host: the settings of the definition
// file, the converter's request kinds, and the body numbers of a kept
// request file.
#include "tests/e2e/launcher_fixture.h"
#include "tests/support/system.h"

namespace {

// The command O and the Y after it leave the main prompt. Each scenario below puts them last in
// its keys.
const std::string kLogout = "O\nY\n";
// Differs from the next prompt only in the P of the profile command, so finding one text shows
// whether P was offered.
const std::string kPromptWithProfile = "(\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O,@\x1b[m) >";
const std::string kPromptWithoutProfile = "(\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M,S,V,?,O,@\x1b[m) >";

// Net "abc" with one capture log and the TMP directory tmp/.
Scenario withCapture(const std::vector<std::string>& netLines, std::vector<std::string> directoryLines = {}) {
    // The vector is a copy, so the caller's directory lines stay ahead of these two.
    directoryLines.push_back("LOGﾃﾞｨﾚｸﾄﾘ→log/");
    directoryLines.push_back("TMPﾃﾞｨﾚｸﾄﾘ→tmp/");
    std::vector<std::string> lines{"LOG名→AB.LOG"};
    lines.insert(lines.end(), netLines.begin(), netLines.end());
    Scenario scenario = oneNetScenario(lines, directoryLines);
    scenario.files["log/AB.LOG"] = crlfLines({"CAPTURE"});
    // A scenario lists files, so an empty one is what brings tmp/ into being.
    scenario.files["tmp/.keep"] = "";
    return scenario;
}

TEST(RunState, SettingsOfTheDefinitionFileReachThePseudoHost) {
    Scenario scenario = withCapture({});
    // The #INSTALL block goes ahead of the text the fixture built, which is kept whole.
    scenario.files["QLM.DEF"] = crlfLines({"#INSTALL", "ﾓｱｽｲｯﾁ→0", "ﾍｯﾀﾞﾌﾗｯｼｭ→ON",
                                           "ｴﾃﾞｨﾀ名→my-editor -x  ; comment", "引用符→|;;", "#END"}) +
                                scenario.files["QLM.DEF"];
    scenario.keys = "I\n\n" + kLogout;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    // Values are shown as parsed: the editor name loses its comment and the blanks before it,
    // while a doubled semicolon stands for one, so "|;;" becomes "|;".
    EXPECT_TRUE(containsInOrder(result.output, {"\x1b[36m連続表示\x1b[m", "\x1b[36mあり\x1b[m",
                                                "\x1b[m :my-editor -x\n", "\x1b[m :|;\n"}));
}

struct KindsCase {
    const char* name;
    std::string capabilities;
    std::string prompt;
};

class RequestKinds : public ::testing::TestWithParam<KindsCase> {};

TEST_P(RequestKinds, DecideTheCommandsOffered) {
    Scenario scenario = withCapture({});
    // Replaces the whole file; the rest of the scenario is the same in each case.
    scenario.files["cnv.DAT"] = GetParam().capabilities;
    scenario.keys = kLogout;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    // The login line comes first in the list so that the prompt is looked for after it.
    EXPECT_TRUE(containsInOrder(result.output, {kLoginLine, GetParam().prompt}));
}

// The word counts in small letters too, but not behind a semicolon. An empty file withholds P,
// unlike having no converter at all, as the next test shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestKinds,
    ::testing::Values(KindsCase{"ProfileAllowed", "prof\r\n", kPromptWithProfile},
                      KindsCase{"ProfileNotNamed", "MAIL ENTER RES\r\n", kPromptWithoutProfile},
                      KindsCase{"ProfileInAComment", "MAIL ; PROF\r\n", kPromptWithoutProfile},
                      KindsCase{"EmptyFileAllowsNothing", "", kPromptWithoutProfile}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RunState, WithoutConverterEveryKindIsAllowed) {
    Scenario scenario = withCapture({"ｺﾝﾊﾞｰﾀ名→"});
    scenario.files.erase("cnv.DAT");
    // The leading empty line answers the no-converter prompt, which comes before the login;
    // without it that prompt would take the O.
    scenario.keys = "\n" + kLogout;
    RunResult result = runScenario(scenario);
    EXPECT_TRUE(containsInOrder(result.output, {kNoConverterPrompt, kLoginLine, kPromptWithProfile}));
}

struct KeptFileCase {
    const char* name;
    // Also names the request file: "AB" gives txt/AB.SIM, and an empty prefix gives txt/.SIM.
    std::string idPrefix;
    // Lines of the request file; an empty string ends each record.
    std::vector<std::string> keptRecords;
    std::string newBody;  // the body file the profile is written to
};

class KeptRequestFile : public ::testing::TestWithParam<KeptFileCase> {};

TEST_P(KeptRequestFile, NoBodyNumberItNamesIsHandedOutAgain) {
    const KeptFileCase& c = GetParam();
    Scenario scenario = withCapture({"ID頭文字→" + c.idPrefix}, {"ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/"});
    scenario.files["QLM.DEF"] =
        crlfLines({"#INSTALL", "ｴﾃﾞｨﾀ名→" + scriptCommand("edit"), "#END"}) + scenario.files["QLM.DEF"];
    // One text for the shell, one for a batch file. Either writes its line to the path given as
    // first argument, which is how the body gets its content.
    addScript(scenario, "edit",
              {"echo written by the editor > \"$1\"\n", "@echo written by the editor> %1\n"});
    std::string kept = crlfLines(c.keptRecords);
    scenario.files["txt/" + c.idPrefix + ".SIM"] = kept;
    // No old work files are deleted; the request file is kept; a profile is
    // written in the connection.
    scenario.keys = "n\n\nP\n\n" + kLogout;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(containsInOrder(result.output, {"追加します。", kLoginLine, "書き込みました。"}));
    // Compares the whole file: the kept bytes must come first, unchanged, with just one new record
    // after them.
    EXPECT_TRUE(
        sameBytes(result.file("txt/" + c.idPrefix + ".SIM"),
                  kept + crlfLines({"TITLE:", "BOARD:", "RES  :", "TYPE :PROF", "FILE :" + c.newBody, ""})));
    EXPECT_TRUE(sameBytes(result.file(c.newBody), echoedLine("written by the editor")));
}

// The new number is one above the highest named in the records; the bodies themselves are not on
// disk. In the first case 7 stands in a RES line and 3 in a later FILE line, so the result is
// AB_8; counting FILE lines alone would give AB_4. The README names no number. With an empty
// prefix, _4 leads to _5.
INSTANTIATE_TEST_SUITE_P(Cases, KeptRequestFile,
                         ::testing::Values(KeptFileCase{"BodiesOfThePrefix",
                                                        "AB",
                                                        {"TITLE:", "BOARD:", "RES  :txt/AB_7.TXT", "TYPE :UP",
                                                         "FILE :up/README.DOC", "", "TITLE:t", "BOARD:#001",
                                                         "RES  :", "TYPE :ENTER", "FILE :txt/AB_3.TXT", ""},
                                                        "txt/AB_8.TXT"},
                                           KeptFileCase{"EmptyPrefixCountsEveryBodyLine",
                                                        "",
                                                        {"TITLE:t", "BOARD:#001", "RES  :", "TYPE :ENTER",
                                                         "FILE :txt/_4.TXT", ""},
                                                        "txt/_5.TXT"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
