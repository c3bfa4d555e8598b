// Upload requests (file board U): a file of the upload directory with a
// comment and an optional detail text, recorded as an UP request.
#include "host/upload.h"

#include <algorithm>

#include "console/file_list.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/request_file.h"
#include "platform/platform.h"

namespace {

constexpr const char* kUploadAborted = "  \x1b[31mアップロードを中止しました。\x1b[m";

// A name with wildcards would pass the directory search but name no single
// file in the record, so only plain names count as present.
bool uploadFilePresent(const std::string& name, const std::string& path) {
    if (name.find_first_of("*?") != std::string::npos) {
        return false;
    }
    return countFiles(path) > 0;
}

// The typed name with each of its components spelled as the directory
// holds it: "demo.txt" typed for DEMO.TXT must record DEMO.TXT, the name a
// case-sensitive file system knows.
std::string nameAsStored(const std::string& name) {
    const std::string resolved = systemPath(run.uploadDirectory + name);
    size_t components =
        1 + std::count_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; });
    size_t start = resolved.size();
    while (components > 0 && start > 0) {
        --start;
        if (resolved[start] == '/' || resolved[start] == '\\') {
            --components;
        }
    }
    if (components == 0) {
        ++start;
    }
    return resolved.substr(start);
}

// The optional detail text; true when a body file was kept for the record.
// Without an editor the upload goes on without it.
bool writeDetailText() {
    if (!editorAvailable() || !freshBodyFile()) {
        return false;
    }
    editBody();
    const std::string body = bodyFilePath();
    if (!fileCanBeRead(body)) {
        return false;
    }
    noteBodyWritten(body);
    printLine("");
    const WriteChoice choice = writeChoiceOf(askWriteConfirmation());
    if (choice == WriteChoice::abort) {
        eraseIfExists(body);
        printLine("");
        printLine("  \x1b[31m書き込みを中止しました。\x1b[m");
        return false;
    }
    if (choice == WriteChoice::withSignUp) {
        appendSignUp(body);
    }
    return true;
}

}  // namespace

// Name, comment, optional detail text and the registration question.
void uploadRequest(const std::string& boardText) {
    // The ruler shows the 12 columns of a name as the file list shows it; a
    // longer name is taken all the same.
    constexpr size_t kNameRuler = 12;
    printPrompt("\x1b[36mﾌｧｲﾙ名\x1b[m >" + std::string(kNameRuler, '_'));
    printPrompt("\r\x1b[36mﾌｧｲﾙ名\x1b[m >");
    const std::string typed = readFieldCommand(kMaxLine, FieldRuler{kNameRuler});
    printLine("");
    if (typed.empty()) {
        return;
    }
    // Refused at once, so that no comment is typed for a file that is not there.
    if (!uploadFilePresent(typed, run.uploadDirectory + typed)) {
        printLine("  \x1b[31m" + run.uploadDirectory + typed + " が見つかりません。\x1b[m");
        printLine(kUploadAborted);
        printLine("");
        return;
    }
    const std::string uploadPath = run.uploadDirectory + nameAsStored(typed);
    constexpr size_t kCommentLimit = 48;
    printPrompt("\x1b[36mｺﾒﾝﾄ\x1b[m >" + std::string(kCommentLimit, '_'));
    printPrompt("\r\x1b[36mｺﾒﾝﾄ\x1b[m >");
    const std::string comment = readFieldCommand(kCommentLimit, FieldRuler{kCommentLimit});
    printLine("");
    printPrompt("\x1b[36m詳細説明文を書きますか？\x1b[m (\x1b[33m[Y]\x1b[m/N) >");
    const bool detailWanted = upperCase(readCommand()) != "N";
    printLine("");
    const bool detailKept = detailWanted && writeDetailText();
    if (detailWanted) {
        printLine("");
    }
    printPrompt("\x1b[36m登録してよろしいですか？\x1b[m (\x1b[33m[Y]\x1b[m/N) >");
    const std::string answer = upperCase(readCommand());
    printLine("");
    const std::string body = bodyFilePath();
    if (answer == "N") {
        if (detailKept) {
            eraseIfExists(body);
        }
        printLine("");
        printLine(kUploadAborted);
        printLine("");
        return;
    }
    if (detailKept && !bodyStillWritten(body)) {
        return;
    }
    appendRecord(comment, boardText, detailKept ? body : "", "UP", uploadPath);
    if (detailKept) {
        ++run.bodyCounter;
    }
    printWritten();
}
