// The exit handler: a run-time error is explained on the screen and appended
// to ERROR.LOG; an interruption and the end of input each get their line.
#include "console/fatal_error.h"

#include <vector>

#include "console/conversions.h"
#include "console/pager.h"
#include "console/product.h"
#include "platform/platform.h"

namespace {

// Explains how the program ended and, for a run-time error, leaves a record in a log file.
// installErrorHandler keeps the banner and registers exitHandler, which picks the message by the
// kind of ending. A run-time error goes on to reportRunTimeError, which has buildErrorReport
// compose the lines, prints them and then tries up to two directories for the log. The banner is
// shared state: it heads each log entry, so it has to be set before an error is reported.
std::string bannerLine;

// The ranges leave gaps on purpose of the lookup: a code in none of them, such as 0 or 256, yields
// an empty string, and the first line of the report is then blank.
const char* categoryOf(int code) {
    if (code >= 1 && code <= 99) {
        return "    ☆ＤＯＳエラー";
    }
    if (code >= 100 && code <= 149) {
        return "    ☆Ｉ／Ｏエラー";
    }
    if (code >= 150 && code <= 199) {
        return "    ☆クリティカルエラー";
    }
    if (code >= 200 && code <= 255) {
        return "    ☆致命的エラー";
    }
    return "";
}

// Never returns null, so the result can be joined to a string directly. A code may have a category
// but no cause of its own: 7 falls in the first range of categoryOf, yet gets the default text
// here.
const char* causeOf(int code) {
    switch (code) {
        case 2:
            return "ファイルが見つかりません。";
        case 3:
            return "パスが見つかりません。";
        case 4:
            return "ファイルオープン数が大きすぎます。";
        case 5:
            return "ファイルのアクセスが許可されていません。";
        case 6:
            return "無効なファイルハンドルです。";
        case 12:
            return "ファイルアクセスレコードか正しくありません。";
        case 15:
            return "ドライブ番号が無効です。";
        case 16:
            return "カレントディレクトリは削除できません。";
        case 17:
            return "ドライブ名をまたがっての名前の変更はできません。";
        case 100:
            return "ディスク読み込みエラーです。";
        case 101:
            return "ディスク書き込みエラーです。";
        case 102:
            return "外部ファイルに結び付けられていません。";
        case 103:
            return "ファイルがオープンされていません。";
        case 104:
            return "ファイルが入力用にオープンされていません。";
        case 105:
            return "ファイルが出力用にオープンされていません。";
        case 106:
            return "数値書式が正しくありません。";
        case 150:
            return "ディスクがライトプロテクトされています。";
        case 151:
            return "未定義のドライブユニットを指定しています。";
        case 152:
            return "ドライブの準備ができていません。";
        case 153:
            return "コマンド名が正しくありません。";
        case 154:
            return "データのＣＲＣエラーです。";
        case 155:
            return "ドライブリクエストストラクチャの長さが正しくありません。";
        case 156:
            return "ディスクシークエラーです。";
        case 157:
            return "メディアのタイプが正しくありません。";
        case 158:
            return "セクターが見つかりません。";
        case 159:
            return "プリンタの用紙切れです。";
        case 160:
            return "デバイスで書き込みに失敗しました。";
        case 161:
            return "デバイスで読み込みに失敗しました。";
        case 162:
            return "ハードウェアのエラーです。";
        case 200:
            return "ゼロによる乗算を行いました。";
        case 201:
            return "範囲チェックエラーです。";
        case 202:
            return "スタックオーバーフローエラーです。";
        case 203:
            return "ヒープオーバーフローエラーです。";
        case 204:
            return "無効なポインタ演算です。";
        case 205:
            return "浮動小数点のオーバーフローです。";
        case 206:
            return "浮動小数点のアンダーフローです。";
        case 207:
            return "無効な浮動小数点演算です。";
        case 208:
            return "オーバーレイマネージャーがインストールされていません。";
        case 209:
            return "オーバーレイファイルの読み込みエラーです。";
        case 210:
            return "オブジェクトが初期化されていません。";
        case 211:
            return "抽象メソッドの呼び出しを行おうとしました。";
        case 212:
            return "ストリーム登録エラーです。";
        case 213:
            return "Collection のインデックスが範囲外です。";
        case 214:
            return "Collection オーバーフローエラーです。";
        default:
            return "原因の詳細は不明です。";
    }
}

// Four upper-case hexadecimal digits.
std::string hexWord(uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    // Filled from the right, one hexadecimal digit for every four bits. Only the low 16 bits of
    // the value are shown, so a caller with a 32-bit address has to split it first.
    for (int i = 3; i >= 0; --i) {
        text[static_cast<size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

// The user's own directory for ERROR.LOG, made when missing; empty when
// unusable.
std::string stateDirectory() {
    std::string directory = userStateDirectory();
    bool made = false;
    // The directory is returned only when it has a name and makeDirectories reports 0; the caller
    // takes an empty result as nowhere to write.
    return !directory.empty() && makeDirectories(directory, made) == 0 ? directory : "";
}

// Appends the entry; false when the log cannot be written, which changes
// nothing about the end: the program ends with the error code all the same.
bool appendToLog(const std::string& path, const std::vector<std::string>& lines) {
    int handle = -1;
    // Append comes first so that earlier entries are kept; create is tried only after append has
    // failed.
    if (openFileHandle(path, OpenMode::append, handle) != 0 &&
        openFileHandle(path, OpenMode::create, handle) != 0) {
        return false;
    }
    // The entry is gathered in one string and handed over in a single write, with CR LF after
    // every line and a blank line at its end.
    std::string entry = bannerLine + "\r\n";
    entry += "    発生日時       : " + dateText() + " " + timeText() + "\r\n";
    for (const std::string& line : lines) {
        entry += line + "\r\n";
    }
    entry += "\r\n";
    bool written = writeFileHandle(handle, entry.data(), entry.size()) == 0;
    // The close stands on the left of the && so that the handle is released even when the write
    // failed. A failed close also counts as not logged.
    return closeFileHandle(handle) == 0 && written;
}

// The report of a run-time error on standard error and in ERROR.LOG.
void reportRunTimeError(int exitCode, uint32_t errorAddress) {
    std::string four[4];
    buildErrorReport(exitCode, errorAddress, four);
    std::vector<std::string> lines(four, four + 4);
    // Taken before the log is written, which makes calls of its own.
    std::string target = failedPath();
    // The file line is added only when a path is known, so the report has four or five lines, the
    // same on the screen and in the log.
    if (!target.empty()) {
        lines.push_back("    対象ファイル   : " + target);
    }
    printErrorLine("");
    printErrorLine("");
    for (const std::string& line : lines) {
        printErrorLine(line);
    }
    printErrorLine("");
    printErrorLine("  バグと思われる場合は、お手数ですが、作者までこのエラーの報告をお願いします。");
    printErrorLine("");
    printErrorLine(kMakersContact);
    // Flushed before any log file is touched, so the explanation does not wait on the attempts to
    // write it down.
    consoleFlush();
    // In the program's place when files can be made there, else in the
    // user's own directory.
    std::string beside = errorLogDirectory();
    // The file name is joined on with nothing between, so this directory and the one from
    // stateDirectory must already end in a separator.
    std::string logPath = beside + "ERROR.LOG";
    // The log is not opened here unless the directory is found writable; either failure leads to
    // the second place below.
    bool logged = directoryWritable(beside) && appendToLog(logPath, lines);
    if (!logged) {
        std::string state = stateDirectory();
        logPath = state + "ERROR.LOG";
        // With no usable state directory, the empty test stops appendToLog from being called with
        // a bare file name.
        logged = !state.empty() && appendToLog(logPath, lines);
    }
    if (logged) {
        printErrorLine("  このエラーは " + logPath + " に記録しました。");
    } else {
        printErrorLine("  \x1b[31mERROR.LOG に記録できませんでした。\x1b[m");
    }
}

void exitHandler(RunEnd how, int exitCode, uint32_t errorAddress) {
    switch (how) {
        case RunEnd::orderly:
            return;
        case RunEnd::interrupted:
            printDirect("");
            printDirect("  \x1b[31m中断しました。\x1b[m");
            return;
        case RunEnd::inputEnded:
            printDirect("");
            printDirect("  \x1b[31m入力が終わりました。\x1b[m");
            return;
        case RunEnd::runTimeError:
            // An exit code of 0 or below ends without any report or log entry.
            if (exitCode > 0) {
                reportRunTimeError(exitCode, errorAddress);
            }
            return;
    }
}

}  // namespace

void installErrorHandler(const std::string& bannerText) {
    // At most the first 255 bytes of the banner are kept. They are copied, so the caller's string
    // need not outlive this call.
    bannerLine = bannerText.size() > 255 ? bannerText.substr(0, 255) : bannerText;
    setExitHandler(exitHandler);
}

// Fills the caller's array, which must have room for four strings, and overwrites what was there.
// It neither prints nor writes to a file.
void buildErrorReport(int code, uint32_t address, std::string lines[4]) {
    lines[0] = categoryOf(code);
    lines[1] = "    エラーコード   : " + std::to_string(code);
    lines[2] = std::string("    原因予想       : ") + causeOf(code);
    // The address is shown as its high and low 16 bits: 0x00123456 becomes "0012:3456".
    lines[3] = "    エラーアドレス : " + hexWord(address >> 16) + ":" + hexWord(address & 0xFFFF);
}
