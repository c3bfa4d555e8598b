// The mail menu (M): reading the mail the capture holds and writing new
// mail, which becomes a MAIL request.
#include "host/mail.h"

#include "console/conversions.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "host/connection.h"
#include "host/main_menu.h"
#include "host/message_store.h"
#include "host/reader.h"
#include "host/request_file.h"

namespace {

constexpr const char* kNoNewMail = "\x1b[35m新しく届いたメールはありません。\x1b[m";

// The new-mail line the host showed at login, as counted by the pre-scan.
void printNewMailLine() {
    if (connection.newMailCount != 0) {
        printLine(" \x1b[36m新しく届いたメールが " + numberToText(connection.newMailCount) + " 通あります。" +
                  "\x1b[m");
    } else {
        printLine(kNoNewMail);
    }
    printLine("");
}

// The help lists E only when mail can be sent.
void printMailHelp() {
    if (run.converter.mail) {
        printLine("  \x1b[33mE \x1b[m: メールを書く");
    }
    printLine("  \x1b[33mN \x1b[m: 届いたメールを読む");
    printLine("  \x1b[33m? \x1b[m: このヘルプを呼び出す");
    printLine("  \x1b[33m0 \x1b[m: メインプロントに戻る");
    printLine("");
}

}  // namespace

// Reads mail (N) and writes mail (E) until "0"; each choice starts a fresh scan.
void mailMenu() {
    printNewMailLine();
    for (;;) {
        resetScanState();
        printPrompt("\x1b[36mﾒｰﾙ\x1b[m (\x1b[33m");
        if (run.converter.mail) {
            printPrompt("E,");
        }
        printPrompt("N,?,0\x1b[m) >");
        const std::string command = upperCase(readCommand());
        printLine("");
        if (command == "?") {
            printMailHelp();
        } else if (command == "E") {
            if (run.converter.mail) {
                writeMail();
            }
        } else if (command == "N") {
            readMail();
        } else if (command == "0") {
            break;
        }
    }
    mainCommand.clear();
}

// Shows the mail captured after the start position through the reader.
void readMail() {
    scanMessages(kMailOnly, false);
    // Later commands must see the capture from the start position again.
    returnToStartPosition();
    if (scan.messageCount != 0) {
        forgetMessages();
    } else {
        printLine(kNoNewMail);
        printLine("");
    }
}

// The destination must look like an ID of this net, or be the operator.
bool destinationAccepted(const std::string& destination) {
    const int16_t ownLength = connection.userIdLength;
    if (ownLength == 0) {
        // No own ID was found at login (or it was the operator's).
        return true;
    }
    if (destination == "SYSOP") {
        return true;
    }
    return destination.size() == static_cast<size_t>(ownLength) &&
           destination.compare(0, run.idPrefix.size(), run.idPrefix) == 0;
}

// Asks for the destination, checks it and composes a MAIL request.
void writeMail() {
    if (!editorAvailable()) {
        return;
    }
    printPrompt("\x1b[36m送り先ＩＤは？\x1b[m (\x1b[33m[RET]:中止\x1b[m) >");
    const std::string answer = readCommand();
    printLine("");
    const std::string destination = upperCase(answer);
    printLine("");
    if (destination.empty()) {
        printLine("  \x1b[31m中止します。\x1b[m");
        printLine("");
        return;
    }
    if (!destinationAccepted(destination)) {
        printLine("  \x1b[31mＩＤの指定が違います。\x1b[m");
        printLine("");
        return;
    }
    const std::string title = readTitle();
    compose(title, "", destination, "MAIL");
}
