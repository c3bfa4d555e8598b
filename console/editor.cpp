// The external editor, started on a body file through the command
// processor.
#include "console/editor.h"

#include "console/pager.h"
#include "platform/platform.h"

namespace {

// The path as one shell word: single quotes, each quote written as '\''.
std::string shellWord(const std::string& path) {
    std::string word = "'";
    for (char c : path) {
        if (c == '\\') {
            word += '/';
        } else if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
}

const char* startErrorMessage(uint16_t code) {
    switch (code) {
        case 2:
            return "ファイルが見つかりません。";
        case 3:
            return "パスが見つかりません。";
        case 5:
            return "アクセスができません。";
        case 6:
            return "無効なハンドルです。";
        case 8:
            return "メモリ不足です。";
        case 10:
            return "無効な環境です。";
        case 11:
            return "無効な書式です。";
        case 18:
            return "これ以上ファイルはありません。";
        default:
            return nullptr;
    }
}

}  // namespace

void runEditor(const std::string& editorName, const std::string& filePath) {
    uint16_t startError = runCommandLine(editorName + " " + shellWord(filePath));
    if (lastExitStatus() != 0) {
        printDirect("  \x1b[31mエディタ異常終了。\x1b[m");
    }
    if (startError != 0) {
        printDirect("  \x1b[31mエディタ起動エラー。");
        printDirect("");
        if (const char* message = startErrorMessage(startError)) {
            printDirect(message);
        }
        printDirect("\x1b[m");
        printDirect("  \x1b[30;41m本ソフトを終了させてください。\x1b[m");
    }
}
