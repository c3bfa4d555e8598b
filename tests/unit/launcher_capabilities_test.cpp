// The capability file of the converter: which request kinds each line
// allows, and which file is read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/run_config.h"
#include "launcher/converter.h"
#include "tests/support/scratch_directory.h"

namespace {

// The flags in a fixed order, as letters, for compact expectations.
std::string flagLetters(const ConverterFlags& f) {
    // Each flag owns one position, so a wrong result shows at once which kind is off: mail and res
    // alone give "M-R-----".
    std::string s;
    s += f.mail ? 'M' : '-';
    s += f.enter ? 'E' : '-';
    s += f.res ? 'R' : '-';
    s += f.gather ? 'G' : '-';
    s += f.last ? 'L' : '-';
    s += f.up ? 'U' : '-';
    s += f.down ? 'D' : '-';
    s += f.prof ? 'P' : '-';
    return s;
}

// The reader writes into the global run, so the fixture copies it before each test and puts it
// back afterwards; no flag set here reaches another test.
class CapabilityFile : public ::testing::Test {
  protected:
    void SetUp() override { saved = run; }
    void TearDown() override { run = saved; }
    void write(const std::string& name, const std::string& content) const { scratch.write(name, content); }
    // Reads the capabilities of the converter command and gives the flags.
    std::string flagsFor(const std::string& command) {
        // Starts from default flags, so nothing left by an earlier read can show up in the
        // letters.
        run.converter = ConverterFlags{};
        readCapabilities(command);
        return flagLetters(run.converter);
    }
    ScratchDirectory scratch{"capabilities"};
    // Must stay below scratch: members are initialized in the order of their declaration, and this
    // one copies the path of scratch.
    std::string directory = scratch.path;
    RunConfig saved;
};

// The name becomes the suffix of the test's name, so it must be unique in the table and made of
// letters and digits.
struct CapabilityCase {
    const char* name;
    std::string content;
    std::string flags;
};

class CapabilityLines : public CapabilityFile, public ::testing::WithParamInterface<CapabilityCase> {};

TEST_P(CapabilityLines, AllowTheKindsTheyName) {
    write("cnv.DAT", GetParam().content);
    // The command carries arguments: the file's name comes from the word before the first blank,
    // so "-s AB" plays no part in finding cnv.DAT.
    EXPECT_EQ(flagsFor(directory + "/cnv -s AB"), GetParam().flags);
}

// The expected letters follow the positions of flagLetters: UPDOWN sets the sixth and the seventh
// and gives "-----UD-". GROUP and ADDRESS are further words for up and res.
INSTANTIATE_TEST_SUITE_P(
    Cases, CapabilityLines,
    ::testing::Values(CapabilityCase{"EveryKeyword", "MAIL ENTER RES\r\nGATHER LAST\r\nup down prof\r\n",
                                     "MERGLUDP"},
                      CapabilityCase{"CommentCutsTheRest", "MAIL ; ENTER\r\n", "M-------"},
                      CapabilityCase{"SmallLetters", "mail\r\n", "M-------"},
                      CapabilityCase{"GroupAllowsUp", "GROUP\r\n", "-----U--"},
                      CapabilityCase{"AddressAllowsRes", "ADDRESS\r\n", "--R-----"},
                      CapabilityCase{"UpdownAllowsBoth", "UPDOWN\r\n", "-----UD-"},
                      CapabilityCase{"CommentLinesOnly", "; converter for net ABC\r\n;MAIL\r\n", "--------"},
                      CapabilityCase{"EmptyFileClearsAll", "", "--------"},
                      CapabilityCase{"UnixLineEnds", "PROF\nLAST\n", "----L--P"},
                      CapabilityCase{"NoLineEndAtAll", "GATHER", "---G----"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CapabilityFile, ExtensionOfTheConverterIsReplacedByDat) {
    write("cnv.DAT", "MAIL\r\n");
    EXPECT_EQ(flagsFor(directory + "/cnv.sh -s"), "M-------");
}

// A cut at the first dot of "tools.d/cnv.x" would lead to tools.DAT; the extension belongs to the
// last part of the path.
TEST_F(CapabilityFile, DotInADirectoryNameStays) {
    std::filesystem::create_directory(directory + "/tools.d");
    write("tools.d/cnv.DAT", "DOWN\r\n");
    EXPECT_EQ(flagsFor(directory + "/tools.d/cnv.x"), "------D-");
}

TEST_F(CapabilityFile, RandomBytesAreReadWithoutHarm) {
    std::string bytes;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. The unsigned
    // product wraps, which is well defined, and the top byte is used because the low bits of such
    // a generator repeat soon.
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245 + 12345;
        bytes += static_cast<char>(seed >> 24);
    }
    write("cnv.DAT", bytes);
    std::string flags = flagsFor(directory + "/cnv");
    EXPECT_EQ(flags.size(), 8u);
}

}  // namespace
