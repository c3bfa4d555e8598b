// Replies from the reader: R answers the message or mail being read, W posts
// on another board, M mails the author. Each starts its body as a copy of
// the quoted message and hands the reader its prompt back for the same
// message.
#include "host/replies.h"

#include "console/conversions.h"
#include "console/editor.h"
#include "console/escape_sequences.h"
#include "console/file_list.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/connection.h"
#include "host/message_store.h"
#include "host/reader.h"
#include "host/request_file.h"

namespace {

constexpr const char* kTitleLabel = "\x1b[36mﾀｲﾄﾙ\x1b[m >";

// The title input with its field, followed by an empty line.
std::string readReplyTitle() {
    std::string title = readTitle();
    printLine("");
    return title;
}

// "RoraRIR #012[0345]:" and the title of the message being read.
std::string automaticTitle() {
    return cutTo("RoraRIR #" + zeroPadded(message.board, 3) + "[" + zeroPadded(message.number, 4) +
                     "]:" + message.title,
                 kMaxLine);
}

// Starts the body as the message being read, without the host's escape
// sequences and control bytes (TAB and the line ends stay), which the
// converter would post as they stand. As with a copy, nothing is written
// when the message is missing or the disk has no room.
void quoteMessage(const std::string& body) {
    std::string text;
    if (messageText(scan.currentMessage, text)) {
        writeNewFile(body, withoutControls(text));
    }
}

// Body from the quoted message, the editor, the confirmation and the record.
void writeReply(const std::string& title, const std::string& board, const std::string& res,
                const std::string& kind) {
    if (!freshBodyFile()) {
        return;
    }
    const std::string body = bodyFilePath();
    quoteMessage(body);
    const std::string prepared = preparedBody(body);
    runEditor(run.editorName, body);
    if (bodyLeftUnchanged(body, prepared)) {
        return;
    }
    noteBodyWritten(body);
    const WriteChoice choice = confirmWrite();
    if (choice == WriteChoice::abort) {
        eraseIfExists(body);
        printAborted();
        return;
    }
    // Without a body (no copy and nothing saved) a record would name a
    // file that does not exist.
    if (!fileCanBeRead(body)) {
        printAborted();
        return;
    }
    if (!finishBody(body, choice)) {
        return;
    }
    appendRecord(title, board, res, kind, body);
    ++run.bodyCounter;
    printWritten();
}

// The reader prompt comes back for the same message.
void backToReader() {
    message.readerCommand = " ";
}

// Asks for the target board until it is found, given up or refused; on
// success the board's digits without leading zeros.
bool askTargetBoard(std::string& target) {
    for (;;) {
        printPrompt("\x1b[36mボード番号またはボード名は？\x1b[m (\x1b[33m?:ﾘｽﾄ [RET]:中止\x1b[m) >");
        message.readerCommand = readCommand();
        if (!message.readerCommand.empty() && message.readerCommand[0] == '#') {
            message.readerCommand.erase(0, 1);
        }
        printLine("");
        if (message.readerCommand.empty()) {
            printLine("\x1b[31m中止します。\x1b[m");
            printLine("");
            return false;
        }
        if (message.readerCommand == "?") {
            showBoardList();
            continue;
        }
        std::string board = message.readerCommand;
        if (!lookUpBoard(board)) {
            printLine("\x1b[31mボードの指定が違います。\x1b[m");
            printLine("");
            return false;
        }
        const size_t digits = board.find_first_not_of("#0");
        target = digits == std::string::npos ? "" : board.substr(digits);
        return true;
    }
}

}  // namespace

// R: a response to the board message, or a reply to the mail, being read.
void replyToMessage() {
    scan.step = false;
    if (!editorAvailable()) {
        backToReader();
        return;
    }
    printLine("\x1b[32mレスポンスを返します\x1b[m (\x1b[33m[RET]:タイトルを変更しない)\x1b[m");
    printLine(kTitleLabel + message.title);
    std::string title = readReplyTitle();
    if (message.isMail) {
        if (title.empty()) {
            title = cutTo("Res:" + message.title, kMaxLine);
        }
        writeReply(title, "", message.authorId, "MAIL");
    } else {
        writeReply(title, numberToText(message.board), numberToText(message.number), "RES");
    }
    backToReader();
}

// W: a post on another board that names the message being read.
void postToOtherBoard() {
    scan.step = false;
    if (!editorAvailable()) {
        backToReader();
        return;
    }
    std::string target;
    if (askTargetBoard(target)) {
        const std::string automatic = automaticTitle();
        printLine("\x1b[32mレスポンスを返します\x1b[m (\x1b[33m[RET]:タイトルを自動生成)\x1b[m");
        printLine(kTitleLabel + automatic);
        std::string title = readReplyTitle();
        if (title.empty()) {
            title = automatic;
        }
        writeReply(title, target, "", "ENTER");
    }
    backToReader();
}

// M: mail to the author of the board message being read.
void mailToAuthor() {
    scan.step = false;
    if (!editorAvailable()) {
        backToReader();
        return;
    }
    printLine("\x1b[32mこの文章の作者へメールを送ります\x1b[m");
    printLine("");
    std::string title = readReplyTitle();
    if (title.empty()) {
        title = automaticTitle();
    }
    writeReply(title, "", message.authorId, "MAIL");
    backToReader();
}
