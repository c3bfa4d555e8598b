// Reading the request file for the review: the bytes as they are, cut into
// the six-line records a converter reads, and the body files beside them
// that no record names.
#include "review/request_records.h"

#include <algorithm>

#include "console/conversions.h"
#include "console/file_list.h"
#include "console/line_input.h"
#include "host/request_file.h"
#include "platform/platform.h"

namespace {

struct LineSpan {
    size_t start = 0;
    size_t next = 0;  // start of the following line, the line end passed
    std::string text;
};

// The lines of the text before the end mark: a line ends at CR (an LF
// after it belongs to the line end) or at a lone LF, as the text-file layer
// reads them; lines are not cut, so a rewrite keeps every byte.
std::vector<LineSpan> splitLines(const std::string& bytes, size_t end) {
    std::vector<LineSpan> lines;
    size_t at = 0;
    while (at < end) {
        size_t stop = bytes.find_first_of("\r\n", at);
        if (stop == std::string::npos || stop > end) {
            stop = end;
        }
        LineSpan line{at, stop, bytes.substr(at, stop - at)};
        if (stop < end) {
            line.next = stop + (bytes[stop] == '\r' && stop + 1 < end && bytes[stop + 1] == '\n' ? 2 : 1);
        }
        at = line.next;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Whether line k of a record has its shape: a tag, or the empty last line.
bool lineFits(size_t k, const std::string& text) {
    return k < 5 ? text.starts_with(kRecordTags[k]) : text.empty();
}

// Where a broken part ends: after the next empty line, or before the next
// "TITLE:" line, so that the records after it are read as records.
size_t brokenPartEnd(const std::vector<LineSpan>& lines, size_t first) {
    size_t next = first + 1;
    if (lines[first].text.empty()) {
        return next;
    }
    while (next < lines.size() && !lines[next].text.starts_with(kRecordTags[0])) {
        if (lines[next++].text.empty()) {
            break;
        }
    }
    return next;
}

// The record or broken part made of lines [first, end).
RequestRecord recordOf(const std::vector<LineSpan>& lines, size_t first, size_t end, size_t brokenAt) {
    RequestRecord record;
    record.offset = lines[first].start;
    record.length = lines[end - 1].next - record.offset;
    record.firstLine = first + 1;
    record.brokenAt = brokenAt;
    for (size_t i = first; i < end; ++i) {
        record.lines.push_back(lines[i].text);
    }
    return record;
}

// Six lines of the right shape make a record; anything else is a broken
// part, and reading goes on after it.
std::vector<RequestRecord> cutRecords(const std::vector<LineSpan>& lines) {
    std::vector<RequestRecord> records;
    size_t first = 0;
    while (first < lines.size()) {
        size_t k = 0;
        while (k < kRecordLines && first + k < lines.size() && lineFits(k, lines[first + k].text)) {
            ++k;
        }
        if (k == kRecordLines) {
            records.push_back(recordOf(lines, first, first + k, kRecordLines));
            first += k;
            continue;
        }
        size_t end = brokenPartEnd(lines, first);
        records.push_back(recordOf(lines, first, end, std::min(k, end - first)));
        first = end;
    }
    return records;
}

}  // namespace

std::string RequestRecord::field(size_t index) const {
    if (index >= 5 || index >= lines.size() || !lines[index].starts_with(kRecordTags[index])) {
        return "";
    }
    return lines[index].substr(6);
}

std::string RequestRecord::bodyFile() const {
    const std::string type = kind();
    if (type == "DOWN") {
        return "";
    }
    return type == "UP" ? field(2) : field(4);
}

bool RequestFileText::anyBroken() const {
    return std::any_of(records.begin(), records.end(), [](const RequestRecord& r) { return r.broken(); });
}

std::string RequestFileText::withoutRecord(size_t index) const {
    const RequestRecord& record = records.at(index);
    return bytes.substr(0, record.offset) + bytes.substr(record.offset + record.length);
}

uint16_t readRequestFile(const std::string& path, RequestFileText& file) {
    file = RequestFileText{};
    int handle = -1;
    uint16_t result = openFileHandle(path, OpenMode::read, handle);
    if (result == 2 || result == 3) {
        return 0;
    }
    if (result != 0) {
        return result;
    }
    std::string block(65536, '\0');
    for (;;) {
        size_t count = 0;
        result = readFileHandle(handle, block.data(), block.size(), count);
        if (result != 0 || count == 0) {
            break;
        }
        file.bytes.append(block.data(), count);
    }
    closeFileHandle(handle);
    if (result != 0) {
        return result;
    }
    file.present = true;
    file.textEnd = std::min(file.bytes.find('\x1a'), file.bytes.size());
    file.records = cutRecords(splitLines(file.bytes, file.textEnd));
    return 0;
}

size_t countRequestRecords(const std::string& path) {
    RequestFileText file;
    return readRequestFile(path, file) == 0 ? file.records.size() : 0;
}

std::string requestCountLine(size_t count) {
    return "  \x1b[36m" + numberToText(static_cast<long>(count)) + " 件の依頼があります\x1b[m";
}

std::vector<std::string> everyRequestFileLine(const RequestFileText& file) {
    std::string text = file.bytes;
    std::erase(text, '\x1a');
    const std::vector<LineSpan> spans = splitLines(text, text.size());
    std::vector<std::string> lines(spans.size());
    std::transform(spans.begin(), spans.end(), lines.begin(), [](const LineSpan& line) { return line.text; });
    return lines;
}

std::vector<std::string> reviewUnrecordedBodies(const RequestFileText& file) {
    return bodyFilesNotNamedIn(everyRequestFileLine(file));
}
