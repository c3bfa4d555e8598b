// The board list file that the pre-scan extracted from the host's unread
// search: its listing (BL) and the lookup of a board by number or name.
#include <string>
#include <vector>

#include "console/line_input.h"
#include "console/pager.h"
#include "console/text_file.h"
#include "host/connection.h"
#include "host/pre_scan.h"

void showBoardList() {
    std::vector<std::string> lines;
    if (readAllLines(temporaryPath(kBoardFileName), lines)) {
        for (const std::string& line : lines) {
            printLine(line);
        }
    }
    printLine("");
}

bool lookUpBoard(std::string& board) {
    bool byNumber = textToNumber(board) != 0;
    std::string text = board;
    if (byNumber) {
        if (text.size() <= 2) {
            text.insert(0, 3 - text.size(), '0');
        }
        text.insert(0, "#");
    } else {
        // A short name stands in a field of nine bytes on the board line.
        text = upperCase(text);
        if (text.size() <= 8) {
            text.append(9 - text.size(), ' ');
        }
    }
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
