// Screen output: paged lines with the host-style page prompt, prompts that
// stay silent while commands are queued, and direct output.
#include "console/pager.h"

#include <algorithm>

#include "console/run_config.h"
#include "console/screen_output.h"
#include "platform/platform.h"

namespace {

// Waits at the page prompt for Return or "0"; "0" silences the rest of the
// command's paged output. The space bar and "q", the keys of a pager, work
// as Return and "0"; Ctrl-D on a terminal ends the input.
void pagePrompt() {
    consoleWrite("\x1b[30;47m--改行:[RET]--\x1b[m (\x1b[33m0:中止\x1b[m) >");
    for (;;) {
        uint8_t key = readKey();
        if (key == '0' || key == 'q' || key == 'Q') {
            run.outputEnabled = false;
            break;
        }
        if (key == '\r' || key == ' ') {
            break;
        }
        if (key == kEndOfInputKey) {
            endAtEndOfInput();
        }
        if (key == 0) {
            readKey();  // the scan code of a cursor or function key
        }
    }
    consoleWrite("\r                         \r");
    run.pageLineCounter = 0;
}

}  // namespace

int16_t currentPageLength() {
    // 0 stays 0: the login replay pages nothing whatever the window.
    if (run.pageLengthGiven || run.pageLength == 0) {
        return run.pageLength;
    }
    int rows = consoleWindowRows();
    if (rows < 2) {
        return run.pageLength;
    }
    return static_cast<int16_t>(std::min(rows - 1, 32767));
}

void printLine(std::string_view text) {
    if (!run.outputEnabled) {
        return;
    }
    consoleWriteLine(text);
    int16_t pageLength = currentPageLength();
    if (pageLength == 0) {
        return;
    }
    ++run.pageLineCounter;
    // A window made smaller can leave the counter past the page.
    if (run.pageLineCounter == pageLength ||
        (!run.pageLengthGiven && pageLength > 0 && run.pageLineCounter > pageLength)) {
        pagePrompt();
    }
}

void printLines(std::string_view lines) {
    if (!run.outputEnabled) {
        return;
    }
    // With no page to count, the lines go out in one write, as they would
    // one by one.
    if (currentPageLength() == 0) {
        consoleWrite(lines);
        return;
    }
    while (!lines.empty()) {
        const size_t end = std::min(lines.find('\n'), lines.size());
        printLine(lines.substr(0, end));
        lines.remove_prefix(std::min(end + 1, lines.size()));
    }
}

void printPrompt(const std::string& text) {
    if (!run.typeaheadQueue.empty()) {
        return;
    }
    consoleWrite(text);
    consoleFlushIfTerminal();
}

void printProgress(std::string_view text) {
    if (!run.typeaheadQueue.empty()) {
        return;
    }
    consoleWrite(text);
    consoleFlushProgress();
}

void printDirect(const std::string& text) {
    consoleWriteLine(text);
}

void printDirectText(const std::string& text) {
    consoleWrite(text);
    consoleFlush();
}

void printErrorLine(const std::string& text) {
    writeErrorText(text + "\n");
}
