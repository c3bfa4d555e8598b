// The login replay: prints the host's opening screens from the start of the
// capture, takes the user ID from them and stops at the first main menu or
// message heading, the start position of every later scan.
#include "host/login_replay.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "console/conversions.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/capture_text.h"
#include "host/connection.h"

namespace {

constexpr const char* kUserIdMark = "User ID  = ";

// The lines where the visit's first command began.
constexpr std::array kStopTexts = {
    "目的 [ボード]", "\x1b[36m目的 \x1b[m[\x1b[36mボード\x1b[m]",
    "目的 [メール]", "\x1b[36m目的 \x1b[m[\x1b[36mメール\x1b[m]",
    "Read subjects", "\x1b[36mRead subjects\x1b[m:",
    "Mail stacks",   "\x1b[35mMail stacks\x1b[m:",
    "MAIN",          "\x1b[36mMAIN\x1b[m",
    "ﾒｲﾝ",           "\x1b[36mﾒｲﾝ\x1b[m",
};

}  // namespace

bool isLoginStopLine(const std::string& line) {
    return std::ranges::any_of(kStopTexts, [&line](const char* text) { return line.starts_with(text); });
}

namespace {

// Login lines the pseudo-host leaves out: the host's own new-mail notes (the
// summary below replaces them) and its bare channel lines.
bool isSuppressed(const std::string& line) {
    return startsWithAnyOf(line, {"新しく届いたメールはありません。",
                                  "\x1b[35m新しく届いたメールはありません。\x1b[m"}) ||
           contains(line, "\x1b[36m新しく届いたメールが ") || contains(line, "新しく届いたメールが ") ||
           (line.size() == 7 && line.starts_with("\x1b[mCh.")) ||
           (line.size() == 4 && line.starts_with("Ch."));
}

// Whether the text begins with "SYSOP" in any case of its letters; the
// login lines are tested one by one, so no upper-case copy is made.
bool isOperatorId(const std::string& text) {
    constexpr std::string_view kOperator = "SYSOP";
    return text.size() >= kOperator.size() &&
           std::equal(kOperator.begin(), kOperator.end(), text.begin(), [](char wanted, char c) {
               return wanted == (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
           });
}

// One counted read of the login replay (no dots: the pre-scan printed them).
void readLoginLine(std::string& line) {
    readCaptureLine(line);
    ++connection.lineCounter;
}

// Takes the user ID from its "User ID  = " line, which is the current line;
// the ID is left in the current line. An ID of another net is the operator's.
void takeUserId() {
    std::string& line = connection.currentLine;
    std::string next;
    readLoginLine(next);
    printLine(next);
    if (next.find(kUserIdMark) != std::string::npos) {
        line = next;
    }
    line.erase(0, line.find("= ") + 2);
    if (!line.starts_with(run.idPrefix)) {
        line = "SYSOP";
    }
    connection.userIdLength = static_cast<int16_t>(isOperatorId(line) ? 0 : line.size());
}

// Phase 1: the lines up to the user ID.
void replayUpToUserId() {
    std::string& line = connection.currentLine;
    while (!captureAtEnd() && connection.userIdLength == 0 && !isOperatorId(line)) {
        readLoginLine(line);
        printLine(line);
        if (line.find(kUserIdMark) != std::string::npos) {
            takeUserId();
        }
    }
}

// Phase 2: the opening screens up to the first stop text, which stays the
// current line and is not printed.
void replayOpeningScreens() {
    std::string& line = connection.currentLine;
    if (!captureAtEnd()) {
        readLoginLine(line);
    }
    while (!captureAtEnd() && !isLoginStopLine(line)) {
        if (!isSuppressed(line)) {
            printLine(line);
        }
        readLoginLine(line);
    }
}

}  // namespace

void replayLogin() {
    printLine("");
    printLine("");
    printLine("\x1b[mCONNECT 115200/V.42bis");
    replayUpToUserId();
    replayOpeningScreens();
    if (connection.newMailCount == 0) {
        printLine("\x1b[35m新しく届いたメールはありません。\x1b[m");
    } else {
        printLine(" \x1b[36m新しく届いたメールが " + numberToText(connection.newMailCount) + " 通あります。" +
                  "\x1b[m");
    }
    printLine("");
}
