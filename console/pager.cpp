// Screen output: paged lines with the host-style page prompt, prompts that
// stay silent while commands are queued, and direct output.
#include "console/pager.h"

#include "console/run_config.h"
#include "platform/platform.h"

namespace {

// Waits at the page prompt for Return or "0"; "0" silences the rest of the
// command's paged output.
void pagePrompt() {
    consoleWrite("\x1b[30;47m--改行:[RET]--\x1b[m (\x1b[33m0:中止\x1b[m) >");
    for (;;) {
        uint8_t key = readKey();
        if (key == '0') {
            run.outputEnabled = false;
            break;
        }
        if (key == '\r') {
            break;
        }
    }
    consoleWrite("\r                         \r");
    run.pageLineCounter = 0;
}

}  // namespace

void printLine(const std::string& text) {
    if (!run.outputEnabled) {
        return;
    }
    consoleWrite(text);
    consoleWrite("\n");
    if (run.pageLength == 0) {
        return;
    }
    ++run.pageLineCounter;
    if (run.pageLineCounter == run.pageLength) {
        pagePrompt();
    }
}

void printPrompt(const std::string& text) {
    if (!run.typeaheadQueue.empty()) {
        return;
    }
    consoleWrite(text);
    consoleFlushIfTerminal();
}

void printDirect(const std::string& text) {
    consoleWrite(text);
    consoleWrite("\n");
}

void printDirectText(const std::string& text) {
    consoleWrite(text);
    consoleFlush();
}
