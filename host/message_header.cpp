// The headings and header lines of the host's messages and mails, and the
// values the reader and the presence check take from them.
#include "host/message_header.h"

#include "console/line_input.h"
#include "host/capture_text.h"

namespace {

constexpr std::string_view kColourBoardMark = "\x1b[m(\x1b[32m#";
constexpr std::string_view kPlainBoardMark = "(#";

// The bytes after the first occurrence of mark, at most count of them.
std::string bytesAfter(const std::string& line, std::string_view mark, size_t count) {
    size_t at = line.find(mark);
    if (at == std::string::npos) {
        return "";
    }
    return line.substr(at + mark.size(), count);
}

bool isColourLine(const std::string& line) {
    return contains(line, kColourBoardMark);
}

}  // namespace

bool isBoardHeading(const std::string& line) {
    return startsWithAnyOf(line, kBoardHeadingStarts);
}

bool isMailHeading(const std::string& line) {
    return startsWithAnyOf(line, kMailHeadingStarts);
}

bool hasBoardMark(const std::string& line) {
    return isColourLine(line) || contains(line, kPlainBoardMark);
}

std::string boardFieldOf(const std::string& line) {
    // A colour line is one with the colour mark: the one search finds both.
    if (const size_t at = line.find(kColourBoardMark); at != std::string::npos) {
        return line.substr(at + kColourBoardMark.size(), 3);
    }
    return bytesAfter(line, kPlainBoardMark, 3);
}

std::string numberFieldOf(const std::string& line) {
    return isColourLine(line) ? bytesAfter(line, "[33mNo.", 4) : bytesAfter(line, "No.", 4);
}

int boardNumberOf(const std::string& line) {
    return static_cast<int16_t>(textToNumber(boardFieldOf(line)));
}

int messageNumberOf(const std::string& line) {
    return static_cast<int16_t>(textToNumber(numberFieldOf(line)));
}

std::string authorIdOf(const std::string& line) {
    size_t at = line.find(" : ");
    std::string rest = at == std::string::npos ? line : line.substr(at + 3);
    size_t space = rest.find(' ');
    return space == std::string::npos ? "" : rest.substr(0, space);
}

std::string titleOf(const std::string& line) {
    size_t at = line.find(" : ");
    return at == std::string::npos ? "" : line.substr(at + 3);
}
