// The message scan: walks the capture from the start position, copies each
// message or mail into a numbered message file and hands it to the reader;
// during BN it also shows the host's own unread-search progress lines.
#include <string>

#include "console/conversions.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/connection.h"
#include "host/host_prompt.h"
#include "host/message_header.h"
#include "host/reader.h"

ScanState scan;
MessageInHand message;

namespace {

bool contains(const std::string& line, const char* text) {
    return line.find(text) != std::string::npos;
}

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

// The message file being written, each line behind the quote string.
struct MessageWriter {
    TextFile file;

    // Writes the current line.
    void copy() { writeLine(file, run.quoteString + connection.currentLine); }
    // Reads the next capture line and writes it.
    void copyNext() {
        readCaptureLine(connection.currentLine);
        copy();
    }
};

// Copies the six header lines; false when they are not a message header.
// The board number is taken from line 2 of a board message.
bool copyHeader(MessageWriter& writer, bool mail, int& board) {
    const std::string& line = connection.currentLine;
    writer.copy();
    if (mail) {
        board = 0;
        writer.copyNext();
        writer.copyNext();
        writer.copyNext();
        if (!contains(line, " : ") || !contains(line, " [")) {
            return false;
        }
        writer.copyNext();
        writer.copyNext();
        return contains(line, " : ");
    }
    writer.copyNext();
    writer.copyNext();
    if (!hasBoardMark(line)) {
        return false;
    }
    board = boardNumberOf(line);
    writer.copyNext();
    writer.copyNext();
    writer.copyNext();
    return contains(line, " : ");
}

// Copies the body up to the next host prompt, which stays the current line.
void copyBody(MessageWriter& writer) {
    while (!isHostPrompt()) {
        readCaptureLine(connection.currentLine);
        if (!isHostPrompt()) {
            writer.copy();
        }
    }
}

}  // namespace

void resetScanState() {
    scan = ScanState{};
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
            readCaptureLine(connection.currentLine);
        }
        if (scan.stop) {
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
    std::string path = messageFilePath(scan.messageCount);
    MessageWriter writer;
    assignFile(writer.file, path);
    createFile(writer.file);
    int board = 0;
    if (!copyHeader(writer, mail, board)) {
        // The partial file keeps its number; the reader shows it when it
        // next steps forward.
        closeFile(writer.file);
        printLine("");
        printLine("  \x1b[31mメッセージヘッダ読み込み失敗！\x1b[m");
        printLine("");
        // A heading that cut the header short starts the next message.
        return !isMessageHeading(line);
    }
    copyBody(writer);
    closeFile(writer.file);
    if (board == scan.skippedBoard) {
        // BN passes over the rest of a skipped board: kept, counted, not shown.
        ++scan.currentMessage;
        return false;
    }
    bool wanted = boardFilter == kEveryBoard ? board != 0 : board == boardFilter;
    if (!wanted) {
        eraseIfExists(path);
        --scan.messageCount;
        // The heading that ended the dropped message is examined again, so
        // the message it opens is not lost.
        return !isMessageHeading(line);
    }
    message.isMail = mail;
    message.board = board;
    readMessages();
    return false;
}
