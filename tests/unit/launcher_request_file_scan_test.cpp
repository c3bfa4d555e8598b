// A kept request file: the last-word flag and the body counter learned from
// its records, so that no body number of the file is handed out again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/run_config.h"
#include "launcher/work_files.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_directory.h"

namespace {

struct ScanCase {
    const char* name;
    std::string idPrefix;
    std::vector<std::string> lines;
    int64_t bodyCounter;
    bool lastWordFlag;
};

// Keeps a request file of the case's lines (the end of input answers the
// question with its default) and looks at what was learned.
class KeptRequestFile : public ::testing::TestWithParam<ScanCase> {
  protected:
    void SetUp() override {
        saved = run;
        savedInput = dup(0);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        close(nothing);
    }
    void TearDown() override {
        dup2(savedInput, 0);
        close(savedInput);
        run = saved;
    }
    RunConfig saved;
    ScratchDirectory scratch{"request"};
    std::string directory = scratch.path;
    int savedInput = -1;
};

TEST_P(KeptRequestFile, RaisesTheBodyCounterAboveEveryNamedBody) {
    const ScanCase& c = GetParam();
    run.textDirectory = directory + "/";
    run.idPrefix = c.idPrefix;
    run.bodyCounter = 0;
    run.lastWordFlag = true;
    std::string path = run.textDirectory + c.idPrefix + ".SIM";
    std::ofstream(path, std::ios::binary) << crlfLines(c.lines);
    checkRequestFile();
    EXPECT_EQ(run.bodyCounter, c.bodyCounter);
    EXPECT_EQ(run.lastWordFlag, c.lastWordFlag);
    EXPECT_TRUE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptRequestFile,
    ::testing::Values(
        ScanCase{"FileAndResLinesNameBodies",
                 "AB",
                 {"TITLE:up", "BOARD:", "RES  :/t/AB_7.TXT", "TYPE :UP", "FILE :/t/AB_3.TXT", ""},
                 8,
                 true},
        ScanCase{"FileWithoutThePrefixCountsNot", "AB", {"TYPE :UP", "FILE :/up/README.DOC", ""}, 0, true},
        ScanCase{"LastRecordClearsTheLastWordFlag",
                 "AB",
                 {"TITLE:", "BOARD:", "RES  :", "TYPE :LAST", "FILE :/t/AB_0.TXT", ""},
                 1,
                 false},
        ScanCase{"CounterIsNeverLowered", "AB", {"FILE :/t/AB_9.TXT", "FILE :/t/AB_2.TXT"}, 10, true},
        ScanCase{"PrefixInsideTheTagCountsNot", "ES", {"RES  :1234", "TYPE :RES"}, 0, true},
        ScanCase{"PrefixAlsoInsideTheTagStillCounts", "ES", {"RES  :/t/ES_4.TXT"}, 5, true},
        ScanCase{"LastUnderscoreOfTheLine", "AB", {"FILE :/my_dir/AB_12.TXT"}, 13, true},
        ScanCase{"NoExtension", "AB", {"FILE :/t/AB_6"}, 7, true},
        ScanCase{"NotANumberCountsAsZero", "AB", {"FILE :/t/AB_x.TXT"}, 1, true},
        // The counter never wraps: past the last number none is left.
        ScanCase{"NumberAbove16Bits", "AB", {"FILE :/t/AB_99999.TXT"}, 100000, true},
        ScanCase{"LastNumberLeavesNone", "AB", {"FILE :/t/AB_2147483647.TXT"}, kLastBodyNumber + 1, true},
        ScanCase{"HugeNumberLeavesNone",
                 "AB",
                 {"FILE :/t/AB_99999999999999999999.TXT"},
                 kLastBodyNumber + 1,
                 true},
        ScanCase{"TagsOnlyAtLineStart", "AB", {" FILE :/t/AB_5.TXT", "TITLE:FILE :/t/AB_5.TXT"}, 0, true},
        // Without an ID prefix every FILE and RES line is taken.
        ScanCase{"EmptyPrefixTakesEveryBodyLine",
                 "",
                 {"RES  :/t/_4.TXT", "TYPE :RES", "FILE :/t/_11.TXT", "", "FILE :/t/_2.TXT"},
                 12,
                 true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
