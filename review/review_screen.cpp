// The review screen: the list of the pending requests, and the commands
// that show, edit, withdraw or record them, until Q or Return.
#include "review/review_screen.h"

#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "host/request_file.h"
#include "platform/platform.h"
#include "review/review_state.h"

ReviewState review;

namespace {

// The commands that take an entry number, as a table that feeds the
// dispatch and the help alike.
struct EntryCommand {
    const char* letter;
    void (*carryOut)(size_t n);
    const char* help;
};

constexpr EntryCommand kEntryCommands[] = {
    {"E", editEntry, "  \x1b[33mE n\x1b[m: n の本文をエディタで直す"},
    {"D", withdrawEntry, "  \x1b[33mD n\x1b[m: n を取り消す（本文も削除）"},
    {"A", recordEntryBody, "  \x1b[33mA n\x1b[m: 未登録の本文 n を依頼にする"},
};

// The help of "?", in the style of the host menus.
void printReviewHelp() {
    printLine("  \x1b[33mn  \x1b[m: n の依頼と本文を見る");
    for (const EntryCommand& command : kEntryCommands) {
        printLine(command.help);
    }
    printLine("  \x1b[33mL  \x1b[m: 一覧を見る");
    printLine("  \x1b[33m?  \x1b[m: このヘルプを呼び出す");
    printLine("  \x1b[33mQ  \x1b[m: 終わる");
    printLine("");
}

// The entry number after a command letter; 0 when it names no entry.
size_t entryNumber(const std::string& text) {
    if (text.find_first_not_of(" \t") == std::string::npos) {
        return 0;
    }
    int32_t n = textToNumber(text);
    return n >= 1 && static_cast<size_t>(n) <= reviewEntryCount() ? static_cast<size_t>(n) : 0;
}

// The line for a number that names no entry.
void refuseNumber() {
    printLine("  \x1b[31m番号の指定が違います。\x1b[m");
    printLine("");
}

// Carries out one command; false when the review ends.
bool carryOut(const std::string& command) {
    if (command.empty() || command == "Q") {
        return false;
    }
    if (command == "?") {
        printReviewHelp();
        return true;
    }
    if (command == "L") {
        printReviewList();
        return true;
    }
    for (const EntryCommand& entry : kEntryCommands) {
        if (command.starts_with(entry.letter)) {
            if (size_t n = entryNumber(command.substr(1)); n != 0) {
                entry.carryOut(n);
            } else {
                refuseNumber();
            }
            return true;
        }
    }
    if (command.find_first_not_of("0123456789 ") == std::string::npos) {
        if (size_t n = entryNumber(command); n != 0) {
            showEntry(n);
        } else {
            refuseNumber();
        }
    }
    return true;
}

}  // namespace

void reloadReview() {
    const std::string path = requestFilePath();
    if (uint16_t result = readRequestFile(path, review.requestFile); result != 0) {
        printErrorLine("  \x1b[31m" + path + " を読めません。\x1b[m");
        terminate(1);
    }
    review.unrecorded = reviewUnrecordedBodies(review.requestFile);
}

size_t reviewEntryCount() {
    return review.requestFile.records.size() + review.unrecorded.size();
}

bool isRecordEntry(size_t n) {
    return n <= review.requestFile.records.size();
}

const RequestRecord& recordEntry(size_t n) {
    return review.requestFile.records.at(n - 1);
}

const std::string& unrecordedEntry(size_t n) {
    return review.unrecorded.at(n - 1 - review.requestFile.records.size());
}

std::string entryBodyFile(size_t n) {
    return isRecordEntry(n) ? recordEntry(n).bodyFile() : unrecordedEntry(n);
}

void reviewRequests(void (*learnRequestKinds)()) {
    review.learnRequestKinds = learnRequestKinds;
    reloadReview();
    printReviewList();
    for (;;) {
        printPrompt("\x1b[36m依頼\x1b[m (\x1b[33mn,E n,D n,A n,L,?,Q\x1b[m) >");
        std::string command = upperCase(readCommand());
        printLine("");
        command.erase(0, command.find_first_not_of(' '));
        if (!carryOut(command)) {
            return;
        }
    }
}
