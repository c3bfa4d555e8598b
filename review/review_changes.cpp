// The review's changes to what a net sends: a body edited, a record
// withdrawn with its body, an unrecorded body deleted.
#include <algorithm>

#include "console/conversions.h"
#include "console/editor.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/request_file.h"
#include "platform/platform.h"
#include "review/request_rewrite.h"
#include "review/review_state.h"

namespace {

// "依頼 n", as the list numbers it.
std::string entryName(size_t n) {
    return "依頼 " + numberToText(static_cast<long>(n));
}

// The (Y/[N]) question; true only for "Y".
bool confirmed(const std::string& question) {
    printPrompt("\x1b[36m" + question + "\x1b[m (Y/\x1b[33m[N]\x1b[m) >");
    const std::string answer = upperCase(readCommand());
    printLine("");
    if (answer == "Y") {
        return true;
    }
    printLine("  \x1b[31m中止します。\x1b[m");
    printLine("");
    return false;
}

// Whether any record but the one at index names the file.
bool namedByAnotherRecord(const std::string& path, size_t index) {
    const std::string name = foldedName(path);
    const std::vector<RequestRecord>& records = review.requestFile.records;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i != index &&
            std::any_of(records[i].lines.begin(), records[i].lines.end(), [&name](const std::string& line) {
                return line.size() > 6 && foldedName(line.substr(6)) == name;
            })) {
            return true;
        }
    }
    return false;
}

// Whether the path is a body file of this net: its directory is the text
// directory itself (the same directory however it is spelled, not one
// below it) and its name, whole, is that of a body file.
bool isOwnBodyFile(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    const std::string directory = separator == std::string::npos ? "" : path.substr(0, separator + 1);
    const std::string name = path.substr(directory.size());
    return name == bareFileName(name) && isBodyFileName(name) &&
           sameFile(directory.empty() ? "." : directory, run.textDirectory.empty() ? "." : run.textDirectory);
}

// Takes record n out of the request file and deletes its body.
void withdrawRecord(size_t n) {
    if (review.requestFile.anyBroken()) {
        printRefusedRewrite();
        return;
    }
    if (!confirmed(entryName(n) + " (" + recordEntry(n).kind() + ") を取り消しますか？")) {
        return;
    }
    // The record goes first: should the body's deletion not happen, the
    // body is only left over, and the next review lists it as unrecorded.
    const std::string body = recordEntry(n).bodyFile();
    if (!replaceRequestFile(review.requestFile.withoutRecord(n - 1))) {
        return;
    }
    // Only a body file of this net is deleted, never a file a hand-made
    // record names elsewhere, nor one that another record still names.
    const bool own = !body.empty() && isOwnBodyFile(body);
    if (own && !namedByAnotherRecord(body, n - 1)) {
        eraseIfExists(body);
    }
    printLine("  \x1b[33m" + entryName(n) + " を取り消しました。\x1b[m");
    if (!body.empty() && !own && pathIsTaken(body)) {
        printLine("  \x1b[33m" + body +
                  " はテキストディレクトリの本文ファイルではないので、削除せずに残しました。\x1b[m");
    }
    printLine("");
    reloadReview();
    printReviewList();
}

// Deletes unrecorded body n; the request file is not touched.
void deleteUnrecorded(size_t n) {
    const std::string path = unrecordedEntry(n);
    if (!confirmed(path + " を削除しますか？")) {
        return;
    }
    eraseIfExists(path);
    printLine("  \x1b[33m" + path + " を削除しました。\x1b[m");
    printLine("");
    reloadReview();
    printReviewList();
}

}  // namespace

void editEntry(size_t n) {
    if (!editorAvailable()) {
        return;
    }
    if (isRecordEntry(n) && recordEntry(n).broken()) {
        printRefusedRewrite();
        return;
    }
    const std::string body = entryBodyFile(n);
    if (body.empty()) {
        printLine("  \x1b[31m" + entryName(n) + " には本文がありません。\x1b[m");
        printLine("");
        return;
    }
    if (reportUnreadableBody(body)) {
        return;
    }
    // The record stays as it is: it names the same file after the editor.
    // A failed editor may have left the body as it was or half written:
    // only its own lines are shown, never that the body was edited.
    if (!runEditor(run.editorName, body)) {
        printLine("");
        return;
    }
    if (fileCanBeRead(body)) {
        printLine("  \x1b[33m" + body + " を編集しました。\x1b[m");
        printLine("");
    } else {
        reportUnreadableBody(body);
    }
}

void withdrawEntry(size_t n) {
    if (isRecordEntry(n)) {
        withdrawRecord(n);
    } else {
        deleteUnrecorded(n);
    }
}
