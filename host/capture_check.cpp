// The check of a capture log without the pseudo-host: its set and line
// ends, and the host screens QLM recognises in it, with the line numbers of
// what a capture it cannot use lacks.
#include "host/capture_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "console/capture_encoding.h"
#include "console/conversions.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/capture_text.h"
#include "host/host_prompt.h"
#include "host/login_replay.h"
#include "host/message_header.h"
#include "host/pre_scan.h"

namespace {

// What one pass over the capture found.
struct Findings {
    int64_t lines = 0;
    int64_t loginEnd = 0;  // line of the first main prompt or heading; 0 for none
    std::map<int, int> boardMessages;
    int mails = 0;
    int32_t files = 0;
    int chatEntries = 0;
    bool logoutQuestion = false;
    int64_t openMessage = 0;  // line of the heading of a message not yet ended
};

// The line ends of the file as saved, counted from its bytes.
struct LineEnds {
    int64_t crLf = 0, lf = 0, crCrLf = 0, cr = 0;
};

LineEnds countLineEnds(const std::string& path) {
    LineEnds ends;
    int handle = -1;
    if (openFileHandle(path, OpenMode::read, handle) != 0) {
        return ends;
    }
    constexpr size_t kBlock = 65536;
    auto block = std::make_unique_for_overwrite<char[]>(kBlock);
    int returns = 0;  // CRs in a row just before
    for (size_t count = 0; readFileHandle(handle, block.get(), kBlock, count) == 0 && count > 0;) {
        for (size_t n = 0; n < count; ++n) {
            const char byte = block[n];
            if (byte == '\r') {
                ++returns;
                continue;
            }
            if (byte == '\n') {
                if (returns == 0) {
                    ++ends.lf;
                } else if (returns == 1) {
                    ++ends.crLf;
                } else {
                    ++ends.crCrLf;
                }
            } else {
                ends.cr += returns;
            }
            returns = 0;
        }
    }
    ends.cr += returns;
    closeFileHandle(handle);
    return ends;
}

std::string lineEndsText(const LineEnds& ends) {
    std::string text;
    auto add = [&text](int64_t count, const char* name) {
        if (count > 0) {
            text += (text.empty() ? "" : "、") + std::string(name) + " " + numberToText(count) + " 行";
        }
    };
    add(ends.crLf, "CR LF");
    add(ends.lf, "LF");
    add(ends.crCrLf, "CR CR LF");
    add(ends.cr, "CR");
    return text.empty() ? "なし" : text;
}

constexpr std::string_view kFileTotals[] = {"\x1b[36m合計 \x1b[32m", "合計 "};

// The number of files a file list's closing line states.
int32_t filesOfTotal(const std::string& line) {
    for (std::string_view start : kFileTotals) {
        if (line.starts_with(start) && (contains(line, "個の新しいファイルがあります。") ||
                                        contains(line, "個のファイルを発見しました。"))) {
            std::string number = line.substr(start.size());
            number.resize(std::min(number.find("個"), number.find('\x1b')));
            return textToNumber(number);
        }
    }
    return 0;
}

// One pass over the capture's lines as the connection reads them.
Findings findScreens() {
    Findings found;
    std::string line;
    int64_t boardHeading = 0;  // line of the last board heading
    int chatState = 0;         // 1 after a chat title, 2 inside its entries
    const std::string ruler(71, '-');
    while (!endOfFile(captureLog)) {
        readLine(captureLog, line);
        ++found.lines;
        // A page prompt and the line after it are passed over, as the
        // capture reader does.
        if (isPagePrompt(line)) {
            line.clear();
            for (int n = 0; n < 2 && !endOfFile(captureLog); ++n) {
                readLine(captureLog, line);
                ++found.lines;
            }
        }
        const int64_t number = found.lines;
        const bool heading = isBoardHeading(line) || isMailHeading(line);
        if (found.loginEnd == 0 && isLoginStopLine(line)) {
            found.loginEnd = number;
        }
        if (found.openMessage != 0 && isHostPromptLine(line)) {
            found.openMessage = 0;
        }
        if (heading) {
            found.openMessage = number;
            boardHeading = isBoardHeading(line) ? number : 0;
            found.mails += isMailHeading(line) ? 1 : 0;
        } else if (boardHeading != 0 && number == boardHeading + 2) {
            if (hasBoardMark(line)) {
                ++found.boardMessages[boardNumberOf(line)];
            }
            boardHeading = 0;
        }
        found.files += filesOfTotal(line);
        found.logoutQuestion = found.logoutQuestion || asksLogout(line);
        if (chatState == 2) {
            if (contains(line, ruler)) {
                chatState = 0;
            } else if (line.empty() || line[0] != ' ') {
                ++found.chatEntries;
            }
        } else if (chatState == 1) {
            chatState = contains(line, ruler) ? 2 : 0;
        } else if (isGatherTitle(line)) {
            chatState = 1;
        }
    }
    return found;
}

void report(const std::string& label, const std::string& value) {
    printDirect("    " + label + value);
}

}  // namespace

bool checkCaptureLog(const std::string& path) {
    printDirect("");
    printDirect("  \x1b[33mキャプチャログ［ " + path + " ］\x1b[m");
    learnCaptureEncoding(path, selectedNet().captureEncoding);
    assignFile(captureLog, path);
    if (IoResult result = openCaptureRead(captureLog); result != 0) {
        printDirect("    \x1b[31m読めません (エラーコード " + numberToText(result) + ")。\x1b[m");
        return false;
    }
    const Findings found = findScreens();
    closeFile(captureLog);
    if (const std::string unknown = unknownEncodingLine(captureReading); !unknown.empty()) {
        printDirect("  " + unknown);
    }
    report("文字コード      : ", encodingName(captureReading));
    report("改行            : ", lineEndsText(countLineEnds(path)));
    report("行数            : ", numberToText(found.lines));
    report("ログインの終わり: ", found.loginEnd != 0 ? numberToText(found.loginEnd) + " 行目" : "なし");
    std::string boards;
    for (const auto& [board, count] : found.boardMessages) {
        boards +=
            (boards.empty() ? "" : "、") + ("#" + zeroPadded(board, 3)) + " " + numberToText(count) + " 件";
    }
    report("ボード          : ", boards.empty() ? "なし" : boards);
    report("メール          : ", numberToText(found.mails) + " 通");
    report("ファイル一覧    : ", numberToText(found.files) + " 件");
    report("チャット        : ", numberToText(found.chatEntries) + " 件");
    report("ログアウトの問い: ", found.logoutQuestion ? "あり" : "なし");
    bool usable = true;
    if (found.loginEnd == 0) {
        usable = false;
        printDirect("    \x1b[31mメインのプロンプトも見出しもありません (1 行目から " +
                    numberToText(found.lines) + " 行目まで): ログインより後は何も表示されません。\x1b[m");
    }
    if (found.openMessage != 0) {
        usable = false;
        printDirect("    \x1b[31m" + numberToText(found.openMessage) +
                    " 行目のメッセージの後にプロンプトがなく、キャプチャログが途中で終わっています。\x1b[m");
    }
    if (usable) {
        printDirect("    \x1b[33mこのキャプチャログは使えます。\x1b[m");
    }
    return usable;
}
