// The board list file that the pre-scan extracted from the host's unread
// search: its listing (BL), the lookup of a board by number or name and the
// question that asks for one.
#include <string>
#include <vector>

#include "console/line_input.h"
#include "console/pager.h"
#include "console/text_file.h"
#include "host/connection.h"
#include "host/pre_scan.h"

void showBoardList() {
    printTextFile(temporaryPath(kBoardFileName));
    printLine("");
}

std::string boardLineText(const std::string& board) {
    std::string text = board;
    if (textToNumber(board) != 0) {
        if (text.size() < 3) {
            text.insert(0, 3 - text.size(), '0');
        }
        text.insert(0, 1, '#');
    } else {
        // A short name stands in a field of nine bytes on the board line.
        text = upperCase(text);
        if (text.size() < 9) {
            text.append(9 - text.size(), ' ');
        }
    }
    return text;
}

bool askForBoard(void (*showList)(), bool (*lookUp)(std::string&), std::string& board) {
    for (;;) {
        printPrompt("\x1b[36mボード番号またはボード名は？\x1b[m (\x1b[33m?:ﾘｽﾄ [RET]:中止\x1b[m) >");
        board = readCommand();
        if (board.starts_with("#")) {
            board.erase(0, 1);
        }
        printLine("");
        if (board.empty()) {
            printLine("\x1b[31m中止します。\x1b[m");
            printLine("");
            return false;
        }
        if (board != "?") {
            break;
        }
        showList();
    }
    if (!lookUp(board)) {
        printLine("\x1b[31mボードの指定が違います。\x1b[m");
        printLine("");
        return false;
    }
    return true;
}

bool lookUpBoard(std::string& board) {
    bool byNumber = textToNumber(board) != 0;
    std::string text = boardLineText(board);
    std::vector<std::string> lines;
    if (!readAllLines(temporaryPath(kBoardFileName), lines)) {
        return false;
    }
    // The host's board lines hold the number at byte 1 or 6 and the name at
    // byte 6 or 16, depending on its display mode.
    const size_t first = byNumber ? 0 : 5;
    const size_t second = byNumber ? 5 : 15;
    for (const std::string& line : lines) {
        std::string upper = upperCase(line);
        size_t at = upper.find(text);
        if (at != first && at != second) {
            continue;
        }
        if (byNumber) {
            board = text;
            return true;
        }
        size_t hash = upper.find('#');
        if (hash != std::string::npos) {
            board = upper.substr(hash, 4);
            return true;
        }
    }
    return false;
}
