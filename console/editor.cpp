// The external editor, started on a body file through the command
// processor.
#include "console/editor.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "console/file_list.h"
#include "console/pager.h"
#include "platform/platform.h"

namespace {

// Shell words that are no program of their own.
bool isShellBuiltin(const std::string& word) {
    static const std::string_view kBuiltins[] = {"exec", "command", "eval", "time",  "builtin", ".",
                                                 ":",    "!",       "if",   "for",   "while",   "until",
                                                 "case", "cd",      "set",  "export"};
    return std::find(std::begin(kBuiltins), std::end(kBuiltins), word) != std::end(kBuiltins);
}

// The program word of a command: the first word, a single-quoted word
// without its quotes, leading NAME=value assignments stepped over. Nothing
// when the shell would expand, redirect or join that word, or when it is a
// builtin: then only the shell can tell.
std::optional<std::string> commandWord(const std::string& command) {
    size_t position = 0;
    for (;;) {
        position = command.find_first_not_of(" \t", position);
        if (position == std::string::npos) {
            return std::string();
        }
        const size_t quoted = command[position] == '\'' ? 1 : 0;
        const size_t end =
            quoted != 0 ? command.find('\'', position + 1) : command.find_first_of(" \t", position);
        if (end == std::string::npos && quoted != 0) {
            return std::nullopt;
        }
        const size_t after = end == std::string::npos ? command.size() : end + quoted;
        if (after < command.size() && command[after] != ' ' && command[after] != '\t') {
            return std::nullopt;
        }
        std::string word = command.substr(
            position + quoted, (end == std::string::npos ? command.size() : end) - position - quoted);
        if (quoted != 0) {
            return word;
        }
        const size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0 || word.find('/') < equals) {
            if (isShellBuiltin(word) || word.find_first_of("$`\\\"'*?[~;&|<>(){}") != std::string::npos) {
                return std::nullopt;
            }
            return word;
        }
        position = after;
    }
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

// Whether a body the editor saved (its byte-order mark taken off) is UTF-8:
// begun with the mark, or well formed in UTF-8 with a character of three
// bytes or more, as all Japanese is there. Two-byte sequences alone prove
// nothing: half-width katakana pairs of Shift-JIS ("ﾃｽ") read as such.
bool savedInUtf8(std::string_view text, bool marked) {
    if (marked) {
        return true;
    }
    EncodingEvidence evidence;
    weighEncoding(evidence, text);
    return evidence.utf8Valid && std::any_of(text.begin(), text.end(),
                                             [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
}

// An editor that saves in UTF-8 (Notepad does so with a new file, and so
// does any editor started directly in a UTF-8 terminal) would hand the
// converter a body it cannot read: such a body is written back in
// Shift-JIS, a character Shift-JIS lacks as "〓", as a capture's is read.
void takeBodyBackToShiftJis(const std::string& path) {
    std::string bytes;
    if (!readFileBytes(path, bytes)) {
        return;
    }
    std::string_view text(bytes);
    const bool marked = text.starts_with(kUtf8ByteOrderMark);
    if (marked) {
        text.remove_prefix(kUtf8ByteOrderMark.size());
    }
    if (!savedInUtf8(text, marked)) {
        return;
    }
    std::string converted(text.size() * 2, '\0');
    size_t taken = 0;
    bool refused = false;
    converted.resize(
        convertToShiftJis(TextEncoding::utf8, text, true, "〓", converted.data(), taken, refused));
    if (const uint16_t result = replaceFileContents(path, converted); result != 0) {
        printDirect("  \x1b[31m" + path + " を Shift-JIS に直せません（エラーコード " +
                    std::to_string(result) + "）。\x1b[m");
    }
}

}  // namespace

std::string defaultEditorName() {
    return defaultEditorCommand();
}

std::string missingEditorProgram(const std::string& editorName) {
    const std::optional<std::string> word = commandWord(editorName);
    if (!word) {
        return {};
    }
    if (word->empty()) {
        // Without an editor word the shell would run the body file itself.
        return "\"" + editorName + "\"";
    }
    return programExists(*word) ? std::string() : *word;
}

bool runEditor(const std::string& editorName, const std::string& filePath) {
    uint16_t startError = runCommandLine(editorName + " " + commandProcessorPath(filePath));
    const bool failed = lastExitStatus() != 0;
    if (startError == 0) {
        takeBodyBackToShiftJis(filePath);
    }
    if (failed) {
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
    return startError == 0 && !failed;
}
