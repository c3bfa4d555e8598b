// qlm-edit: the editor QLM runs on a body file. Body files are Shift-JIS
// with CR LF line ends; the user's editor works in the terminal's character
// set with LF line ends. The wrapper converts a copy, runs $VISUAL, else
// $EDITOR, else vi on it, and converts the result back. QLM learns from the
// body file alone whether something was written, so a body file that did
// not exist and was not saved still does not exist afterwards, and one that
// was left unchanged is not touched.
#include <clocale>
#include <set>
#include <string>
#include <vector>

#include "console/product.h"
#include "tools/edit/edit_charset.h"
#include "tools/edit/edit_names.h"
#include "tools/edit/edit_system.h"

namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// A message of the wrapper, in the terminal's character set.
void say(const std::u8string& text) {
    writeMessage(toTerminal(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
}
void say(const std::string& ascii) {
    writeMessage(ascii);
}

// Body file bytes as the editor should see them: the text up to a Ctrl-Z
// (the end of a DOS text), CR LF turned into LF.
std::string toEditorLines(const std::string& bytes) {
    std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines.push_back(text[i]);
    }
    return lines;
}

// Editor lines as a body file holds them: every line ends in CR LF,
// including a last line the editor left open.
std::string toBodyLines(const std::string& text) {
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            lines.push_back('\r');
        lines.push_back(text[i]);
    }
    if (!lines.empty() && lines.back() != '\n')
        lines += "\r\n";
    return lines;
}

// "3, 7": the line numbers, each once.
std::string lineList(const std::vector<int>& lines) {
    std::set<int> distinct(lines.begin(), lines.end());
    std::string text;
    for (int line : distinct)
        text += (text.empty() ? "" : ", ") + std::to_string(line);
    return text;
}

// The character itself, where the terminal can show it.
std::string shownCharacter(char32_t c, const std::string& charset) {
    Encoded shown = encodeText(std::u32string(1, c), charset);
    if (!shown.failures.empty() || c < 0x20)
        return "";
    return " \"" + shown.bytes + "\"";
}

// Lists each character once, with its name and the lines it is on.
void reportCharacters(const std::vector<Unencodable>& failures, const std::string& charset) {
    std::vector<char32_t> order;
    for (const Unencodable& failure : failures) {
        bool seen = false;
        for (char32_t c : order)
            seen = seen || c == failure.codePoint;
        if (!seen)
            order.push_back(failure.codePoint);
    }
    for (char32_t c : order) {
        std::vector<int> lines;
        for (const Unencodable& failure : failures)
            if (failure.codePoint == c)
                lines.push_back(failure.line);
        say("  " + describeCodePoint(c) + shownCharacter(c, charset));
        say(u8"  (行 ");
        say(lineList(lines) + ")\n");
    }
}

// The body file's text for the editor, in the terminal's character set;
// false when the terminal cannot show some of it.
bool prepareCopy(const std::string& bodyBytes, const std::string& charset, std::string& copy) {
    std::string lines = toEditorLines(bodyBytes);
    if (isShiftJis(charset)) {
        copy = lines;
        return true;
    }
    Decoded decoded = decodeText(lines, "CP932");
    if (!decoded.invalidLines.empty()) {
        say(u8"qlm-edit: Shift-JIS として読めないバイトを U+FFFD (�) にしました (行 ");
        say(lineList(decoded.invalidLines) + ")\n");
    }
    Encoded encoded = encodeText(decoded.text, charset);
    if (!encoded.failures.empty()) {
        say(u8"qlm-edit: 本文に、端末の文字コード (" + std::u8string(charset.begin(), charset.end()) +
            u8") で表せない文字があります:\n");
        reportCharacters(encoded.failures, "UTF-8");
        return false;
    }
    copy = encoded.bytes;
    return true;
}

// The edited copy as body file bytes; false (with the characters reported)
// when Shift-JIS cannot hold some of it.
bool convertBack(const std::string& edited, const std::string& charset, std::string& body) {
    if (isShiftJis(charset)) {
        body = toBodyLines(edited);
        return true;
    }
    Decoded decoded = decodeText(edited, charset);
    // A byte-order mark some editors write is no part of the text.
    if (!decoded.text.empty() && decoded.text.front() == U'\uFEFF')
        decoded.text.erase(0, 1);
    // Bytes that are not valid in the terminal's set became U+FFFD, which
    // Shift-JIS cannot hold either: they are reported with the rest.
    Encoded encoded = encodeText(decoded.text, "CP932");
    if (!encoded.failures.empty()) {
        say(u8"\nqlm-edit: 次の文字は Shift-JIS で表せないため、書き込めません:\n");
        reportCharacters(encoded.failures, charset);
        return false;
    }
    body = toBodyLines(encoded.bytes);
    return true;
}

// The last path component.
std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int editBody(const std::string& bodyPath) {
    const std::string charset = terminalCharset();
    std::string bodyBytes, error;
    FileState state = readWholeFile(bodyPath, bodyBytes, error);
    if (state == FileState::unreadable) {
        say(u8"qlm-edit: " + std::u8string(bodyPath.begin(), bodyPath.end()) + u8" を読めません: ");
        say(error + "\n");
        return kFailure;
    }
    const bool existed = state == FileState::present;
    std::string copy;
    if (existed && !prepareCopy(bodyBytes, charset, copy))
        return kFailure;

    std::string directory = makeWorkDirectory(error);
    if (directory.empty()) {
        say(u8"qlm-edit: 作業ディレクトリを作れません: ");
        say(error + "\n");
        return kFailure;
    }
    const std::string workPath = directory + "/" + baseName(bodyPath);
    if (existed && !writeNewFile(workPath, copy, error)) {
        say(u8"qlm-edit: 作業ファイルを書けません: ");
        say(error + "\n");
        removeWorkDirectory(directory, workPath);
        return kFailure;
    }

    const std::string editor = editorCommand();
    while (true) {
        int status = runEditorCommand(editor, workPath);
        if (status == 127) {
            say(u8"qlm-edit: エディタを起動できません: ");
            say(editor + "\n");
        }
        std::string edited;
        FileState result = readWholeFile(workPath, edited, error);
        // Not saved (or the copy removed): the body file stays as it was.
        if (result == FileState::missing || (existed && result == FileState::present && edited == copy)) {
            removeWorkDirectory(directory, workPath);
            return status;
        }
        std::string body;
        if (result == FileState::present && convertBack(edited, charset, body)) {
            if (!replaceFile(bodyPath, body, error)) {
                say(u8"qlm-edit: " + std::u8string(bodyPath.begin(), bodyPath.end()) + u8" を書けません: ");
                say(error + "\n" + workPath + "\n");
                return kFailure;
            }
            removeWorkDirectory(directory, workPath);
            return status;
        }
        if (result == FileState::unreadable) {
            say(u8"qlm-edit: 作業ファイルを読めません: ");
            say(error + "\n");
        }
        // Back into the editor with the text as the user left it.
        say(u8"直してください。Return キーでエディタに戻ります。");
        if (!waitForAnswerLine()) {
            say(u8"\nqlm-edit: "
                u8"入力が終わったので、本文はそのままにします。編集した文章は次のファイルにあります:\n");
            say("  " + workPath + "\n");
            return kFailure;
        }
    }
}

// The usage lines and the options, for --help and the usage error.
void showUsage() {
    say(u8"使い方: qlm-edit 本文ファイル\n"
        u8"        qlm-edit --help | --version\n"
        u8"  本文ファイル (Shift-JIS、CR LF) を端末の文字コードにして $VISUAL、なければ $EDITOR、\n"
        u8"  なければ vi で編集し、Shift-JIS に戻して書きます。\n"
        u8"  -h, --help     この使い方を表示します。\n"
        u8"  -V, --version  プログラム名と版数を表示します。\n"
        u8"終了ステータス: 0 正常終了、1 本文を書けなかった、2 パラメータの誤り、\n"
        u8"                そのほかはエディタの終了ステータス\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const std::string argument = argc == 2 ? argv[1] : "";
    if (argument == "-h" || argument == "--help") {
        showUsage();
        return 0;
    }
    if (argument == "-V" || argument == "--version") {
        say(std::string("qlm-edit ") + kProductVersion + "\n");
        return 0;
    }
    // Exactly one body file; a word beginning with "-" is an option this
    // program does not know, never a file name.
    if (argc != 2 || argument.empty() || argument[0] == '-') {
        say(u8"qlm-edit: パラメータが違います。\n");
        showUsage();
        return kUsageError;
    }
    return editBody(argument);
}
