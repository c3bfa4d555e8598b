// The last word at logout: the host's last-word board as the capture
// recorded it (the last-word file), and at most one LAST request per run.
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "host/connection.h"
#include "host/gather.h"
#include "host/request_file.h"

namespace {

constexpr const char* kDashLine =
    "\x1b[33m------------------------------------------------------------------------------\x1b[m";

// Stores the last word as the only line of a new body file.
void storeLastWord(const std::string& text, size_t limit) {
    printPrompt("\x1b[32m保管中 ...");
    writeBodyLine(cutTo(text, limit), true);
    if (!bodyStillWritten(bodyFilePath())) {
        return;
    }
    run.lastWordFlag = false;
    appendRecord("", "", "", "LAST", bodyFilePath());
    ++run.bodyCounter;
    printLine(" \x1b[33m保管しました。\x1b[m");
}

}  // namespace

bool lastWord() {
    printLine("                     \x1b[33;5m☆\x1b[m☆☆ \x1b[36m最 後 の 一 言\x1b[m ☆☆\x1b[33;5m☆\x1b[m");
    printLine(kDashLine);
    showTemporaryFile("LAST.$$$");
    printLine(kDashLine);
    if (!run.converter.last || !run.lastWordFlag || !freshBodyFile()) {
        // Only the board is shown; the wait reads a plain line and leaves
        // the typeahead queue alone.
        printPrompt("--- Please Hit Return Key ---");
        readConsoleLine();
        printLine("");
        return false;
    }
    size_t limit = connection.chatHost ? 50 : 70;
    if (connection.chatHost) {
        printLine(
            "        \x1b[36m最後の一言を\x1b[32m 50\x1b[36m 字以内でどうぞ\x1b[m "
            "(\x1b[33m@@:ﾒｲﾝへ戻る\x1b[m)");
    } else {
        printLine(
            "        \x1b[36m最後の一言を\x1b[32m 70\x1b[36m 字以内でどうぞ\x1b[m "
            "(\x1b[33m@@:ﾒｲﾝへ戻る\x1b[m)");
    }
    printLine(rulerLine(8, static_cast<int>(limit), true));
    printPrompt("------->");
    std::string answer = readFieldCommand(limit, FieldRuler{});
    printLine("");
    bool backToMenu = false;
    if (answer.empty() || answer == "//") {
        printLine("\x1b[31m中止しました。\x1b[m");
    } else if (answer == "@@") {
        printLine("\x1b[31mメインメニューに戻ります。\x1b[m");
        backToMenu = true;
    } else {
        storeLastWord(answer, limit);
    }
    printLine("");
    return backToMenu;
}
