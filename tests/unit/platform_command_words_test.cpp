// Words of the command processor: a value quoted only where the processor
// would read more than its bytes, a path always quoted and spelled as the
// system spells paths. /bin/sh and the Windows command processor quote
// differently; each case gives both.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/support/system.h"

namespace {

struct WordCase {
    const char* name;
    std::string value;
    std::string posix;
    std::string windows;
};

class CommandProcessorWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(CommandProcessorWord, QuotesOnlyWhatTheProcessorWouldRead) {
    const WordCase& c = GetParam();
    EXPECT_EQ(commandProcessorWord(c.value), onThisSystem(c.posix, c.windows));
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandProcessorWord,
                         ::testing::Values(WordCase{"Plain", "txt/AB.SIM", "txt/AB.SIM", "txt/AB.SIM"},
                                           WordCase{"Empty", "", "", ""},
                                           WordCase{"Blank", "my txt", "'my txt'", "\"my txt\""},
                                           WordCase{"Ampersand", "a&b", "'a&b'", "\"a&b\""},
                                           WordCase{"Percent", "%PATH%", "%PATH%", "\"%PATH%\""},
                                           WordCase{"Dollar", "$HOME", "'$HOME'", "$HOME"},
                                           WordCase{"Backslash", "C:\\TXT", "'C:\\TXT'", "C:\\TXT"},
                                           WordCase{"SingleQuote", "it's", "'it'\\''s'", "it's"},
                                           // A double quote, which no Windows name holds, is left out there.
                                           WordCase{"DoubleQuote", "a\"b", "'a\"b'", "\"ab\""},
                                           WordCase{"ShiftJis", "テキスト", "テキスト", "テキスト"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct FirstWordCase {
    const char* name;
    std::string command;
    std::string posix;
    std::string windows;
};

class FirstCommandWord : public ::testing::TestWithParam<FirstWordCase> {};

TEST_P(FirstCommandWord, IsTheProgramTheProcessorWouldStart) {
    const FirstWordCase& c = GetParam();
    EXPECT_EQ(firstCommandWord(c.command), onThisSystem(c.posix, c.windows));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstCommandWord,
    ::testing::Values(FirstWordCase{"Plain", "tools/cnv.exe -x", "tools/cnv.exe", "tools/cnv.exe"},
                      FirstWordCase{"Alone", "cnv", "cnv", "cnv"}, FirstWordCase{"Empty", "", "", ""},
                      FirstWordCase{"Tab", "cnv\t-x", "cnv", "cnv"},
                      FirstWordCase{"SingleQuotes", "'my tools'/cnv -s", "my tools/cnv", "'my"},
                      FirstWordCase{"DoubleQuotes", "\"my tools\"/cnv -s", "my tools/cnv", "my tools/cnv"},
                      // A quoted directory ending in "\": /bin/sh reads the "\" as an escape of
                      // the closing quote, the Windows command processor as a separator.
                      FirstWordCase{"BackslashBeforeTheQuote", "\"C:\\my tools\\\"\\cnv -s",
                                    "C:\\my tools\"\\cnv -s", "C:\\my tools\\\\cnv"},
                      FirstWordCase{"QuoteInSingleQuotes", "'it'\\''s'/cnv", "it's/cnv", "'it'\\''s'/cnv"},
                      FirstWordCase{"EscapedBlank", "my\\ tools/cnv -s", "my tools/cnv", "my\\"},
                      // What the macros make of a directory with a blank, read back.
                      FirstWordCase{"QuotedMacroValue", commandProcessorWord("my tools/") + "cnv -s",
                                    "my tools/cnv", "my tools/cnv"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CommandProcessorPath, IsOneQuotedWordInTheSystemsSpelling) {
    EXPECT_EQ(commandProcessorPath("txt\\AB_0.TXT"), onThisSystem("'txt/AB_0.TXT'", "\"txt\\AB_0.TXT\""));
    EXPECT_EQ(commandProcessorPath("my txt/it's.TXT"),
              onThisSystem("'my txt/it'\\''s.TXT'", "\"my txt\\it's.TXT\""));
}

}  // namespace
