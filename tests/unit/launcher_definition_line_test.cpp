// The line rules of the definition file: comments and trailing blanks, the
// value after the arrow, and which lines may set a directory.
#include <gtest/gtest.h>

#include <string>

#include "launcher/definition_file.h"
#include "tests/support/scenario.h"

namespace {

// A line as it stands in the file and what must be left of it. The name ends up in the test's
// name, so it takes letters and digits and no blanks.
struct LineCase {
    const char* name;
    std::string line;
    std::string cleaned;
};

class CleanDefinitionLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CleanDefinitionLine, DropsCommentsAndTrailingBlanks) {
    // Works on a copy: the function changes its argument in place and the parameter is const.
    std::string line = GetParam().line;
    cleanDefinitionLine(line);
    EXPECT_TRUE(sameBytes(line, GetParam().cleaned));
}

// Semicolons are read from the left in pairs. In "a;;b;c;;d" the pair gives one semicolon and the
// single one starts the comment, which leaves "a;b"; in "x;;;" the third one starts it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanDefinitionLine,
    ::testing::Values(LineCase{"DoubledSemicolonIsOneLiteral", "引用符→>;;", "引用符→>;"},
                      LineCase{"CommentAndBlankBeforeItGo", "引用符→> ; note", "引用符→>"},
                      LineCase{"LeadingCommentEmptiesLine", "; the whole line", ""},
                      LineCase{"PairThenComment", "a;;b;c;;d", "a;b"},
                      LineCase{"ThreeSemicolonsKeepOne", "x;;;", "x;"},
                      LineCase{"TrailingSpaceTabAndFullWidthBlank", "ｴﾃﾞｨﾀ名→vi \t　 　", "ｴﾃﾞｨﾀ名→vi"},
                      LineCase{"FullWidthBlankAloneDisappears", "　", ""},
                      // The test looks at the last two bytes only: the trail
                      // byte of "＝" (0x81) and "@" (0x40) count as a blank.
                      LineCase{"FullWidthTestIgnoresCharacterBoundaries", "x＝@", "x\x81"},
                      LineCase{"LeadingBlanksStay", "  ﾓｱｽｲｯﾁ→20  ", "  ﾓｱｽｲｯﾁ→20"},
                      LineCase{"BlankBeforeCommentAfterArrow", "LOG名→ABC*.LOG\t; logs", "LOG名→ABC*.LOG"},
                      LineCase{"PlainLineUnchanged", "#NET(abc)", "#NET(abc)"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A line without an arrow and one with nothing after it both give "", so a caller can't tell them
// apart. Blanks after the arrow are kept, as in " 2 5"; dealing with them is left to the user of
// the value.
TEST(ValueAfterArrow, IsTheTextAfterTheFirstArrow) {
    EXPECT_EQ(valueAfterArrow("ﾓｱｽｲｯﾁ→20"), "20");
    EXPECT_EQ(valueAfterArrow("ﾓｱｽｲｯﾁ→ 2 5"), " 2 5");
    EXPECT_EQ(valueAfterArrow("前起動ｿﾌﾄ1→a→b"), "a→b");
    EXPECT_EQ(valueAfterArrow("ｴﾃﾞｨﾀ名 ignored text →vi"), "vi");
    EXPECT_EQ(valueAfterArrow("ｴﾃﾞｨﾀ名→"), "");
    EXPECT_EQ(valueAfterArrow("ｴﾃﾞｨﾀ名 vi"), "");
    EXPECT_EQ(valueAfterArrow(""), "");
}

// The last byte decides, and both kinds of slash count; a dot in the path does not matter. The
// blank after "log/" makes the line fail, so trailing blanks have to be removed before this check.
TEST(IsDirectoryLine, NeedsAFinalSeparator) {
    EXPECT_TRUE(isDirectoryLine("LOGﾃﾞｨﾚｸﾄﾘ→C:\\LOG\\"));
    EXPECT_TRUE(isDirectoryLine("LOGﾃﾞｨﾚｸﾄﾘ→/var/log/qlm/"));
    EXPECT_FALSE(isDirectoryLine("LOGﾃﾞｨﾚｸﾄﾘ→C:\\LOG"));
    EXPECT_TRUE(isDirectoryLine("LOGﾃﾞｨﾚｸﾄﾘ→C:\\LOG.1\\"));
    EXPECT_TRUE(isDirectoryLine("LOGﾃﾞｨﾚｸﾄﾘ→~/.local/share/qlm/log/"));
    EXPECT_FALSE(isDirectoryLine("LOGﾃﾞｨﾚｸﾄﾘ→log/ "));
    EXPECT_FALSE(isDirectoryLine(""));
}

}  // namespace
