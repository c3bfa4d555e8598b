// G: the host's time-lag chat or message board as the capture recorded it
// (the gather file), and one GATHER request for what the user adds.
#include "host/gather.h"

#include "console/conversions.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/connection.h"
#include "host/request_file.h"

namespace {

constexpr const char* kGatherFile = "GATHER.$$$";
constexpr const char* kStatementPrompt = " \x1b[36m 発 言\x1b[m >";
constexpr const char* kCancelled = "\x1b[31m中止しました。\x1b[m";
constexpr size_t kChatLimit = 70;
constexpr size_t kBoardLimit = 70;
constexpr int kBoardLines = 10;
constexpr size_t kOneStatementLimit = 60;

// The dash line under the heading: longer for the chat.
std::string dashLine(GatherStyle style) {
    return "\x1b[33m" + std::string(style == GatherStyle::timeLagChat ? 78 : 72, '-') + "\x1b[m";
}

bool endsInput(const std::string& text) {
    return text.empty() || text == "//";
}

// Adds the user's statement to the gather file, so that the next G of this
// connection shows it among the host's entries.
void appendOwnEntry(const std::string& statement) {
    TextFile file;
    openAppendOrCreate(file, temporaryPath(kGatherFile));
    writeLine(file, "\x1b[33m自分    \x1b[m:" + statement);
    closeFile(file);
}

// Records the body file written so far and moves the counter on.
void storeGather() {
    printLine("");
    if (!bodyStillWritten(bodyFilePath())) {
        return;
    }
    printPrompt("\x1b[32m保管中 ...");
    appendRecord("", "", "", "GATHER", bodyFilePath());
    ++run.bodyCounter;
    printLine(" \x1b[33m保管しました。\x1b[m");
}

// Ends an input in which nothing was taken.
void reportCancelled() {
    printLine("");
    printLine(kCancelled);
}

// Statements one after the other, all in one body file.
void writeChat() {
    printLine("         \x1b[36m発言を\x1b[32m 70\x1b[36m 字以内でどうぞ\x1b[m (\x1b[33m[RET] : 中止\x1b[m)");
    printLine(rulerLine(9, 70, false));
    bool first = true;
    while (true) {
        printPrompt(kStatementPrompt);
        std::string statement = readFieldCommand(kChatLimit, FieldRuler{});
        if (endsInput(statement)) {
            break;
        }
        appendOwnEntry(statement);
        writeBodyLine(statement, first);
        first = false;
    }
    if (first) {
        reportCancelled();
    } else {
        storeGather();
    }
}

// Up to ten lines of one message; the board shows no own entries.
void writeBoardMessage() {
    printLine("");
    printLine(
        "\x1b[36m伝言板\x1b[m :\x1b[36m伝言を\x1b[32m 70\x1b[36m 字、\x1b[32m10\x1b[36m 行以内でどうぞ\x1b[m "
        "(\x1b[33m//:中止\x1b[m)");
    printLine("");
    printLine(rulerLine(8, 70, true));
    int taken = 0;
    while (taken < kBoardLines) {
        printPrompt("\x1b[36m 伝 言\x1b[m >");
        std::string text = readFieldCommand(kBoardLimit, FieldRuler{});
        if (endsInput(text)) {
            break;
        }
        // The first line starts the body file.
        writeBodyLine(text, taken == 0);
        ++taken;
    }
    if (taken == 0) {
        reportCancelled();
    } else {
        storeGather();
    }
}

// A single statement, also shown as an own entry.
void writeOneStatement() {
    printLine("         \x1b[36m発言を\x1b[32m 60\x1b[36m 字以内でどうぞ\x1b[m (\x1b[33m[RET] : 中止\x1b[m)");
    printLine(rulerLine(9, 60, false));
    printPrompt(kStatementPrompt);
    std::string statement = readFieldCommand(kOneStatementLimit, FieldRuler{});
    if (endsInput(statement)) {
        reportCancelled();
        return;
    }
    printLine("");
    printPrompt("\x1b[32m保管中 ...");
    appendOwnEntry(statement);
    writeBodyLine(statement, true);
    if (!bodyStillWritten(bodyFilePath())) {
        return;
    }
    appendRecord("", "", "", "GATHER", bodyFilePath());
    ++run.bodyCounter;
    printLine(" \x1b[33m保管しました。\x1b[m");
}

}  // namespace

GatherStyle gatherStyle() {
    if (connection.logoutPrompt || connection.chatHost) {
        return GatherStyle::timeLagChat;
    }
    return run.idPrefix == "OTT" ? GatherStyle::oneStatement : GatherStyle::messageBoard;
}

std::string rulerLine(int leadingBlanks, int upTo, bool closing) {
    std::string ruler(static_cast<size_t>(leadingBlanks), ' ');
    ruler += "\x1b[36m1\x1b[34m---+---\x1b[36m10";
    for (int column = 20; column <= upTo; column += 10) {
        ruler += "\x1b[34m----+---\x1b[36m" + numberToText(column);
    }
    if (closing) {
        ruler += "\x1b[m";
    }
    return ruler;
}

void showTemporaryFile(const std::string& name) {
    if (!printTextFile(temporaryPath(name))) {
        printLine("\x1b[31mメッセージはありません。\x1b[m");
    }
}

void writeBodyLine(const std::string& text, bool fresh) {
    TextFile file;
    if (fresh) {
        createNewFile(file, bodyFilePath());
    } else {
        openBodyAppend(file, bodyFilePath());
    }
    writeLine(file, text);
    closeFile(file);
    if (fresh) {
        noteBodyWritten(bodyFilePath());
    }
}

void gather() {
    GatherStyle style = gatherStyle();
    if (style == GatherStyle::timeLagChat) {
        printLine("\x1b[32m時差チャット\x1b[m");
    } else {
        printLine("\x1b[32m伝言板\x1b[m");
    }
    printLine(dashLine(style));
    showTemporaryFile(kGatherFile);
    printLine(dashLine(style));
    if (run.converter.gather && freshBodyFile()) {
        switch (style) {
            case GatherStyle::timeLagChat:
                writeChat();
                break;
            case GatherStyle::messageBoard:
                writeBoardMessage();
                break;
            case GatherStyle::oneStatement:
                writeOneStatement();
                break;
        }
    }
    printLine("");
}
