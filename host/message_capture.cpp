// The message scan: walks the capture from the start position, keeps each
// message or mail in the scan's message store and hands it to the reader;
// during BN it also shows the host's own unread-search progress lines.
#include <array>
#include <string>

#include "console/conversions.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/capture_text.h"
#include "host/connection.h"
#include "host/host_prompt.h"
#include "host/message_header.h"
#include "host/message_store.h"
#include "host/reader.h"

ScanState scan;
MessageInHand message;

namespace {

// The starts of the lines a scan looks at between messages: the message
// headings, and the news headings that begin an unread search.
constexpr LineStarts kScanStarts = [] {
    LineStarts starts;
    for (const auto& texts : {kBoardHeadingStarts, kMailHeadingStarts, kNewsHeadingStarts}) {
        for (std::string_view text : texts) {
            starts.mark(text);
        }
    }
    return starts;
}();
// A pair that no capture line holds, two LFs being line ends: a pass over
// lines that watches for nothing.
constexpr BytePair kNothingWatched{'\n', '\n'};

bool isMessageHeading(const std::string& line) {
    return isBoardHeading(line) || isMailHeading(line);
}

// Shows the host's unread-search line in hand when it belongs to the search:
// the board being searched, its result and the end of the search.
void showNewsLine() {
    std::string& line = connection.currentLine;
    if (isNewsHeading(line)) {
        scan.inNews = true;
    }
    if (!scan.inNews) {
        return;
    }
    if (contains(line, "検索が終了しました。")) {
        scan.inNews = false;
    }
    if (contains(line, "検索中 ...")) {
        printLine(line);
        readCaptureLine(line);
        readCaptureLine(line);
        printLine("");
        printLine(line);
        printLine("");
    }
    if (contains(line, "新しい ﾒｯｾｰｼﾞはありません")) {
        printLine(line);
    }
    if (contains(line, "メッセージは以上です。") || contains(line, "検索が終了しました。")) {
        printLine("");
        printLine(line);
        printLine("");
    }
}

// The header lines read so far; the strings are kept from message to
// message, as every message of a scan passes here.
struct HeaderLines {
    std::array<std::string, 6> lines;
    size_t count = 0;
    void add(const std::string& line) { lines[count++].assign(line); }
};

// Reads the six header lines into header (the heading is already the current
// line); false when they are not a message header, which then holds the
// lines read up to the one that failed. The board number is taken from line
// 2 of a board message.
bool readHeader(bool mail, HeaderLines& header, int& board) {
    const std::string& line = connection.currentLine;
    header.count = 0;
    header.add(line);
    auto next = [&header] {
        readCaptureLine(connection.currentLine);
        header.add(connection.currentLine);
    };
    board = 0;
    if (mail) {
        next();
        next();
        next();
        if (!contains(line, " : ") || !contains(line, " [")) {
            return false;
        }
        next();
        next();
        return contains(line, " : ");
    }
    next();
    next();
    if (!hasBoardMark(line)) {
        return false;
    }
    board = boardNumberOf(line);
    next();
    next();
    next();
    return contains(line, " : ");
}

// Reads the body up to the next host prompt, which stays the current line;
// each body line is kept with the message when keep is set.
void passBody(bool keep) {
    if (isHostPrompt()) {
        return;
    }
    for (;;) {
        // The body lines that stand whole in the read buffer are taken from
        // there, without a copy: no host prompt begins with their first byte.
        if (keep) {
            addPlainCaptureLines(run.quoteString, hostPromptStarts());
        } else {
            takePlainCaptureLines(hostPromptStarts(), nullptr, 0);
        }
        readCaptureLine(connection.currentLine);
        if (isHostPrompt()) {
            return;
        }
        if (keep) {
            addMessageLine(run.quoteString, connection.currentLine);
        }
    }
}

// Starts the next message of the store with the header lines, the first
// of which begins at the offset in the capture.
void keepHeader(const HeaderLines& header, int64_t start) {
    startMessage(start);
    for (size_t n = 0; n < header.count; ++n) {
        addMessageLine(run.quoteString, header.lines[n]);
    }
}

}  // namespace

void resetScanState() {
    scan = ScanState{};
    forgetMessages();
}

std::string messageFilePath(int n) {
    return run.tmpDirectory + numberToText(n) + ".$$$";
}

void eraseMessageFiles(int count) {
    for (int n = 1; n <= count; ++n) {
        eraseIfExists(messageFilePath(n));
    }
}

void scanMessages(int boardFilter, bool newsDisplay) {
    message.boardFilter = boardFilter;
    while (!captureAtEnd()) {
        if (!scan.stop && captureMessage(boardFilter) && !scan.listEnd) {
            if (newsDisplay) {
                showNewsLine();
            }
            // Outside an unread search shown, a line that begins no heading
            // is only read to be passed by: such lines are passed unread.
            if (!newsDisplay || !scan.inNews) {
                passCaptureLines(kScanStarts, kNothingWatched, kNothingWatched);
            }
            readCaptureLine(connection.currentLine);
        }
        if (scan.stop) {
            // The rest of a stopped scan is only passed over.
            passCaptureLines(kNoLineStarts, kNothingWatched, kNothingWatched);
            readCaptureLine(connection.currentLine);
        }
    }
}

bool captureMessage(int boardFilter) {
    const std::string& line = connection.currentLine;
    bool mail = isMailHeading(line);
    if (!mail && !isBoardHeading(line)) {
        return true;
    }
    ++scan.messageCount;
    const int64_t start = captureLineStart();
    static HeaderLines header;
    int board = 0;
    if (!readHeader(mail, header, board)) {
        // The partial message keeps its number; the reader shows it when it
        // next steps forward.
        keepHeader(header, start);
        printLine("");
        printLine("  \x1b[31mメッセージヘッダ読み込み失敗！\x1b[m");
        printLine("");
        // A heading that cut the header short starts the next message.
        return !isMessageHeading(line);
    }
    bool skipped = board == scan.skippedBoard;
    bool wanted = boardFilter == kEveryBoard ? board != 0 : board == boardFilter;
    if (!skipped && !wanted) {
        // A dropped message is not kept: its body is only passed over.
        passBody(false);
        --scan.messageCount;
        // The heading that ended the dropped message is examined again, so
        // the message it opens is not lost.
        return !isMessageHeading(line);
    }
    keepHeader(header, start);
    passBody(true);
    if (skipped) {
        // BN passes over the rest of a skipped board: kept, counted, not shown.
        ++scan.currentMessage;
        return false;
    }
    message.isMail = mail;
    message.board = board;
    readMessages();
    return false;
}
