// Posting commands without a message to reply to: a new post (board E), a
// response by message number (board R) and the profile (P).
#include "host/posting.h"

#include "console/line_input.h"
#include "console/pager.h"
#include "host/boards.h"
#include "host/request_file.h"

// An ENTER request for the board of the board menu.
void newPost(const std::string& boardText) {
    if (!editorAvailable()) {
        return;
    }
    const std::string title = readTitle();
    compose(title, boardText, "", "ENTER");
}

// A RES request for a message that the unread search of the capture holds.
void responseByNumber(const std::string& boardText) {
    if (!editorAvailable()) {
        return;
    }
    printPrompt("\x1b[36mレスポンスするメッセージの番号は？\x1b[m (\x1b[33m[RET]:中止\x1b[m) >");
    const std::string number = readCommand();
    printLine("");
    if (number.empty()) {
        printLine("  \x1b[31m中止します。\x1b[m");
        printLine("");
        return;
    }
    // The check compares numbers, so "0012" finds message 12; the record
    // keeps the number as typed.
    if (!findNewsMessage(boardText, number)) {
        printLine("  \x1b[31m番号の指定が違います。\x1b[m");
        printLine("");
        return;
    }
    const std::string title = readTitle();
    compose(title, boardText, number, "RES");
}

// A PROF request: no title, board or message number.
void writeProfile() {
    if (!editorAvailable()) {
        return;
    }
    compose("", "", "", "PROF");
}
