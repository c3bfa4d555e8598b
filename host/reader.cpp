// The reader: shows the messages of the scan one by one, forward in
// capture order or backward over those already captured, and carries out
// the reader commands (replies are handed to their own file).
#include "host/reader.h"

#include <array>
#include <functional>
#include <string>

#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/message_header.h"
#include "host/message_store.h"
#include "host/replies.h"

namespace {

constexpr size_t kLinesBlock = 65536;

// Calls take with each line of message n without its quote prefix; false
// when there is no message n.
bool eachMessageLine(int n, const std::function<void(std::string_view)>& take) {
    // The prefix is as long as the quote string, whatever bytes it holds.
    return forEachMessageLine(n, run.quoteString.size(), take);
}

// The first header lines of message n without their quote prefix; a
// partial message reads as empty lines.
std::array<std::string, 6> headerOf(int n) {
    std::array<std::string, 6> header;
    size_t count = 0;
    eachMessageLine(n, [&](std::string_view line) {
        if (count < header.size()) {
            header[count++] = line;
        }
    });
    return header;
}

// Clears the screen before a board message when header flush is on.
void startScreen(bool mail) {
    if (!mail && run.headerFlush) {
        printPrompt("\x1b[2J");
        run.pageLineCounter = 0;
    }
}

// Displays message n and takes the working values from its header. Only
// the messages of this scan count.
bool displayMessage(int n) {
    if (n < 1 || n > scan.messageCount) {
        return false;
    }
    // The header's strings are kept from message to message.
    static std::array<std::string, 6> header;
    for (std::string& line : header) {
        line.clear();
    }
    size_t count = 0;
    // Each line in turn, for the header and the screen's start.
    auto look = [&](std::string_view line) {
        if (count < header.size()) {
            header[count] = line;
        }
        if (count == 0) {
            message.isMail = isMailHeading(header[0]);
            startScreen(message.isMail);
        }
        ++count;
    };
    bool shown = true;
    if (std::string_view held; newestLinesShown(n, run.quoteString.size(), held)) {
        // The message just captured: its lines are at hand as shown, and
        // only the header's are looked at one by one.
        for (std::string_view rest = held; !rest.empty() && count < header.size();) {
            const size_t end = rest.find('\n');
            look(rest.substr(0, end));
            rest.remove_prefix(end + 1);
        }
        printLines(held);
    } else {
        // The lines go to the pager a block at a time.
        static std::string lines;
        lines.clear();
        shown = eachMessageLine(n, [&](std::string_view line) {
            look(line);
            lines.append(line);
            lines += '\n';
            if (lines.size() >= kLinesBlock) {
                printLines(lines);
                lines.clear();
            }
        });
        printLines(lines);
    }
    if (!shown) {
        return false;
    }
    if (count == 0) {
        message.isMail = false;
        startScreen(false);
    }
    message.board = message.isMail ? 0 : boardNumberOf(header[2]);
    message.number = message.isMail ? 0 : messageNumberOf(header[2]);
    message.authorId = authorIdOf(header[3]);
    message.title = titleOf(header[5]);
    return true;
}

bool everyBoard() {
    return message.boardFilter == kEveryBoard;
}

// Which replies the converter carries out for the message in hand.
bool responseAllowed() {
    return message.isMail ? run.converter.mail : run.converter.res;
}
bool otherBoardAllowed() {
    return !message.isMail && run.converter.enter;
}
bool authorMailAllowed() {
    return !message.isMail && run.converter.mail;
}

// The prompt for the replies allowed and the boards read.
std::string readerPrompt(bool response, bool otherBoard, bool authorMail, bool allBoards) {
    std::string prompt = "\x1b[36m[RET]\x1b[m:\x1b[32m次読 ";
    if (response) {
        prompt += "\x1b[36mR\x1b[m:\x1b[32m返信 ";
    }
    if (otherBoard) {
        prompt += "\x1b[36mW\x1b[m:\x1b[32m移動 ";
    }
    if (authorMail) {
        prompt += "\x1b[36mM\x1b[m:\x1b[32mﾒｰﾙ ";
    }
    prompt += "\x1b[36mL\x1b[m:\x1b[32m再読 \x1b[36m+\x1b[m:\x1b[32m順読 \x1b[36m-\x1b[m:\x1b[32m逆読 ";
    prompt += "\x1b[36m?\x1b[m:\x1b[32mﾍﾙﾌﾟ ";
    if (allBoards) {
        prompt += "\x1b[36m0\x1b[m:\x1b[32mｽｷｯﾌﾟ \x1b[36mQ\x1b[m:\x1b[32m中止\x1b[m >";
    } else {
        prompt += "\x1b[36m0\x1b[m:\x1b[32m中止\x1b[m >";
    }
    return prompt;
}

// Each of the sixteen prompts is made once: one is shown after every
// message of a walk.
void printReaderPrompt() {
    static std::array<std::string, 16> prompts;
    const bool response = responseAllowed();
    const bool otherBoard = otherBoardAllowed();
    const bool authorMail = authorMailAllowed();
    const bool allBoards = everyBoard();
    std::string& prompt =
        prompts[(response ? 8 : 0) | (otherBoard ? 4 : 0) | (authorMail ? 2 : 0) | (allBoards ? 1 : 0)];
    if (prompt.empty()) {
        prompt = readerPrompt(response, otherBoard, authorMail, allBoards);
    }
    printPrompt(prompt);
}

// The help lists R, W and M whether or not the converter allows them.
void printReaderHelp() {
    printLine("  \x1b[33m[RET]\x1b[m: 次のメッセージに移る");
    printLine("  \x1b[33mR\x1b[m    : 今のメッセージに返信する");
    if (!message.isMail) {
        printLine("  \x1b[33mW\x1b[m    : ボード移動して、返信する");
        printLine("  \x1b[33mM\x1b[m    : 文章の筆者へ直接返信する");
    }
    printLine("  \x1b[33mL\x1b[m    : 今のメッセージを再度読む");
    printLine("  \x1b[33m?\x1b[m    : このヘルプを呼び出す");
    if (everyBoard()) {
        printLine("  \x1b[33m0\x1b[m    : 今のボードを読み飛ばす");
        printLine("  \x1b[33mQ\x1b[m    : メインプロントに戻る");
    } else {
        printLine("  \x1b[33m0\x1b[m    : メインプロントに戻る");
    }
    printLine("");
}

// Shows the current message again, without clearing the screen.
void reread() {
    if (scan.currentMessage < 1 || scan.currentMessage > keptMessages()) {
        return;
    }
    scan.step = false;
    eachMessageLine(scan.currentMessage, [](std::string_view line) { printLine(line); });
}

// "0" in BN: jumps to the first captured message of another board, or
// leaves the reader so that the scan passes over the rest of this board.
void skipRestOfBoard() {
    message.readerCommand.clear();
    scan.backward = false;
    scan.skippedBoard = message.board;
    int lastBoard = scan.skippedBoard;
    while (scan.currentMessage < scan.messageCount) {
        ++scan.currentMessage;
        lastBoard = boardNumberOf(headerOf(scan.currentMessage)[2]);
        if (lastBoard != scan.skippedBoard) {
            break;
        }
    }
    if (lastBoard != scan.skippedBoard) {
        --scan.currentMessage;
        scan.skippedBoard = kEveryBoard;
        message.readerCommand = ' ';
    }
}

// RET and every other key: the next message in the reading direction; past
// the newest one reading forward, back to the scan.
void stepOn() {
    bool newest = scan.currentMessage == scan.messageCount && !scan.backward;
    // Assigned by hand: a literal here trips a false -Wrestrict in GCC 12.
    if (newest) {
        message.readerCommand.clear();
    } else {
        message.readerCommand = ' ';
    }
}

// A reply the converter does not carry out leaves the reader for the scan.
// The reader then stands at the newest message, reading forward, so that
// the next message of the capture is the next one shown, also when the
// user had gone back to an older one.
void leaveForTheScan() {
    message.readerCommand.clear();
    scan.backward = false;
    scan.currentMessage = scan.messageCount;
}

void stopScan() {
    scan.stop = true;
    message.readerCommand.clear();
}

void carryOut() {
    const std::string& command = message.readerCommand;
    if (command == "+") {
        scan.backward = false;
        scan.step = false;
        printLine("  \x1b[33m● 日付順に読みます ●\x1b[m");
        printLine("");
    } else if (command == "-") {
        scan.backward = true;
        scan.step = false;
        printLine("  \x1b[33m● さかのぼって読みます ●\x1b[m");
        printLine("");
    } else if (command == "L") {
        reread();
    } else if (command == "?") {
        scan.step = false;
        printReaderHelp();
    } else if (command == "0") {
        if (everyBoard()) {
            skipRestOfBoard();
        } else {
            stopScan();
        }
    } else if (command == "Q") {
        if (everyBoard()) {
            stopScan();
        } else {
            stepOn();
        }
    } else if (command == "R") {
        if (responseAllowed()) {
            replyToMessage();
        } else {
            leaveForTheScan();
        }
    } else if (command == "W") {
        if (otherBoardAllowed()) {
            postToOtherBoard();
        } else {
            leaveForTheScan();
        }
    } else if (command == "M") {
        if (authorMailAllowed()) {
            mailToAuthor();
        } else {
            leaveForTheScan();
        }
    } else {
        stepOn();
    }
}

}  // namespace

void readMessages() {
    scan.step = true;
    for (;;) {
        if (scan.step) {
            int move = scan.backward ? -1 : 1;
            scan.currentMessage += move;
            if (!displayMessage(scan.currentMessage)) {
                scan.currentMessage -= move;
                if (scan.backward) {
                    printLine("  \x1b[33mこれ以前のメッセージがありません。\x1b[m");
                    printLine("");
                    scan.listEnd = true;
                    scan.stop = true;
                }
                return;
            }
        }
        scan.step = true;
        printReaderPrompt();
        message.readerCommand = readCommand();
        printLine("");
        message.readerCommand = upperCase(message.readerCommand);
        carryOut();
        if (message.readerCommand.empty()) {
            return;
        }
    }
}
