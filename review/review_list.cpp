// The review's list of entries, one line each, and one entry shown in full
// with its body through the pager.
#include <algorithm>
#include <vector>

#include "console/conversions.h"
#include "console/pager.h"
#include "console/text_file.h"
#include "host/request_file.h"
#include "platform/platform.h"
#include "review/review_state.h"

namespace {

// Columns of a list line; a line stops one short of the console's 80 so
// that it never wraps.
constexpr size_t kListWidth = 79;

// The text without control bytes (escape sequences of a hand-edited file
// would upset the list), cut to the width without splitting a double-byte
// character. In Shift-JIS a byte is a column.
std::string fitted(const std::string& text, size_t width) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            continue;
        }
        size_t size = isShiftJisLead(c) && i + 1 < text.size() ? 2 : 1;
        if (shown.size() + size > width) {
            break;
        }
        shown.append(text, i, size);
        i += size - 1;
    }
    return shown;
}

// The entry number, right-aligned in four columns after two blanks.
std::string numberColumn(size_t n) {
    std::string number = numberToText(static_cast<long>(n));
    return "  " + std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number + " ";
}

// The board, destination or file a record goes to.
std::string destinationOf(const RequestRecord& record) {
    const std::string type = record.kind();
    std::string board = record.field(1).empty() ? "" : "#" + record.field(1);
    if (type == "MAIL") {
        return record.field(2);
    }
    if (type == "RES") {
        return board + " No." + record.field(2);
    }
    if (type == "UP" || type == "DOWN") {
        return board + " " + bareFileName(record.field(4));
    }
    return board;
}

// "[n行] first line" of a body file, or what is wrong with it.
std::string bodySummary(const std::string& path) {
    std::vector<std::string> lines;
    if (!readAllLines(path, lines)) {
        return fileSize(path) < 0 ? "[本文ファイルなし]" : "[本文ファイルを読めません]";
    }
    std::string summary = "[" + numberToText(static_cast<long>(lines.size())) + "行]";
    return lines.empty() ? summary : summary + " " + lines.front();
}

// One list line: the number, a coloured mark, and the plain rest cut to
// what is left of the width.
void printEntryLine(size_t n, const std::string& mark, size_t markWidth, const std::string& rest) {
    const std::string number = numberColumn(n);
    const size_t used = number.size() + markWidth + 1;
    printLine(number + mark + " " + fitted(rest, used < kListWidth ? kListWidth - used : 0));
}

// The list line of a record, or of a broken part with what can be read.
void printRecordLine(size_t n, const RequestRecord& record) {
    if (record.broken()) {
        std::string rest = numberToText(static_cast<long>(record.firstLine)) + "行目から";
        if (!record.kind().empty()) {
            rest += " " + record.kind();
        }
        printEntryLine(n, "\x1b[31m壊れた依頼\x1b[m", 10, rest + " " + record.lines.front());
        return;
    }
    std::string kind = record.kind();
    kind.resize(std::max<size_t>(kind.size(), 6), ' ');
    std::string rest = destinationOf(record);
    if (!record.field(0).empty()) {
        rest += (rest.empty() ? "" : " ") + record.field(0);
    }
    if (const std::string body = record.bodyFile(); !body.empty()) {
        rest += (rest.empty() ? "" : " ") + bodySummary(body);
    }
    printEntryLine(n, "\x1b[33m" + kind + "\x1b[m", kind.size(), rest);
}

// Marks the line of a broken part that is out of shape, or its early end.
void printBrokenMark(const RequestRecord& record) {
    const std::string expected =
        record.brokenAt < 5 ? std::string("\"") + kRecordTags[record.brokenAt] + "\"" : std::string("空");
    if (record.brokenAt < record.lines.size()) {
        printLine("  \x1b[31m↑ この行が違います（" + expected + "の行のはずです）。\x1b[m");
    } else {
        printLine("  \x1b[31m↑ ここで依頼が終わっています（" + expected + "の行がありません）。\x1b[m");
    }
}

// The lines of a record as the file holds them, a broken part marked.
void showRecord(const RequestRecord& record) {
    for (size_t i = 0; i < record.lines.size(); ++i) {
        printLine(fitted(record.lines[i], record.lines[i].size()));
        if (record.broken() && i == record.brokenAt) {
            printBrokenMark(record);
        }
    }
    if (record.broken() && record.brokenAt >= record.lines.size()) {
        printBrokenMark(record);
    }
}

}  // namespace

void printRefusedRewrite() {
    printLine("  \x1b[31m" + requestFilePath() + " に壊れた依頼があるため、書き換えません。\x1b[m");
    printLine("");
}

bool reportUnreadableBody(const std::string& path) {
    if (fileCanBeRead(path)) {
        return false;
    }
    if (fileSize(path) < 0) {
        printLine("  \x1b[31m本文ファイル(" + path + ")がありません。\x1b[m");
    } else {
        printLine("  \x1b[31m本文ファイル(" + path + ")を読めません。\x1b[m");
    }
    printLine("");
    return true;
}

void printReviewList() {
    const RequestFileText& file = review.requestFile;
    printLine(requestCountLine(file.records.size()));
    if (file.anyBroken()) {
        printLine("  \x1b[31m" + requestFilePath() + " に壊れた依頼があります。書き換えはできません。\x1b[m");
    }
    printLine("");
    size_t n = 0;
    for (const RequestRecord& record : file.records) {
        printRecordLine(++n, record);
    }
    for (const std::string& path : review.unrecorded) {
        printEntryLine(++n, "\x1b[31m未登録\x1b[m", 6, bareFileName(path) + " " + bodySummary(path));
    }
    if (n != 0) {
        printLine("");
    }
}

void showEntry(size_t n) {
    std::string body;
    if (isRecordEntry(n)) {
        const RequestRecord& record = recordEntry(n);
        showRecord(record);
        body = record.broken() ? "" : record.bodyFile();
        // A whole record ends with its own empty line.
        if (record.broken()) {
            printLine("");
        }
    } else {
        body = unrecordedEntry(n);
        printLine("\x1b[31m未登録\x1b[m " + body);
        printLine("");
    }
    if (body.empty() || reportUnreadableBody(body)) {
        return;
    }
    printTextFile(body);
    printLine("");
}
