// The macros of the launch commands: the table's order, directory values
// without their separator, single insertion and the 255-byte cut.
#include <gtest/gtest.h>

#include <string>

#include "console/run_config.h"
#include "launcher/net_selection.h"
#include "tests/support/scenario.h"
#include "tests/support/system.h"

namespace {

class ExpandMacros : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = run;
        run.textDirectory = "C:\\TXT\\";
        run.uploadDirectory = "/up/";
        run.downloadDirectory = "D:\\DL\\";
        run.logDirectory = "/log/";
        run.tmpDirectory = "/tmp/q/";
        run.nets[0] = NetEntry{};
        run.nets[0].callName = "abc";
        run.nets[0].idPrefix = "AB";
        run.nets[0].logName = "AB*.LOG";
        run.selectedNet = 1;
    }
    void TearDown() override { run = saved; }
    RunConfig saved;
};

TEST_F(ExpandMacros, ReplacesEveryMacroOfTheTable) {
    // "\\" and "*" are special to /bin/sh: those values come quoted there,
    // not for the Windows command processor.
    EXPECT_EQ(expandMacros("COPY $T\\$I.SIM $D"),
              onThisSystem("COPY 'C:\\TXT'\\AB.SIM 'D:\\DL'", "COPY C:\\TXT\\AB.SIM D:\\DL"));
    EXPECT_EQ(expandMacros("$T|$U|$D|$L|$t|$I|$l|$C"),
              onThisSystem("'C:\\TXT'|/up|'D:\\DL'|/log|/tmp/q|AB|'AB*.LOG'|abc",
                           "C:\\TXT|/up|D:\\DL|/log|/tmp/q|AB|AB*.LOG|abc"));
    EXPECT_EQ(expandMacros("cnv $I $I $I"), "cnv AB AB AB");
}

TEST_F(ExpandMacros, LeavesOtherDollarSignsAlone) {
    EXPECT_EQ(expandMacros("echo $x $$ $ $i $c end$"), "echo $x $$ $ $i $c end$");
    EXPECT_EQ(expandMacros(""), "");
}

TEST_F(ExpandMacros, MacroNamesAreCaseSensitive) {
    EXPECT_EQ(expandMacros("$L:$l $T:$t"),
              onThisSystem("/log:'AB*.LOG' 'C:\\TXT':/tmp/q", "/log:AB*.LOG C:\\TXT:/tmp/q"));
}

TEST_F(ExpandMacros, EmptyDirectoryGivesTheCurrentDirectory) {
    run.tmpDirectory.clear();
    EXPECT_EQ(expandMacros("cnv -t$t -x"), "cnv -t. -x");
}

TEST_F(ExpandMacros, LaterPassExpandsMacrosInsideEarlierValues) {
    // The text directory holds "$I": the $T pass inserts it, the $I pass
    // fills it in.
    run.textDirectory = "/home/$I/";
    EXPECT_EQ(expandMacros("cat $T/x"), "cat /home/AB/x");
}

TEST_F(ExpandMacros, EachLaterPassSeesTheValueOnce) {
    // The $U pass puts "$D" into the text directory's value; the $D pass
    // fills it in once, without scanning the download directory's own value.
    run.textDirectory = "/t$U/";
    run.uploadDirectory = "u$D/";
    run.downloadDirectory = "d$D/";
    EXPECT_EQ(expandMacros("cat $T"), onThisSystem("cat '/tud$D'", "cat /tud$D"));
}

TEST_F(ExpandMacros, EarlierPassDoesNotSeeLaterValues) {
    // "$T" inside the ID prefix comes in after the $T pass.
    run.nets[0].idPrefix = "$T";
    EXPECT_EQ(expandMacros("$I"), onThisSystem("'$T'", "$T"));
}

TEST_F(ExpandMacros, ValueIsNotScannedAgainForItsOwnMacro) {
    run.nets[0].callName = "N$C";
    EXPECT_EQ(expandMacros("run $C$C"), onThisSystem("run 'N$C''N$C'", "run N$CN$C"));
}

struct QuotingCase {
    const char* name;
    std::string textDirectory;
    std::string expanded;         // of "cnv $T/$I.SIM" for /bin/sh
    std::string windowsExpanded;  // the same for the Windows command processor
};

class ShellQuoting : public ExpandMacros, public ::testing::WithParamInterface<QuotingCase> {};

// A value with a byte special to the command processor stays one word
// however it is joined; a plain value goes in as it is.
TEST_P(ShellQuoting, ValueWithASpecialByteIsOneWord) {
    run.textDirectory = GetParam().textDirectory;
    EXPECT_EQ(expandMacros("cnv $T/$I.SIM"), onThisSystem(GetParam().expanded, GetParam().windowsExpanded));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellQuoting,
    ::testing::Values(
        QuotingCase{"Plain", "/home/u/txt/", "cnv /home/u/txt/AB.SIM", "cnv /home/u/txt/AB.SIM"},
        QuotingCase{"PlainShiftJis", "/home/テキスト/", "cnv /home/テキスト/AB.SIM",
                    "cnv /home/テキスト/AB.SIM"},
        QuotingCase{"Blank", "my txt/", "cnv 'my txt'/AB.SIM", "cnv \"my txt\"/AB.SIM"},
        QuotingCase{"Tab", "my\ttxt/", "cnv 'my\ttxt'/AB.SIM", "cnv \"my\ttxt\"/AB.SIM"},
        QuotingCase{"Semicolon", "a;rm x/", "cnv 'a;rm x'/AB.SIM", "cnv \"a;rm x\"/AB.SIM"},
        QuotingCase{"CommandSubstitution", "$(id)/", "cnv '$(id)'/AB.SIM", "cnv \"$(id)\"/AB.SIM"},
        QuotingCase{"SingleQuote", "it's/", "cnv 'it'\\''s'/AB.SIM", "cnv it's/AB.SIM"},
        // The second byte of ソ is "\\".
        QuotingCase{"ShiftJisWithBackslashByte", "ソフト/", "cnv 'ソフト'/AB.SIM", "cnv ソフト/AB.SIM"},
        QuotingCase{"Empty", "", "cnv ./AB.SIM", "cnv ./AB.SIM"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ExpandMacros, ResultIsCutTo255Bytes) {
    run.nets[0].logName = std::string(80, 'L');
    std::string result = expandMacros("$l$l$l$l");
    EXPECT_EQ(result, std::string(255, 'L'));
}

}  // namespace
