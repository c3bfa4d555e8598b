// Message boards: board selection with its board menu (B), the unread
// search over all boards (BN) and the message presence check that the
// response by number relies on.
#include "host/boards.h"

#include <string>

#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/connection.h"
#include "host/main_menu.h"
#include "host/message_header.h"
#include "host/message_store.h"
#include "host/posting.h"
#include "host/reader.h"

namespace {

void printBoardMenuHelp() {
    if (run.converter.enter) {
        printLine("  \x1b[33mE \x1b[m: このボードへ書く");
    }
    if (run.converter.res) {
        printLine("  \x1b[33mR \x1b[m: レスポンスを書く");
    }
    printLine("  \x1b[33mN \x1b[m: このボードの未読を読む");
    printLine("  \x1b[33m? \x1b[m: このヘルプを呼び出す");
    printLine("  \x1b[33m0 \x1b[m: メインプロントに戻る");
    printLine("");
}

// N in the board menu: the board's messages in the capture.
void readBoard(const std::string& boardText) {
    // Only this board's number goes to the scan; unreadSearch passes kEveryBoard instead.
    scanMessages(textToNumber(boardText), false);
    if (scan.messageCount == 0) {
        printLine("\x1b[33m新しい ﾒｯｾｰｼﾞはありません\x1b[m");
        printLine("");
    } else {
        forgetMessages();
    }
    // Reopens the capture and reads forward to the position after login, so the next command scans
    // the same lines again.
    returnToStartPosition();
}

// The board menu of one board, until "0".
void boardMenu(std::string boardText) {
    for (;;) {
        resetScanState();
        // Padded for the prompt, then stripped of leading zeros for the commands: "012" shows as
        // #012 and is passed on as "12". The next round pads it again.
        boardText = paddedBoardText(boardText);
        printPrompt("\x1b[36mﾎﾞｰﾄﾞ\x1b[m[\x1b[33m#" + boardText + "\x1b[m] (\x1b[33m");
        boardText.erase(0, boardText.find_first_not_of('0'));
        // Offers E and R under the same flags that the branches below test, so a letter not
        // offered falls through and the menu just asks again.
        printPrompt(std::string(run.converter.enter ? "E," : "") + (run.converter.res ? "R," : "") +
                    "N,?,0\x1b[m) >");
        std::string command = upperCase(readCommand());
        printLine("");
        if (command == "0") {
            return;
        }
        if (command == "?") {
            printBoardMenuHelp();
        } else if (command == "E" && run.converter.enter) {
            newPost(boardText);
        } else if (command == "R" && run.converter.res) {
            responseByNumber(boardText);
        } else if (command == "N") {
            readBoard(boardText);
        }
    }
}

}  // namespace

std::string paddedBoardText(std::string boardText) {
    // The size test also keeps the unsigned subtraction from wrapping: "7" becomes "007", an empty
    // text "000", and three bytes or more stay unchanged.
    if (boardText.size() <= 2) {
        boardText.insert(0, 3 - boardText.size(), '0');
    }
    return boardText;
}

void selectBoard() {
    std::string board;
    // On success lookUpBoard has replaced the typed text with "#" and the board number, such as
    // "#005"; substr(1) drops the "#".
    if (askForBoard(showBoardList, lookUpBoard, board)) {
        boardMenu(board.substr(1));
    }
    mainCommand.clear();
}

void unreadSearch() {
    resetScanState();
    scanMessages(kEveryBoard, true);
    returnToStartPosition();
    forgetMessages();
    mainCommand.clear();
}

// Walks the capture with uncounted reads, since lineCounter is the position returnToStartPosition
// goes back to. Both exits rewind, and connection.currentLine is overwritten on the way.
bool findNewsMessage(const std::string& boardText, const std::string& numberText) {
    const std::string board = paddedBoardText(boardText);
    const int32_t number = textToNumber(numberText);
    std::string& line = connection.currentLine;
    bool inNews = false;
    while (!captureAtEnd()) {
        if (isNewsHeading(line)) {
            inNews = true;
        }
        if (inNews) {
            // The host's end-of-search text closes the section; board headings after it are
            // ignored until another news heading.
            if (line.find("検索が終了しました。") != std::string::npos) {
                inNews = false;
            }
            if (isBoardHeading(line)) {
                // The board and number fields are taken from the second line after the heading, so
                // two reads reach it.
                readCaptureLine(line);
                readCaptureLine(line);
                std::string boardField = boardFieldOf(line);
                std::string numberField = numberFieldOf(line);
                // Boards compare as padded text, message numbers by value. An empty field means no
                // match, and the walk goes on.
                if (!boardField.empty() && !numberField.empty() && boardField == board &&
                    textToNumber(numberField) == number) {
                    returnToStartPosition();
                    return true;
                }
            }
        }
        readCaptureLine(line);
    }
    returnToStartPosition();
    return false;
}
