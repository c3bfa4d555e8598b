// One board's file list: the file-list capture, the download screen with its
// board menu, and the file loop that turns a chosen entry into a DOWN record.
#include "host/download_screen.h"

#include "console/conversions.h"
#include "console/escape_sequences.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/connection.h"
#include "host/host_prompt.h"
#include "host/reader.h"
#include "host/request_file.h"

namespace {

constexpr const char* kBoardHeadingMark = "検索中 ...";
constexpr const char* kEntryRule =
    "\x1b[33m=============================================================\x1b[m";

// Bytes from the 1-based position; nothing when the entry ends before it.
std::string entryField(const std::string& entry, size_t from, size_t length) {
    if (from - 1 >= entry.size()) {
        return "";
    }
    return entry.substr(from - 1, length);
}

// Binds and opens a file-list file for reading; false when it cannot be opened.
bool openList(TextFile& file, const std::string& path) {
    reportInputError(assignFile(file, path));
    return openRead(file) == 0;
}

// Reads the next line of a file-list file.
std::string nextListLine(TextFile& file) {
    std::string line;
    reportInputError(readLine(file, line));
    return line;
}

// Prints the whole file-list file, after clearing the screen when header
// flush is on; false when the file cannot be opened.
bool showList(const std::string& path) {
    TextFile file;
    if (!openList(file, path)) {
        return false;
    }
    if (run.headerFlush) {
        printPrompt("\x1b[2J");
        run.pageLineCounter = 0;
    }
    while (!endOfFile(file)) {
        printLine(nextListLine(file));
    }
    closeFile(file);
    return true;
}

// Shows one entry between the two rules.
void showEntry(const std::string& entry) {
    FileEntryFields fields = cutFileEntry(entry);
    printLine(kEntryRule);
    printLine("\x1b[32mファイル名\x1b[m : \x1b[36m" + fields.name + "\x1b[m");
    printLine("\x1b[32mブロック数\x1b[m : \x1b[32m" + fields.blocks + "\x1b[m");
    printLine("\x1b[32mコメント\x1b[m   : " + fields.comment);
    printLine(kEntryRule);
    printLine("");
}

// Records a download of the entry's name field as shown. A name that is
// not a plain one (a directory in it, "..", a control byte) would have the
// converter fetch or write a file elsewhere: it is refused, named without
// its controls and trailing blanks, and the next entry follows as after a
// request.
void requestDownload(int board, const std::string& entry) {
    const std::string name = cutFileEntry(entry).name;
    if (!isPlainFileName(name)) {
        std::string shown = withoutControls(name);
        shown.erase(shown.find_last_not_of(' ') + 1);
        printLine("  \x1b[31mファイル名「" + shown +
                  "」にはディレクトリや制御文字が含まれるため、ダウンロードできません。\x1b[m");
        printLine("");
        return;
    }
    appendRecord("", numberToText(board), "", "DOWN", name);
    printLine("  \x1b[33m書き込みました。\x1b[m");
    printLine("");
}

// Offers the entries one by one. The first two lines of the list are its
// headings and the last two its trailer, so an entry is shown only while a
// line follows the look-ahead line.
void runFileLoop(int board, const std::string& path) {
    TextFile file;
    if (!openList(file, path)) {
        return;
    }
    nextListLine(file);
    nextListLine(file);
    std::string current = nextListLine(file);
    std::string lookAhead = nextListLine(file);
    std::string answer;
    while (true) {
        if (answer == "D" || answer == "0") {
            current = lookAhead;
            lookAhead = nextListLine(file);
        }
        if (endOfFile(file)) {
            break;
        }
        showEntry(current);
        printPrompt("\x1b[36mOperation\x1b[m (\x1b[33mD,?,0,Q\x1b[m) >");
        answer = upperCase(readCommand());
        printLine("");
        if (answer == "?") {
            printLine("  \x1b[33mD\x1b[m    : ファイルのダウンロード");
            printLine("  \x1b[33m?\x1b[m    : このヘルプを呼び出す");
            printLine("  \x1b[33mQ\x1b[m    : ダウンロードを中止する");
            printLine("");
        } else if (answer == "D") {
            requestDownload(board, current);
        } else if (answer == "Q") {
            break;
        }
    }
    closeFile(file);
}

// The board menu's prompt; D only when the converter takes downloads.
void promptBoardMenu() {
    printLine("");
    printPrompt("\x1b[36m[RET]\x1b[m:\x1b[32m次ボード ");
    if (run.converter.down) {
        printPrompt("\x1b[36mD\x1b[m:\x1b[32mﾀﾞｳﾝﾛｰﾄﾞ ");
    }
    printPrompt("\x1b[36m?\x1b[m:\x1b[32mﾍﾙﾌﾟ ");
    printPrompt("\x1b[36m0\x1b[m:\x1b[32m中止\x1b[m >");
}

// The board menu's help.
void showBoardMenuHelp() {
    if (run.converter.down) {
        printLine("  \x1b[33mD\x1b[m    : ファイルのダウンロード");
    }
    printLine("  \x1b[33m?\x1b[m    : このヘルプを呼び出す");
    printLine("  \x1b[33m0\x1b[m    : メインプロントに戻る");
    printLine("");
}

}  // namespace

FileEntryFields cutFileEntry(const std::string& entry) {
    // The host writes two layouts; an "A" or "B" in the sixth byte marks the
    // narrow one.
    bool narrow = entry.size() >= 6 && (entry[5] == 'A' || entry[5] == 'B');
    size_t nameAt = narrow ? 8 : 21;
    size_t blocksAt = narrow ? 21 : 39;
    size_t commentAt = narrow ? 32 : 58;
    return {entryField(entry, nameAt, 12), entryField(entry, blocksAt, 6),
            entryField(entry, commentAt, std::string::npos)};
}

int fileBoardNumber(const std::string& heading) {
    size_t hash = heading.find('#');
    if (hash == std::string::npos) {
        return 0;
    }
    return textToNumber(heading.substr(hash + 1, 3));
}

bool captureFileList(int boardFilter, bool fileNews) {
    if (!fileNews || connection.currentLine.find(kBoardHeadingMark) == std::string::npos) {
        return false;
    }
    int board = fileBoardNumber(connection.currentLine);
    bool passes = boardFilter == kEveryBoard ? board != 0 : board == boardFilter;
    if (!passes) {
        return false;
    }
    ++scan.messageCount;
    std::string path = messageFilePath(scan.messageCount);
    TextFile file;
    reportInputError(assignFile(file, path));
    createFile(file);
    printLine(connection.currentLine);
    // The host's list starts one line below its heading; that line is
    // passed over.
    readCaptureLine(connection.currentLine);
    printLine("");
    // The host prompt that ends the list is kept as the list's last line.
    while (!isHostPrompt()) {
        readCaptureLine(connection.currentLine);
        writeLine(file, connection.currentLine);
    }
    closeFile(file);
    showDownloadScreen(board, path);
    return true;
}

void showDownloadScreen(int board, const std::string& listPath) {
    bool showListFirst = true;
    while (true) {
        if (showListFirst && !showList(listPath)) {
            return;
        }
        showListFirst = true;
        promptBoardMenu();
        std::string answer = upperCase(readCommand());
        printLine("");
        if (answer == "?") {
            showBoardMenuHelp();
            showListFirst = false;
        } else if (answer == "0") {
            scan.stop = true;
            return;
        } else if (answer == "D" && run.converter.down) {
            runFileLoop(board, listPath);
            return;
        } else if (answer.empty()) {
            return;
        }
    }
}
