// The request file as the review sees it: its bytes, cut into six-line
// records, with the parts that are not such a record marked.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The five tags of a record, in their order; the sixth line is empty.
inline constexpr const char* kRecordTags[5] = {"TITLE:", "BOARD:", "RES  :", "TYPE :", "FILE :"};
inline constexpr size_t kRecordLines = 6;

// One record, or one broken part where a record was expected.
struct RequestRecord {
    size_t offset = 0;     // where its bytes begin in the file
    size_t length = 0;     // its bytes, line ends included
    size_t firstLine = 0;  // line number in the file, from 1
    std::vector<std::string> lines;
    // Index of the first line out of shape (lines.size() when the record
    // ends early); kRecordLines for a whole record.
    size_t brokenAt = kRecordLines;

    bool broken() const { return brokenAt != kRecordLines; }
    // The value after the tag of field 0..4, empty when the line is missing
    // or does not carry that tag.
    std::string field(size_t index) const;
    std::string kind() const { return field(3); }
    // The body file the record names: "FILE :" for the composed kinds, the
    // detail text in "RES  :" for UP, none for DOWN.
    std::string bodyFile() const;
};

struct RequestFileText {
    bool present = false;
    std::string bytes;
    std::vector<RequestRecord> records;
    // Bytes from a 0x1A end mark on, which belong to no record.
    size_t textEnd = 0;

    bool anyBroken() const;
    // The file's bytes without one record: every other byte as it was.
    std::string withoutRecord(size_t index) const;
};

// Reads and cuts the request file; a missing file gives present = false.
// Returns the DOS error code of a file that exists but cannot be read.
uint16_t readRequestFile(const std::string& path, RequestFileText& file);
// The records of a request file, broken parts counted; 0 when unreadable.
size_t countRequestRecords(const std::string& path);
// "N 件の依頼があります" in the colour of the request-file question.
std::string requestCountLine(size_t count);
// Every line of the file, those after an end mark and those of broken parts
// included: whatever a line anywhere in the file names is never taken for a
// file of no record.
std::vector<std::string> everyRequestFileLine(const RequestFileText& file);
// Body files <work base>_<n>.TXT in the text directory that no line of the
// request file names (compared by file name, letters in any case).
std::vector<std::string> reviewUnrecordedBodies(const RequestFileText& file);
