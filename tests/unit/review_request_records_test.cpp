// Cutting the request file into records for the review: whole records,
// the parts out of shape and where they end, and the bytes kept when one
// record is taken out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "review/request_records.h"
#include "tests/support/scratch_directory.h"

namespace {

// Writes request files byte by byte, has readRequestFile cut them into records, and checks where
// each record starts, where it stops fitting the shape, and which bytes and body names it yields.
// The two samples here are whole records of six CR LF lines: TITLE, BOARD, RES, TYPE and FILE in
// that order, then an empty line. The cases join, cut or reorder them.
const std::string kMail = "TITLE:t\r\nBOARD:\r\nRES  :AB000001\r\nTYPE :MAIL\r\nFILE :AB_0.TXT\r\n\r\n";
const std::string kEnter = "TITLE:u\r\nBOARD:5\r\nRES  :\r\nTYPE :ENTER\r\nFILE :AB_1.TXT\r\n\r\n";

struct CutCase {
    const char* name;
    std::string bytes;
    // Per record: its first line and where it is broken (6 = whole).
    std::vector<std::pair<size_t, size_t>> records;
};

class RequestRecordCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(RequestRecordCut, FindsTheRecordsAndTheBrokenParts) {
    ScratchDirectory dir("review");
    RequestFileText file;
    ASSERT_EQ(readRequestFile(dir.write("AB.SIM", GetParam().bytes), file), 0);
    // Stops the test on a different count, since the loop indexes both lists by the same i.
    ASSERT_EQ(file.records.size(), GetParam().records.size());
    for (size_t i = 0; i < file.records.size(); ++i) {
        EXPECT_EQ(file.records[i].firstLine, GetParam().records[i].first) << i;
        EXPECT_EQ(file.records[i].brokenAt, GetParam().records[i].second) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestRecordCut,
    ::testing::Values(CutCase{"TwoWholeRecords", kMail + kEnter, {{1, 6}, {7, 6}}},
                      CutCase{
                          "UnixLineEnds", "TITLE:\nBOARD:\nRES  :\nTYPE :PROF\nFILE :AB_2.TXT\n\n", {{1, 6}}},
                      CutCase{"TagsOutOfOrder",
                              "BOARD:\r\nTITLE:\r\n" + kMail.substr(kMail.find("RES")) + kEnter,
                              {{1, 0}, {2, 1}, {7, 6}}},
                      CutCase{"MissingEmptyLineBeforeTheNextRecord",
                              kMail.substr(0, kMail.size() - 2) + kEnter,
                              {{1, 5}, {6, 6}}},
                      CutCase{"CutShortAtTheEnd", kMail + "TITLE:x\r\nBOARD:", {{1, 6}, {7, 2}}},
                      CutCase{"StrayEmptyLine", kMail + "\r\n" + kEnter, {{1, 6}, {7, 0}, {8, 6}}},
                      CutCase{"EndMarkEndsTheText", kMail + "\x1a" + "TITLE:after", {{1, 6}}},
                      CutCase{"Empty", "", {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RequestRecordCut, LongLinesAndEveryOtherByteSurviveTakingARecordOut) {
    ScratchDirectory dir("review");
    const std::string longTitle = "TITLE:" + std::string(300, 'x') + "\r\n";
    const std::string kept = longTitle + kMail.substr(kMail.find("BOARD"));
    RequestFileText file;
    ASSERT_EQ(readRequestFile(dir.write("AB.SIM", kEnter + kept + "\x1a"), file), 0);
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.records[1].field(0), std::string(300, 'x'));
    // The end mark stops the search for records but still belongs to the file, so it has to come
    // back behind the kept record.
    EXPECT_EQ(file.withoutRecord(0), kept + "\x1a");
}

TEST(RequestRecordCut, AMissingFileIsNoneAndHoldsNoRecord) {
    ScratchDirectory dir("review");
    RequestFileText file;
    // A missing file is no error: the code is 0, and only present tells it from an empty file.
    EXPECT_EQ(readRequestFile(dir.path + "/AB.SIM", file), 0);
    EXPECT_FALSE(file.present);
    EXPECT_EQ(countRequestRecords(dir.path + "/AB.SIM"), 0u);
}

TEST(RequestRecordBody, EachKindNamesItsBodyInItsOwnField) {
    ScratchDirectory dir("review");
    const std::string up = "TITLE:c\r\nBOARD:3\r\nRES  :AB_4.TXT\r\nTYPE :UP\r\nFILE :up/X.LZH\r\n\r\n";
    const std::string down = "TITLE:\r\nBOARD:3\r\nRES  :\r\nTYPE :DOWN\r\nFILE :X.LZH\r\n\r\n";
    RequestFileText file;
    ASSERT_EQ(readRequestFile(dir.write("AB.SIM", kMail + up + down), file), 0);
    ASSERT_EQ(file.records.size(), 3u);
    // MAIL takes its body name from FILE. UP takes it from RES, because its FILE names the file to
    // send, and DOWN gives an empty name although its FILE is filled.
    EXPECT_EQ(file.records[0].bodyFile(), "AB_0.TXT");
    EXPECT_EQ(file.records[1].bodyFile(), "AB_4.TXT");
    EXPECT_EQ(file.records[2].bodyFile(), "");
}

}  // namespace
