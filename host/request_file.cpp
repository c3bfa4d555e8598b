// The request file, the numbered body files beside it and the composing
// dialogue that every editor-based request shares: title, editor, write
// confirmation, sign-up and the six-line record.
#include "host/request_file.h"

#include <algorithm>
#include <vector>

#include "console/conversions.h"
#include "console/editor.h"
#include "console/file_list.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "platform/platform.h"

namespace {

constexpr const char* kAborted = "  \x1b[31m書き込みを中止しました。\x1b[m";
constexpr const char* kWritten = "  \x1b[33m書き込みました。\x1b[m";

// An old editor's end mark 0x1A at the end of the request file would hide
// every record appended after it, from the converter as from QLM: the marks
// are cut off before the record is written, and a failed write cuts back to
// there.
void takeOffEndMark(TextFile& request) {
    int reader = -1;
    if (request.sizeAtOpen == 0 || openFileHandle(request.path, OpenMode::read, reader) != 0) {
        return;
    }
    int64_t end = request.sizeAtOpen;
    char byte = 0;
    size_t count = 0;
    while (end > 0 && readFileHandleAt(reader, end - 1, &byte, 1, count) == 0 && count == 1 &&
           byte == '\x1a') {
        --end;
    }
    closeFileHandle(reader);
    if (end < request.sizeAtOpen) {
        if (uint16_t result = truncateFileHandle(request.handle, end); result != 0) {
            runTimeError(result);
        }
        request.sizeAtOpen = end;
    }
}

// The body file as noted when it was written.
struct NotedBody {
    std::string path;
    FileIdentity identity;
};
NotedBody notedBody;

// Prints the abort line between two empty lines.
void reportAborted() {
    printLine("");
    printLine(kAborted);
    printLine("");
}

}  // namespace

// The text directory directly followed by the ID prefix, nothing between.
std::string workBaseName() {
    return run.textDirectory + run.idPrefix;
}

// The request file beside the body files.
std::string requestFilePath() {
    return workBaseName() + ".SIM";
}

// The lock file of the one-run-at-a-time lock, beside the request file.
std::string lockFilePath() {
    return workBaseName() + ".LCK";
}

// The body file of the record about to be written: the counter names it.
std::string bodyFilePath() {
    return workBaseName() + "_" + numberToText(run.bodyCounter) + ".TXT";
}

std::string bareFileName(const std::string& path) {
    size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Letters folded: how a record's body file is told however its directory
// and its name were spelled.
std::string foldedName(const std::string& path) {
    return upperCase(bareFileName(path));
}

bool isBodyFileName(const std::string& path) {
    const std::string name = foldedName(path);
    const std::string stem = foldedName(workBaseName()) + "_";
    if (!name.starts_with(stem) || !name.ends_with(".TXT")) {
        return false;
    }
    std::string number = name.substr(stem.size(), name.size() - stem.size() - 4);
    return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> bodyFilesNotNamedIn(const std::vector<std::string>& lines) {
    // Every value counts, not only FILE and RES: a body file that anything
    // in the request file may name is never called unrecorded.
    std::vector<std::string> named;
    for (const std::string& line : lines) {
        if (line.size() > 6) {
            named.push_back(foldedName(line.substr(6)));
        }
    }
    std::vector<std::string> unrecorded;
    for (const FileEntry& entry : listFiles(workBaseName() + "_*.TXT")) {
        if (!entry.isEnd && isBodyFileName(entry.path) &&
            std::find(named.begin(), named.end(), foldedName(entry.path)) == named.end()) {
            unrecorded.push_back(entry.path);
        }
    }
    return unrecorded;
}

// Whether the net has a sign-up line at all (literal text or file).
bool signUpConfigured() {
    return run.signUpKind != signUpNone;
}

// The editor leaves no file when the user quits without saving, so whether
// the file opens is the only sign of what happened.
bool fileCanBeRead(const std::string& path) {
    TextFile file;
    if (assignFile(file, path) != 0 || openRead(file) != 0) {
        return false;
    }
    closeFile(file);
    return true;
}

// A missing editor is told before anything is typed for the request.
bool editorAvailable() {
    const std::string missing = missingEditorProgram(run.editorName);
    if (missing.empty()) {
        return true;
    }
    printLine("  \x1b[31mエディタ " + missing + " が見つかりません。\x1b[m");
    printLine("");
    return false;
}

// Draws the underscore field and puts the cursor back at its start; the
// title takes no more than the field shows.
std::string readTitle() {
    constexpr size_t kTitleLimit = 68;
    printPrompt("\x1b[36mﾀｲﾄﾙ\x1b[m >" + std::string(kTitleLimit, '_') + "\r\x1b[36mﾀｲﾄﾙ\x1b[m >");
    return readFieldCommand(kTitleLimit, FieldRuler{kTitleLimit});
}

// An existing body file may be named by a record or hold a text saved
// before a hang-up: it is never reused, the counter steps past it.
bool freshBodyFile() {
    while (run.bodyCounter <= kLastBodyNumber && pathIsTaken(bodyFilePath())) {
        ++run.bodyCounter;
    }
    if (run.bodyCounter <= kLastBodyNumber) {
        return true;
    }
    printLine("");
    printLine("  \x1b[31m" + workBaseName() + "_*.TXT の番号が残っていないため、書き込めません。\x1b[m");
    printLine("");
    return false;
}

std::string preparedBody(const std::string& bodyPath) {
    std::string bytes;
    return readFileBytes(bodyPath, bytes) ? bytes : std::string();
}

bool bodyLeftUnchanged(const std::string& bodyPath, const std::string& prepared) {
    std::string edited;
    if (prepared.empty() || !readFileBytes(bodyPath, edited) || edited != prepared) {
        return false;
    }
    eraseIfExists(bodyPath);
    printLine("");
    printLine("  \x1b[31m本文が変更されていないので、書き込みを中止しました。\x1b[m");
    printLine("");
    return true;
}

// Runs the configured editor on the current body file.
void editBody() {
    runEditor(run.editorName, bodyFilePath());
}

// "/W" is offered only when there is a sign-up to leave out.
std::string askWriteConfirmation() {
    printPrompt("\x1b[36m書き込みますか？\x1b[m (\x1b[33m[Y]\x1b[m");
    if (signUpConfigured()) {
        printPrompt("/W");
    }
    printPrompt("/N) >");
    return upperCase(readCommand());
}

// Only "N" aborts; the empty answer takes the default, with the sign-up.
WriteChoice writeChoiceOf(const std::string& answer) {
    if (answer == "N") {
        return WriteChoice::abort;
    }
    return answer == "W" ? WriteChoice::withoutSignUp : WriteChoice::withSignUp;
}

WriteChoice confirmWrite() {
    printLine("");
    const std::string answer = askWriteConfirmation();
    printLine("");
    return writeChoiceOf(answer);
}

void noteBodyWritten(const std::string& bodyPath) {
    notedBody = {bodyPath, fileIdentity(bodyPath)};
}

// A body deleted meanwhile would be made again by the sign-up, and a link
// put in its place would send the file it names: neither is recorded.
bool bodyStillWritten(const std::string& bodyPath) {
    const FileIdentity now = fileIdentity(bodyPath);
    const FileIdentity& noted = notedBody.identity;
    if (now.regular && noted.regular && notedBody.path == bodyPath && now.device == noted.device &&
        now.inode == noted.inode) {
        return true;
    }
    if (now.present) {
        printLine("  \x1b[31m本文ファイル(" + bodyPath +
                  ")が別のファイルに置き換わったので、書き込みを中止しました。\x1b[m");
    } else {
        printLine("  \x1b[31m本文ファイル(" + bodyPath + ")がなくなったので、書き込みを中止しました。\x1b[m");
    }
    printLine("");
    return false;
}

// An empty line, the sign-up lines and the "//" end mark after the body.
void appendSignUp(const std::string& bodyPath) {
    if (!signUpConfigured()) {
        return;
    }
    std::vector<std::string> lines;
    if (run.signUpKind == signUpLiteral) {
        lines.push_back(run.signUpText);
    } else if (!readAllLines(run.signUpText, lines)) {
        // A missing sign-up file adds no lines of its own, only the end mark.
        lines.clear();
    }
    TextFile body;
    openBodyAppend(body, bodyPath);
    writeLine(body, "");
    for (const std::string& line : lines) {
        writeLine(body, line);
    }
    // The body ends with "//" exactly once, also when the sign-up brings it.
    if (lines.empty() || lines.back() != "//") {
        writeLine(body, "//");
    }
    closeFile(body);
}

bool finishBody(const std::string& bodyPath, WriteChoice choice) {
    if (!bodyStillWritten(bodyPath)) {
        return false;
    }
    if (choice == WriteChoice::withSignUp) {
        appendSignUp(bodyPath);
    }
    // The sign-up makes a body deleted since the first look anew.
    return bodyStillWritten(bodyPath);
}

// Appends the six-line record, creating the request file for the first one.
void appendRecord(const std::string& title, const std::string& board, const std::string& res,
                  const std::string& kind, const std::string& file) {
    // One open and one close: the text-file layer writes the six lines at
    // the close, so a failed write leaves the earlier records and no part of
    // this one.
    TextFile request;
    openAppendOrCreate(request, requestFilePath());
    takeOffEndMark(request);
    writeLine(request, "TITLE:" + title);
    writeLine(request, "BOARD:" + board);
    writeLine(request, "RES  :" + res);
    writeLine(request, "TYPE :" + kind);
    writeLine(request, "FILE :" + file);
    writeLine(request, "");
    closeFile(request);
}

// The success line that ends every request.
void printWritten() {
    printLine(kWritten);
    printLine("");
}

// The abort line for a request given up at its confirmation.
void printAborted() {
    printLine(kAborted);
    printLine("");
}

// Editor, confirmation, sign-up, record; the counter advances only after the record.
bool compose(const std::string& title, const std::string& board, const std::string& res,
             const std::string& kind) {
    if (!freshBodyFile()) {
        return false;
    }
    editBody();
    const std::string body = bodyFilePath();
    if (!fileCanBeRead(body)) {
        reportAborted();
        return false;
    }
    noteBodyWritten(body);
    const WriteChoice choice = confirmWrite();
    if (choice == WriteChoice::abort) {
        eraseIfExists(body);
        reportAborted();
        return false;
    }
    if (!finishBody(body, choice)) {
        return false;
    }
    appendRecord(title, board, res, kind, body);
    ++run.bodyCounter;
    printWritten();
    return true;
}
