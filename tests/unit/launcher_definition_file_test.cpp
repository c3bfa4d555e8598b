// Reading the definition file into the settings and the net table: every
// key, the block rules and the limits of lines and nets.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/run_config.h"
#include "launcher/definition_file.h"
#include "platform/platform.h"
#include "tests/support/environment_variable.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/system.h"

namespace {

// Reads a QLM.DEF of the given lines from a scratch current directory.
class DefinitionFile : public ::testing::Test {
  protected:
    // The settings and the current directory belong to the whole process. Both are saved first,
    // then the settings go back to their defaults and the scratch directory becomes current, where
    // the relative name QLM.DEF is written.
    void SetUp() override {
        saved = run;
        run = RunConfig{};
        previous = std::filesystem::current_path();
        std::filesystem::current_path(directory);
    }
    // Leaves the scratch directory before the member that owns it is destroyed, which happens only
    // after TearDown.
    void TearDown() override {
        std::filesystem::current_path(previous);
        run = saved;
    }
    // The stream is a temporary, closed at the end of its statement, so the content is complete on
    // disk before the reader opens it. Binary mode keeps the line ends as the test gives them.
    void read(const std::string& content) {
        std::ofstream("QLM.DEF", std::ios::binary) << content;
        readDefinitionFile();
    }
    void readLines(std::initializer_list<std::string> lines) { read(crlfLines(lines)); }

    RunConfig saved;
    std::filesystem::path previous;
    ScratchDirectory scratch{"definition"};
    // Has to stay below scratch: members are initialised in the order of their declaration, and
    // this one copies the path from it.
    std::string directory = scratch.path;
};

TEST_F(DefinitionFile, DefaultsWithoutBlocks) {
    // The second line has a valid key but stands outside any block, so the editor keeps its
    // default.
    readLines({"just text", "ｴﾃﾞｨﾀ名→outside any block"});
    // qlm-edit beside the program on POSIX systems, Notepad on Windows.
    const std::string program = programPath();
    // The + 1 keeps the slash. Without any slash rfind gives npos, npos + 1 is 0, and the bare
    // name is expected.
    EXPECT_EQ(run.editorName,
              onThisSystem(program.substr(0, program.rfind('/') + 1) + "qlm-edit", "notepad"));
    EXPECT_EQ(run.pageLength, 23);
    EXPECT_FALSE(run.pageLengthGiven);  // a terminal's window gives the page
    EXPECT_FALSE(run.headerFlush);
    EXPECT_EQ(run.quoteString, ">>>");
    EXPECT_EQ(run.netCount, 0);
}

TEST_F(DefinitionFile, InstallKeys) {
    // Blanks inside a number are dropped, so " 2 5" is 25. A doubled semicolon stands for one
    // semicolon of the value, where a single one begins a comment.
    readLines({"#INSTALL", "ｴﾃﾞｨﾀ名→vi -n", "ﾓｱｽｲｯﾁ→ 2 5", "ﾍｯﾀﾞﾌﾗｯｼｭ→ON", "引用符→>;;", "#END"});
    EXPECT_EQ(run.editorName, "vi -n");
    EXPECT_EQ(run.pageLength, 25);
    EXPECT_TRUE(run.pageLengthGiven);
    EXPECT_TRUE(run.headerFlush);
    EXPECT_EQ(run.quoteString, ">;");
}

// One line of an #INSTALL block and the three settings expected after it. The settings the line
// does not name are expected at their defaults (23, false, ">>>"), so each case also shows that
// nothing else changed.
struct InstallCase {
    const char* name;
    std::string line;
    int16_t pageLength;
    bool headerFlush;
    std::string quote;
};

class InstallValues : public DefinitionFile, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallValues, AreTakenFromTheValue) {
    readLines({"#INSTALL", GetParam().line, "#END"});
    EXPECT_EQ(run.pageLength, GetParam().pageLength);
    EXPECT_EQ(run.headerFlush, GetParam().headerFlush);
    EXPECT_TRUE(sameBytes(run.quoteString, GetParam().quote));
}

// The page length is kept in 16 bits, so 70000 becomes 70000 - 65536 = 4464, and text without
// digits gives 0. ON is compared with its case and only at the start of the value, which lets ONLY
// pass. A quote string loses its comment and trailing blanks first; a pair of double quotes
// protects blanks, and the limit of ten bytes counts what is inside them.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallValues,
    ::testing::Values(InstallCase{"PageLengthZero", "ﾓｱｽｲｯﾁ→0", 0, false, ">>>"},
                      InstallCase{"PageLengthNotANumber", "ﾓｱｽｲｯﾁ→abc", 0, false, ">>>"},
                      InstallCase{"PageLengthSigned16Bit", "ﾓｱｽｲｯﾁ→70000", 4464, false, ">>>"},
                      InstallCase{"HeaderFlushSmallLettersOff", "ﾍｯﾀﾞﾌﾗｯｼｭ→on", 23, false, ">>>"},
                      InstallCase{"HeaderFlushOnAndMore", "ﾍｯﾀﾞﾌﾗｯｼｭ→ONLY", 23, true, ">>>"},
                      InstallCase{"QuoteCommentAndBlankRemoved", "引用符→> ; note", 23, false, ">"},
                      InstallCase{"QuoteMayBeEmpty", "引用符→", 23, false, ""},
                      InstallCase{"QuoteCutToTen", "引用符→1234567890ABC", 23, false, "1234567890"},
                      InstallCase{"QuoteLosesFullWidthBlank", "引用符→＞　", 23, false, "＞"},
                      InstallCase{"KeyOnlyAtLineStart", " 引用符→x", 23, false, ">>>"},
                      InstallCase{"TextBetweenKeyAndArrowIgnored", "引用符 (quote) →|", 23, false, "|"},
                      InstallCase{"QuotedValueKeepsItsBlank", "引用符→\"> \"", 23, false, "> "},
                      InstallCase{"QuotedValueBeforeAComment", "引用符→\"  \" ; two blanks", 23, false, "  "},
                      InstallCase{"QuotedValueCutAfterTheQuotes", "引用符→\"1234567890AB\"", 23, false,
                                  "1234567890"},
                      InstallCase{"LoneQuoteIsTakenAsItStands", "引用符→\"", 23, false, "\""},
                      InstallCase{"TabInAValueIsKept", "引用符→>\t>", 23, false, ">\t>"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DefinitionFile, LastValueOfARepeatedKeyWinsAcrossRepeatedBlocks) {
    // A second block of the same kind adds to the first instead of being ignored, and a later
    // value replaces an earlier one: 10, 11, then 12.
    readLines({"#INSTALL", "ﾓｱｽｲｯﾁ→10", "ﾓｱｽｲｯﾁ→11", "#END", "#INSTALL", "ﾓｱｽｲｯﾁ→12", "#END"});
    EXPECT_EQ(run.pageLength, 12);
}

TEST_F(DefinitionFile, DirectoryLines) {
    // A directory is taken only if it ends in a separator, "/" or "\", once the comment and the
    // blank before it are removed. The LOG line has none and is dropped.
    readLines({"#DIRECTORY", "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→/home/u/txt/", "ｱｯﾌﾟﾃﾞｨﾚｸﾄﾘ→C:\\UP\\", "ﾀﾞｳﾝﾃﾞｨﾚｸﾄﾘ→dl/ ; comment",
               "LOGﾃﾞｨﾚｸﾄﾘ→C:\\LOG", "TMPﾃﾞｨﾚｸﾄﾘ→/tmp/q.1/", "#END"});
    EXPECT_EQ(run.textDirectory, "/home/u/txt/");
    EXPECT_EQ(run.uploadDirectory, "C:\\UP\\");
    EXPECT_EQ(run.downloadDirectory, "dl/");
    EXPECT_EQ(run.logDirectory, "");  // no final separator
    EXPECT_EQ(run.tmpDirectory, "/tmp/q.1/");
}

TEST_F(DefinitionFile, RejectedDirectoryLineKeepsTheEarlierValue) {
    // The second path lacks its final separator. Dropping the line must not clear what the first
    // one set.
    readLines({"#DIRECTORY", "LOGﾃﾞｨﾚｸﾄﾘ→/log/", "LOGﾃﾞｨﾚｸﾄﾘ→/log.old", "#END"});
    EXPECT_EQ(run.logDirectory, "/log/");
}

TEST_F(DefinitionFile, DirectoryBeginningWithTildeStartsAtHome) {
    // HOME ends in a slash here, and the expanded path still has a single one at the joint.
    EnvironmentVariable home("HOME", "/home/tester/");
    readLines({"#DIRECTORY", "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→~/.local/share/qlm/AB/txt/", "LOGﾃﾞｨﾚｸﾄﾘ→~other/log/",
               "TMPﾃﾞｨﾚｸﾄﾘ→tmp/~/", "#END"});
    EXPECT_EQ(run.textDirectory, "/home/tester/.local/share/qlm/AB/txt/");
    EXPECT_EQ(run.logDirectory, "~other/log/");  // only "~/" is the home directory
    EXPECT_EQ(run.tmpDirectory, "tmp/~/");
}

TEST_F(DefinitionFile, TildeWithoutHomeIsRejected) {
    // A null value leaves HOME unset. The "~/" line then cannot be expanded and is dropped like
    // any other rejected directory.
    EnvironmentVariable home("HOME", nullptr);
    readLines({"#DIRECTORY", "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/", "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→~/txt/", "#END"});
    EXPECT_EQ(run.textDirectory, "txt/");
}

// A control byte in a value ends the path or text early or bends it: the
// line is dropped and the earlier value stays.
TEST_F(DefinitionFile, ValueWithAControlByteChangesNothing) {
    using namespace std::string_literals;
    // Each key gets a good value first and a bad one after it, so a surviving first value proves
    // that the second line was dropped. The s suffix is needed for the path with \0: a plain
    // literal would end at that byte and the reader would never see the rest.
    readLines({"#INSTALL", "引用符→|", "引用符→>\x1b[31m>", "ｴﾃﾞｨﾀ名→vi", "ｴﾃﾞｨﾀ名→v\x01i", "#END",
               "#DIRECTORY", "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/", "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→t\0xt/"s, "#END", "#NET(abc)", "LOG名→A*.LOG",
               "LOG名→B\x1f*.LOG", "ID頭文字→AB", "ID頭文字→\x7f\x08", "前起動ｿﾌﾄ1→go", "前起動ｿﾌﾄ1→go\x0c",
               "#END"});
    EXPECT_EQ(run.quoteString, "|");
    EXPECT_EQ(run.editorName, "vi");
    EXPECT_EQ(run.textDirectory, "txt/");
    EXPECT_EQ(run.nets[0].logName, "A*.LOG");
    EXPECT_EQ(run.nets[0].idPrefix, "AB");
    EXPECT_EQ(run.nets[0].preLaunch[0], "go");
}

TEST_F(DefinitionFile, QuotedNetValuesLoseTheirQuotes) {
    // Quotes around a log name or an ID prefix only delimit the value and are removed.
    readLines({"#NET(abc)", "LOG名→\"AB*.LOG\"", "ID頭文字→\"AB\"", "ｺﾝﾊﾞｰﾀ名→\"my cnv\" -s", "#END"});
    EXPECT_EQ(run.nets[0].logName, "AB*.LOG");
    EXPECT_EQ(run.nets[0].idPrefix, "AB");
    // A command keeps its quotes: the shell reads them.
    EXPECT_EQ(run.nets[0].converterName, "\"my cnv\" -s");
}

// QLM.DEF in the user's configuration directory is found when neither the
// program's directory nor the current one holds one.
TEST_F(DefinitionFile, FoundInTheUserConfigurationDirectory) {
    // An empty directory to stand in, so that the search has to go on to the configuration
    // directories.
    const std::string elsewhere = directory + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(directory + "/config/qlm");
    std::filesystem::create_directories(directory + "/home/.config/qlm");
    // The two files differ in the name of their net, so nets[0].callName tells which one was read.
    std::ofstream(directory + "/config/qlm/QLM.DEF", std::ios::binary) << crlfLines({"#NET(xdg)", "#END"});
    std::ofstream(directory + "/home/.config/qlm/QLM.DEF", std::ios::binary)
        << crlfLines({"#NET(home)", "#END"});
    std::filesystem::current_path(elsewhere);
    EnvironmentVariable home("HOME", (directory + "/home").c_str());
    {
        // $XDG_CONFIG_HOME/qlm/ on POSIX systems, %APPDATA%\qlm\ on Windows.
        EnvironmentVariable config("XDG_CONFIG_HOME", (directory + "/config").c_str());
        // Both variables are set, so the same check holds whichever one the system consults.
        EnvironmentVariable appData("APPDATA", (directory + "/config").c_str());
        readDefinitionFile();
        EXPECT_EQ(run.nets[0].callName, "xdg");
    }
    if (runningOnWindows()) {
        return;  // the XDG rules below are POSIX's
    }
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile. A relative value such as "config" counts as not set.
    for (const char* value : {static_cast<const char*>(nullptr), "", "config"}) {
        // Unset, empty or relative: ~/.config/qlm/.
        EnvironmentVariable config("XDG_CONFIG_HOME", value);
        // run is not reset between these readings: each one fills the net table from entry 0
        // again, replacing the net read before.
        readDefinitionFile();
        EXPECT_EQ(run.nets[0].callName, "home") << (value ? value : "unset");
    }
}

TEST_F(DefinitionFile, UnclosedInstallBlockSwallowsTheNextBlock) {
    // Inside the open #INSTALL block the #DIRECTORY header is just another line without a known
    // key, and so is the LOG line. The first #END closes #INSTALL, so the net after it is read
    // normally.
    readLines(
        {"#INSTALL", "ﾓｱｽｲｯﾁ→5", "#DIRECTORY", "LOGﾃﾞｨﾚｸﾄﾘ→/log/", "#END", "#NET(abc)", "LOG名→x", "#END"});
    EXPECT_EQ(run.pageLength, 5);
    EXPECT_EQ(run.logDirectory, "");
    EXPECT_EQ(run.netCount, 1);
    EXPECT_EQ(run.nets[0].logName, "x");
}

TEST_F(DefinitionFile, NetKeys) {
    // The ID prefix is cut to four bytes, ABCDEF to ABCD. Launch command n goes to index n - 1 of
    // its array, and numbers not given stay empty.
    readLines({"#NET(abc)", "LOG名→AB*.LOG", "ID頭文字→ABCDEF", "ｺﾝﾊﾞｰﾀ名→cnv -s", "ｻｲﾝｱｯﾌﾟ→\"-- ab --\"",
               "前起動ｿﾌﾄ1→comm $I", "前起動ｿﾌﾄ5→five", "後起動ｿﾌﾄ3→cnv $T", "#END"});
    ASSERT_EQ(run.netCount, 1);
    const NetEntry& net = run.nets[0];
    EXPECT_EQ(net.callName, "abc");
    EXPECT_EQ(net.logName, "AB*.LOG");
    EXPECT_EQ(net.idPrefix, "ABCD");
    EXPECT_EQ(net.converterName, "cnv -s");
    EXPECT_EQ(net.signUpKind, signUpLiteral);
    EXPECT_EQ(net.signUpText, "-- ab --");
    EXPECT_EQ(net.preLaunch, (std::array<std::string, 5>{"comm $I", "", "", "", "five"}));
    EXPECT_EQ(net.postLaunch, (std::array<std::string, 5>{"", "", "cnv $T", "", ""}));
}

// The text after the arrow, and the kind and text expected from it. The kind decides whether the
// text is the line itself or the name of a file.
struct SignUpCase {
    const char* name;
    std::string value;
    uint8_t kind;
    std::string text;
};

class SignUpValues : public DefinitionFile, public ::testing::WithParamInterface<SignUpCase> {};

TEST_P(SignUpValues, QuotesMakeALiteralLine) {
    readLines({"#NET(abc)", "ｻｲﾝｱｯﾌﾟ→" + GetParam().value, "#END"});
    EXPECT_EQ(run.nets[0].signUpKind, GetParam().kind);
    EXPECT_TRUE(sameBytes(run.nets[0].signUpText, GetParam().text));
}

// A value that begins with a quote loses its first and its last byte, whatever the last one is, so
// "bye with no closing quote becomes by. The cut to 80 bytes comes first: 102 bytes are cut to the
// quote and 79 letters, and losing the two ends leaves 78.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignUpValues,
    ::testing::Values(SignUpCase{"Quoted", "\"ではまた\"", signUpLiteral, "ではまた"},
                      SignUpCase{"OnlyOpeningQuoteLosesLastByte", "\"bye", signUpLiteral, "by"},
                      SignUpCase{"QuoteAlone", "\"", signUpLiteral, ""},
                      SignUpCase{"FileName", "sign.txt", signUpFile, "sign.txt"},
                      SignUpCase{"EmptyValueIsAnEmptyFileName", "", signUpFile, ""},
                      SignUpCase{"LongQuotedCutTo80First", "\"" + std::string(100, 's') + "\"", signUpLiteral,
                                 std::string(78, 's')}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DefinitionFile, LaunchCommandsOneToFiveOnly) {
    // The digit has to follow the key directly and lie in 1 to 5. The lines with 0, 6, 9, no digit
    // or a blank before the digit are dropped and disturb no neighbouring entry.
    readLines({"#NET(abc)", "前起動ｿﾌﾄ0→X", "前起動ｿﾌﾄ6→X", "前起動ｿﾌﾄ→X", "前起動ｿﾌﾄ 1→X",
               "前起動ｿﾌﾄ3→three", "後起動ｿﾌﾄ9→X", "後起動ｿﾌﾄ2→two", "#END"});
    EXPECT_EQ(run.nets[0].preLaunch, (std::array<std::string, 5>{"", "", "three", "", ""}));
    EXPECT_EQ(run.nets[0].postLaunch, (std::array<std::string, 5>{"", "two", "", "", ""}));
}

TEST_F(DefinitionFile, ValuesAreCutToTheirFields) {
    std::string longName(40, 'n');
    // The limits are 30 bytes for a call name and 80 for a log name or a launch command; longer
    // text is cut, not rejected.
    readLines({"#NET(" + longName + ")", "LOG名→" + std::string(100, 'l'),
               "前起動ｿﾌﾄ1→" + std::string(100, 'c'), "#END"});
    EXPECT_EQ(run.nets[0].callName, std::string(30, 'n'));
    EXPECT_EQ(run.nets[0].logName, std::string(80, 'l'));
    EXPECT_EQ(run.nets[0].preLaunch[0], std::string(80, 'c'));
}

TEST_F(DefinitionFile, FiftyNetsAndNothingAfterTheFiftyFirstHeader) {
    std::string content;
    // The table holds 50 nets, so the 51st header finds no entry and ends the reading.
    for (int n = 1; n <= 51; ++n) {
        content += crlfLines({"#NET(n" + std::to_string(n) + ")", "LOG名→" + std::to_string(n), "#END"});
    }
    // These blocks are valid, but they stand behind the 51st header, so the page length stays 23
    // and the log directory empty.
    content += crlfLines({"#INSTALL", "ﾓｱｽｲｯﾁ→7", "#END", "#DIRECTORY", "LOGﾃﾞｨﾚｸﾄﾘ→/log/", "#END"});
    read(content);
    // Names count from 1 and entries from 0, so the last entry holds n50.
    EXPECT_EQ(run.nets[49].callName, "n50");
    EXPECT_EQ(run.nets[49].logName, "50");
    EXPECT_EQ(run.pageLength, 23);
    EXPECT_EQ(run.logDirectory, "");
}

TEST_F(DefinitionFile, HeaderWithEmptyNameIsReadAtTheOuterLevel) {
    // #NET() opens no block. Its LOG line therefore belongs to nothing, and #INSTALL behind it is
    // seen as a header, where an open block would have swallowed it.
    readLines({"#NET()", "LOG名→lost", "#INSTALL", "ﾓｱｽｲｯﾁ→9", "#END", "#NET(ok)", "LOG名→kept", "#END"});
    EXPECT_EQ(run.netCount, 1);
    EXPECT_EQ(run.nets[0].callName, "ok");
    EXPECT_EQ(run.nets[0].logName, "kept");
    EXPECT_EQ(run.pageLength, 9);
}

TEST_F(DefinitionFile, DuplicateCallNamesTakeTwoEntries) {
    // Call names are not compared while reading: the second block neither replaces the first nor
    // is merged into it.
    readLines({"#NET(abc)", "LOG名→first", "#END", "#NET(abc)", "LOG名→second", "#END"});
    EXPECT_EQ(run.netCount, 2);
    EXPECT_EQ(run.nets[0].logName, "first");
    EXPECT_EQ(run.nets[1].logName, "second");
}

TEST_F(DefinitionFile, LongLineIsReadAsItsFirst255Bytes) {
    // The arrow lies beyond byte 255, so the key gets an empty value; the
    // next line is read as usual.
    readLines({"#INSTALL", "ｴﾃﾞｨﾀ名" + std::string(300, 'x') + "→vi", "ﾓｱｽｲｯﾁ→30", "#END"});
    // An empty value is still a value: it replaces the default editor. Only the part up to byte
    // 255 counts, and the arrow comes after 7 + 300 bytes.
    EXPECT_EQ(run.editorName, "");
    EXPECT_EQ(run.pageLength, 30);
}

TEST_F(DefinitionFile, UnixLineEndsAndNoFinalLineEnd) {
    // Both kinds of line end may be mixed in one file. The last line counts without a line end,
    // and its net is kept without an #END.
    read("#INSTALL\nﾓｱｽｲｯﾁ→15\n#END\n#NET(abc)\r\nLOG名→x");
    EXPECT_EQ(run.pageLength, 15);
    EXPECT_EQ(run.nets[0].logName, "x");
}

TEST_F(DefinitionFile, HeaderOnTheLastLineOfAnUnclosedBlockStillCounts) {
    // A header inside an open block is normally swallowed, as #DIRECTORY is in the test of the
    // unclosed block; on the very last line it is still taken as one, and the net gets its entry
    // with no keys.
    readLines({"#INSTALL", "#NET(last)"});
    EXPECT_EQ(run.netCount, 1);
    EXPECT_EQ(run.nets[0].callName, "last");
}

}  // namespace
