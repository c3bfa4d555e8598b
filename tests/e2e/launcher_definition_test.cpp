// Finding the definition file, the net list of "-L", the selection of a net
// by its call name, and definition files that are not text at all.
#include <algorithm>

#include "tests/e2e/launcher_fixture.h"
#include "tests/support/system.h"

namespace {

// Just the opening sentence, without colour codes or names, so that lacks() can rule the message
// out whatever list of names would follow it.
const std::string kUnregistered = "指定のネットが登録されていません。";

// The lines of a missing QLM.DEF: every place searched, one a line, in
// order, then how to make one. The first place is beside the program, whose
// absolute path lies in the scratch directory. Error lines go to standard
// error, a pipe here: no colours, no bell.
// On Windows the program's own path is spelled with "\" as the system
// gives it, and the user's place is %APPDATA% (set with "/" by the test
// support) followed by "\qlm\QLM.DEF".
std::string notFound(const RunResult& result, const std::string& programBase, const std::string& bareName,
                     const std::string& path) {
    std::string besideProgram = result.directory + "/" + programBase + ".DEF";
    if (runningOnWindows()) {
        std::replace(besideProgram.begin(), besideProgram.end(), '/', '\\');
    }
    const std::string userPlace = onThisSystem(result.directory + "/.config/qlm/QLM.DEF",
                                               result.directory + "/AppData/Roaming\\qlm\\QLM.DEF");
    return "\n  QLM.DEFが見つかりません。次のどれかに置いてください:\n    " + besideProgram +
           "\n    ./QLM.DEF\n    ./" + bareName + "\n    " + userPlace + "\n    PATH(" + path +
           ")上のQLM.DEF\n" + "  新しく作るには: qlm --setup 呼び出し名\n";
}

// The line of a call name that is not registered, naming the file read and
// the nets it registers.
std::string unregistered(const std::string& names, const std::string& file = "QLM.DEF") {
    return "  指定のネットが登録されていません。" + file + " に登録されているネット: " + names + "\n";
}

// A definition file registering one net under the given call name.
std::string definitionNaming(const std::string& callName) {
    // An empty block is enough, because the list needs nothing of a net but its header.
    return crlfLines({"#NET(" + callName + ")", "#END"});
}

// What "-L" prints into a pipe: the call names alone, one a line (on a
// terminal it names the file read as well, checked in the terminal tests).
std::string listOutput(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += name + "\n";
    }
    return text;
}

// A case pits candidate places against each other. Since each file registers a net named after its
// own path, the one name listed tells which file was read.
struct FindCase {
    const char* name;
    std::string programPath;
    std::string workingDirectory;
    std::vector<std::string> files;  // each names its own file as its net
    // Empty also means that exit status 1 and the line of places searched are expected.
    std::string found;               // the file whose net is listed, empty for none
};

class DefinitionSearch : public ::testing::TestWithParam<FindCase> {};

// The user's own place of QLM.DEF below the scratch directory, where the
// test support puts the user's folders: $XDG_CONFIG_HOME/qlm/ (~/.config)
// on POSIX systems, %APPDATA%\qlm\ on Windows.
const std::string kConfigDefinition = onThisSystem(".config/qlm/QLM.DEF", "AppData/Roaming/qlm/QLM.DEF");
// A PATH whose first directory holds a QLM.DEF, in the system's spelling.
const std::string kSearchPath = onThisSystem("defs:/usr/bin:/bin", "defs;" + basePath());

// The cases name the user's own place as ".config/qlm/QLM.DEF".
std::string onThisSystemsPlace(const std::string& file) {
    return file == ".config/qlm/QLM.DEF" ? kConfigDefinition : file;
}

TEST_P(DefinitionSearch, TakesTheFirstCandidateThatOpens) {
    const FindCase& c = GetParam();
    Scenario scenario;
    scenario.programPath = c.programPath;
    scenario.workingDirectory = c.workingDirectory;
    scenario.env["PATH"] = kSearchPath;
    for (const std::string& file : c.files) {
        scenario.files[onThisSystemsPlace(file)] = definitionNaming(file);
    }
    scenario.args = {"-L"};
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, c.found.empty() ? 1 : 0);
    if (c.found.empty()) {
        std::string base = c.programPath.substr(0, c.programPath.find('.'));
        std::string bare = base.substr(base.rfind('/') + 1);
        EXPECT_TRUE(sameBytes(result.output, notFound(result, base, bare, kSearchPath)));
    } else {
        EXPECT_TRUE(sameBytes(result.output, listOutput({c.found})));
    }
}

// Successive cases drop the winner of an earlier one, which fixes the order: beside the program,
// QLM.DEF here, the bare name here, the config directory, PATH. Some add a near miss: "news.DEF"
// in the current directory is no candidate, so AlongPath goes on to defs/QLM.DEF and NoneAnywhere
// finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefinitionSearch,
    ::testing::Values(
        FindCase{"BesideTheProgramUnderItsName",
                 "tools/news",
                 ".",
                 {"tools/news.DEF", "QLM.DEF", "news", "defs/QLM.DEF"},
                 "tools/news.DEF"},
        FindCase{"QlmDefBesideAProgramNamedQlm", "bin/qlm", ".", {"bin/QLM.DEF", "QLM.DEF"}, "bin/QLM.DEF"},
        FindCase{"ExtensionOfTheProgramIsReplaced",
                 "my.tools/news.bin",
                 ".",
                 {"my.tools/news.DEF", "QLM.DEF"},
                 "my.tools/news.DEF"},
        FindCase{"QlmDefInTheCurrentDirectory",
                 "tools/news",
                 ".",
                 {"tools/QLM.DEF", "QLM.DEF", "news", "defs/QLM.DEF"},
                 "QLM.DEF"},
        FindCase{"BareProgramNameWithoutExtension", "tools/news", ".", {"news", "defs/QLM.DEF"}, "news"},
        FindCase{"AlongPath", "tools/news", ".", {"news.DEF", "defs/QLM.DEF"}, "defs/QLM.DEF"},
        FindCase{"ConfigDirectoryBeforePath",
                 "tools/news",
                 ".",
                 {".config/qlm/QLM.DEF", "defs/QLM.DEF"},
                 ".config/qlm/QLM.DEF"},
        FindCase{"CurrentDirectoryBeforeConfigDirectory",
                 "tools/news",
                 ".",
                 {"QLM.DEF", ".config/qlm/QLM.DEF"},
                 "QLM.DEF"},
        FindCase{"NoneAnywhere", "tools/news", ".", {"news.DEF", "tools/qlm.cfg"}, ""},
        // Run from its own directory the program's bare name is the program
        // itself, which is no definition file.
        FindCase{"ProgramItselfIsPassedOver", "bin/qlm", "bin", {}, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DefinitionSearch, MissingFileEndsEveryRunWithItsLine) {
    for (const char* argument : {"-L", "-l", "abc"}) {
        Scenario scenario;
        scenario.args = {argument};
        RunResult result = runScenario(scenario);
        EXPECT_EQ(result.exitStatus, 1) << argument;
        // The net list is one-shot output: no banner before it.
        const std::string opening = argument == std::string("abc") ? bannerOutput() : "";
        EXPECT_TRUE(sameBytes(result.output, opening + notFound(result, "bin/qlm", "qlm", basePath())))
            << argument;
    }
}

TEST(DefinitionSearch, DirectoryNamedLikeTheFileIsPassedOver) {
    Scenario scenario;
    scenario.files["QLM.DEF/inside"] = "x";
    scenario.files["defs/QLM.DEF"] = definitionNaming("frompath");
    scenario.env["PATH"] = kSearchPath;
    scenario.args = {"-L"};
    RunResult result = runScenario(scenario);
    EXPECT_TRUE(sameBytes(result.output, listOutput({"frompath"})));
}

// Capitals and half-width katakana come out unchanged, and the repeated "abc" is listed twice
// although selection takes the first match.
TEST(NetList, ShowsTheCallNamesAsWritten) {
    Scenario scenario;
    scenario.files["QLM.DEF"] = crlfLines(
        {"#NET(abc)", "#END", "#NET(Mixed-Case)", "#END", "#NET(ﾈｯﾄ)", "#END", "#NET(abc)", "#END"});
    for (const char* argument : {"-L", "-l"}) {
        scenario.args = {argument};
        RunResult result = runScenario(scenario);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(sameBytes(result.output, listOutput({"abc", "Mixed-Case", "ﾈｯﾄ", "abc"}))) << argument;
    }
}

// A file with other blocks but no net is still a valid file: the list is empty and the exit status
// stays 0.
TEST(NetList, WithoutNetsShowsTheHeadingAlone) {
    Scenario scenario;
    scenario.files["QLM.DEF"] = crlfLines({"#INSTALL", "ﾓｱｽｲｯﾁ→20", "#END"});
    scenario.args = {"-L"};
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(sameBytes(result.output, listOutput({})));
}

TEST(NetList, HoldsFiftyNetsAndIgnoresTheFiftyFirst) {
    std::vector<std::string> lines;
    std::vector<std::string> names;
    // Two nets beyond the limit are written, and the expected names stop at 50.
    for (int n = 1; n <= 52; ++n) {
        std::string name = "net" + std::to_string(n);
        lines.push_back("#NET(" + name + ")");
        lines.push_back("#END");
        if (n <= 50) {
            names.push_back(name);
        }
    }
    Scenario scenario;
    scenario.files["QLM.DEF"] = crlfLines(lines);
    scenario.args = {"-L"};
    RunResult result = runScenario(scenario);
    EXPECT_TRUE(sameBytes(result.output, listOutput(names)));

    // The fiftieth is selected, the fifty-first is not registered.
    scenario.args = {"NET50"};
    // These nets name no converter, so the selected one waits for Return after its warning; this
    // line answers it. Only the absence of the message is checked here.
    scenario.keys = "\n";
    result = runScenario(scenario);
    EXPECT_TRUE(lacks(result.output, kUnregistered));
    scenario.args = {"net51"};
    result = runScenario(scenario);
    // The message must name all 50 registered nets, "net1, net2, ..., net50", and so shows again
    // that net51 was dropped.
    std::string registered = names[0];
    for (size_t n = 1; n < names.size(); ++n) {
        registered += ", " + names[n];
    }
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + unregistered(registered)));
}

// Neither an empty name nor a header without its closing parenthesis registers a net, and "ok"
// shows that reading goes on after them.
TEST(NetList, EmptyHeaderNameRegistersNoNet) {
    Scenario scenario;
    scenario.files["QLM.DEF"] = crlfLines({"#NET()", "#END", "#NET(x", "#END", "#NET(ok)", "#END"});
    scenario.args = {"-L"};
    RunResult result = runScenario(scenario);
    EXPECT_TRUE(sameBytes(result.output, listOutput({"ok"})));
}

struct SelectCase {
    const char* name;
    std::string argument;
    // Written after macro expansion: $C gives the name as registered, not as typed, so "ABC" leads
    // to "echo first abc".
    std::string selected;  // the command the selected net announces, empty for none
};

class NetSelection : public ::testing::TestWithParam<SelectCase> {};

TEST_P(NetSelection, ComparesCallNamesWithAsciiLettersFolded) {
    Scenario scenario;
    // The first two names differ only in letter case, and "first" and "second" tell which of them
    // was taken.
    scenario.files["QLM.DEF"] = crlfLines({
        "#NET(abc)", "ｺﾝﾊﾞｰﾀ名→./cnv", "LOG名→none*.LOG", "前起動ｿﾌﾄ1→echo first $C", "#END",   //
        "#NET(ABC)", "ｺﾝﾊﾞｰﾀ名→./cnv", "LOG名→none*.LOG", "前起動ｿﾌﾄ1→echo second $C", "#END",  //
        "#NET(ﾈｯﾄ)", "ｺﾝﾊﾞｰﾀ名→./cnv", "LOG名→none*.LOG", "前起動ｿﾌﾄ1→echo kana $C", "#END",    //
    });
    // Without this capability file the run would end before the pre-launch command that identifies
    // the net.
    scenario.files["cnv.DAT"] = kAllKinds;
    scenario.args = {GetParam().argument};
    RunResult result = runScenario(scenario);
    // The selected nets replay none*.LOG, which matches nothing.
    EXPECT_EQ(result.exitStatus, 1);
    if (GetParam().selected.empty()) {
        EXPECT_TRUE(sameBytes(result.output, bannerOutput() + unregistered("abc, ABC, ﾈｯﾄ")));
    } else {
        EXPECT_TRUE(containsInOrder(result.output, {launchLine(GetParam().selected)}));
        // Exactly one launch line: no second net with a matching name ran its command too.
        EXPECT_EQ(occurrences(result.output, "を起動します。"), 1);
    }
}

// An empty string still counts as one argument, so it reaches the selection and ends with status 1
// instead of the usage text and status 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetSelection,
    ::testing::Values(SelectCase{"SmallLetters", "abc", "echo first abc"},
                      SelectCase{"CapitalLettersTakeTheFirstOfTwo", "ABC", "echo first abc"},
                      SelectCase{"MixedLetters", "Abc", "echo first abc"},
                      SelectCase{"KatakanaAsWritten", "ﾈｯﾄ", "echo kana ﾈｯﾄ"},
                      SelectCase{"Unregistered", "abcd", ""}, SelectCase{"PrefixIsNotEnough", "ab", ""},
                      SelectCase{"EmptyArgumentIsNoNet", "", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct BadInputCase {
    const char* name;
    std::string content;
};

// Bytes that are no text: every value, few line ends, a 0x1A here and there.
std::string randomBytes(size_t count, uint32_t seed) {
    // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same bytes on every run and a
    // failure can be repeated. The top byte is used because the low bits of such a generator
    // repeat after short periods.
    std::string bytes;
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 24);
    }
    return bytes;
}

class BadDefinitionFile : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadDefinitionFile, IsReadWithoutCrashOrHang) {
    Scenario scenario;
    scenario.files["QLM.DEF"] = GetParam().content;
    // The capability file is random as well, for the cases whose header names ./cnv as converter.
    scenario.files["cnv.DAT"] = randomBytes(5000, 99);
    scenario.args = {"abc"};
    // Spare Return keys, in case a run gets as far as a prompt.
    scenario.keys = "\n\n\n";
    // A hang then shows as timedOut instead of blocking the whole suite.
    scenario.timeoutSeconds = 20;
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut);
    // No usable net comes out of these files: a setup that cannot run.
    EXPECT_EQ(result.exitStatus, 1) << toUtf8(result.output);
}

// The sizes stress different things: thousands of bytes without a line end, one overlong value
// inside an otherwise regular block, and noise after a valid header. In the last case "none"
// matches no capture, so even a selected net has nothing to replay.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDefinitionFile,
    ::testing::Values(BadInputCase{"RandomBytes", randomBytes(20000, 7)},
                      BadInputCase{"RandomBytesAfterAHeader",
                                   "#NET(abc)\r\nｺﾝﾊﾞｰﾀ名→./cnv\r\n" + randomBytes(20000, 11)},
                      BadInputCase{"NoLineEndAtAll", "#NET(abc)" + std::string(3000, 'x')},
                      BadInputCase{"LineOfTenThousandBytes",
                                   crlfLines({"#NET(abc)", "ｺﾝﾊﾞｰﾀ名→./cnv" + std::string(10000, 'x'),
                                              "LOG名→none", "#END"})}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
