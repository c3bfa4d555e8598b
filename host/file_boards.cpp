// File boards: the board list (FL), the new-file walk (FN), the file board
// menu (F) with its board search, and N for one board. Every walk reads from
// the start position to the end of the capture and returns there.
#include "host/file_boards.h"

#include <initializer_list>

#include "console/conversions.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/boards.h"
#include "host/capture_text.h"
#include "host/connection.h"
#include "host/download_screen.h"
#include "host/main_menu.h"
#include "host/reader.h"
#include "host/upload.h"

namespace {

constexpr const char* kBoardHeadingMark = "検索中 ...";
constexpr const char* kNoNewFiles = "新しい ﾌｧｲﾙ はありません";
constexpr const char* kNoWantedFiles = "目的の ﾌｧｲﾙ はありません";
constexpr const char* kSearchEnd = "検索が終了しました。";

// Reads the next capture line into the current line.
void readNextCaptureLine() {
    readCaptureLine(connection.currentLine);
}

// Walks the capture for the lists of the filter's boards, each handed to the
// download screen. With printing, the host's no-new-files lines and the end
// of each search are shown too. A list ends at a host prompt, which may open
// the next part, so that line is looked at again.
void walkFileLists(int boardFilter, bool printing) {
    bool fileNews = false;
    bool readNext = true;
    while (true) {
        if (readNext) {
            if (captureAtEnd()) {
                break;
            }
            readNextCaptureLine();
        }
        readNext = true;
        if (scan.stop) {
            continue;
        }
        if (captureFileList(boardFilter, fileNews)) {
            readNext = false;
            continue;
        }
        const std::string& line = connection.currentLine;
        if (isFileNewsHeading(line)) {
            fileNews = true;
        }
        if (!fileNews) {
            continue;
        }
        bool closes = contains(line, kSearchEnd);
        if (closes) {
            fileNews = false;
        }
        if (printing && contains(line, kNoNewFiles)) {
            printLine(line);
        }
        if (printing && closes) {
            printLine("");
            printLine(line);
            printLine("");
        }
    }
}

// Clears what a new-file walk starts from.
void resetFileWalk() {
    scan.stop = false;
    scan.listEnd = false;
    scan.messageCount = 0;
    scan.currentMessage = 0;
}

// The help of the board loop.
void showBoardLoopHelp() {
    if (run.converter.up) {
        printLine("  \x1b[33mU \x1b[m: ファイルをアップする");
    }
    printLine("  \x1b[33mN \x1b[m: このボードの新規ファイルを検索");
    printLine("  \x1b[33m? \x1b[m: このヘルプを呼び出す");
    printLine("  \x1b[33m0 \x1b[m: メインプロントに戻る");
    printLine("");
}

// N for one board: its lists only, without the host's own lines.
void newFilesOfBoard(int board) {
    walkFileLists(board, false);
    returnToStartPosition();
    if (scan.messageCount == 0) {
        printLine("\x1b[33m新しい ﾌｧｲﾙはありません\x1b[m");
        printLine("");
    } else {
        eraseMessageFiles(scan.messageCount);
    }
}

// The menu of one file board, until "0". The board text is shown and
// recorded as the message-board menu does: padded to three bytes for the
// prompt, without leading zeros after it ("1  " of a board found by name
// stays "1  ").
void runBoardLoop(const std::string& numberText) {
    const std::string shownText = paddedBoardText(numberText);
    const size_t digits = shownText.find_first_not_of('0');
    const std::string boardText = digits == std::string::npos ? "" : shownText.substr(digits);
    const int board = textToNumber(boardText);
    while (true) {
        resetFileWalk();
        printPrompt("\x1b[36mﾌｧｲﾙ\x1b[m[\x1b[33m#" + shownText + "\x1b[m] (" + "\x1b[33m");
        if (run.converter.up) {
            printPrompt("U,");
        }
        printPrompt("N,?,0\x1b[m) >");
        std::string answer = upperCase(readCommand());
        printLine("");
        if (answer == "0") {
            break;
        }
        if (answer == "?") {
            showBoardLoopHelp();
        } else if (answer == "U" && run.converter.up) {
            uploadRequest(boardText);
        } else if (answer == "N") {
            newFilesOfBoard(board);
        }
    }
}

}  // namespace

bool isFileNewsHeading(const std::string& line) {
    return startsWithAnyOf(
        line, {"FILE NEWS :", "\x1b[36mFILE NEWS\x1b[m :", "FILE SEARCH :", "\x1b[36mFILE SEARCH\x1b[m :"});
}

std::string trimFileBoardLine(const std::string& line, size_t markerAt) {
    return boardLineBefore(line, markerAt);
}

void fileBoardList() {
    bool fileNews = false;
    while (!captureAtEnd()) {
        readNextCaptureLine();
        const std::string& line = connection.currentLine;
        if (isFileNewsHeading(line)) {
            fileNews = true;
        }
        if (!fileNews) {
            continue;
        }
        if (contains(line, kSearchEnd)) {
            fileNews = false;
        }
        for (const char* marker : {kBoardHeadingMark, kNoNewFiles, kNoWantedFiles}) {
            size_t at = line.find(marker);
            if (at != std::string::npos) {
                printLine(trimFileBoardLine(line, at));
                break;
            }
        }
    }
    returnToStartPosition();
    printLine("");
}

bool searchFileBoard(std::string& text) {
    bool numberMode = textToNumber(text) != 0;
    text = boardLineText(text);
    bool fileNews = false;
    bool found = false;
    while (!found && !captureAtEnd()) {
        readNextCaptureLine();
        if (isFileNewsHeading(connection.currentLine)) {
            fileNews = true;
        }
        if (!fileNews) {
            continue;
        }
        std::string line = upperCase(connection.currentLine);
        if (contains(line, kSearchEnd)) {
            fileNews = false;
        }
        size_t at = line.find(text);
        found = numberMode ? (at == 0 || at == 5) : (at == 5 || at == 15);
        if (found && !numberMode) {
            // A heading without "#" gives no number; the board is then 0.
            size_t hash = line.find('#');
            text = hash == std::string::npos ? "#" : line.substr(hash, 4);
        }
    }
    returnToStartPosition();
    return found;
}

void newFiles() {
    resetFileWalk();
    walkFileLists(kEveryBoard, true);
    returnToStartPosition();
    eraseMessageFiles(scan.messageCount);
    mainCommand.clear();
}

void fileBoardMenu() {
    std::string answer;
    if (askForBoard(fileBoardList, searchFileBoard, answer)) {
        runBoardLoop(answer.substr(1));
    }
    mainCommand.clear();
}
