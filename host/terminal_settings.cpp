// Terminal settings (I): page length, header flush, editor name and quote
// string, changed for the rest of the run and never written back.
#include "host/terminal_settings.h"

#include <string>

#include "console/conversions.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"

namespace {

// Shows the four values.
void showSettings() {
    printLine("\x1b[33m端末の属性\x1b[m:");
    printLine("\x1b[33m（ここで変更しても次回起動からは定義ファイルの設定です。）\x1b[m");
    printLine("");
    printPrompt("  \x1b[32m1\x1b[m :\x1b[33mモアスイッチ       \x1b[m :");
    if (currentPageLength() == 0) {
        printLine("\x1b[36m連続表示\x1b[m");
    } else {
        printLine("\x1b[36m" + numberToText(currentPageLength()) + " " + "\x1b[32m行毎停止" + "\x1b[m");
    }
    printPrompt("  \x1b[32m2\x1b[m :\x1b[33mヘッダフラッシュ   \x1b[m :");
    printLine(run.headerFlush ? "\x1b[36mあり\x1b[m" : "\x1b[36mなし\x1b[m");
    printLine("  \x1b[32m3\x1b[m :\x1b[33mエディタ名         \x1b[m :" + run.editorName);
    printLine("  \x1b[32m4\x1b[m :\x1b[33m引用符文字列       \x1b[m :" + run.quoteString);
    printLine("");
}

// Page length 0 (no paging) or 5 to 99; anything else is ignored, and a
// text that is not a number counts as 0.
void changePageLength() {
    printPrompt("\x1b[36mﾓｱｽｲｯﾁ\x1b[m :\x1b[36m一時停止行数を入力して下さい\x1b[m (\x1b[33m0,5-99\x1b[m) >");
    std::string answer = readCommand();
    if (answer.empty()) {
        return;
    }
    int32_t lines = textToNumber(answer);
    if (lines == 0 || (lines >= 5 && lines <= 99)) {
        run.pageLength = static_cast<int16_t>(lines);
        run.pageLengthGiven = true;
    }
}

void changeHeaderFlush() {
    printPrompt(
        "\x1b[36mﾍｯﾀﾞﾌﾗｯｼｭ\x1b[m :\x1b[36mヘッダフラッシュをONにしますか？\x1b[m (Y/\x1b[33m[N]\x1b[m) >");
    run.headerFlush = upperCase(readCommand()) == "Y";
}

void changeEditorName() {
    printPrompt("\x1b[36mエディタ名を入力して下さい\x1b[m (\x1b[33m[RET]:中止\x1b[m) >");
    std::string answer = readCommand();
    if (!answer.empty()) {
        run.editorName = cutTo(answer, kMaxSetting);
    }
}

void changeQuoteString() {
    printPrompt("\x1b[36m新しい引用符を入力して下さい\x1b[m (\x1b[33m[RET]:中止\x1b[m) >");
    std::string answer = readCommand();
    if (!answer.empty()) {
        run.quoteString = cutTo(answer, kMaxQuote);
    }
}

}  // namespace

void terminalSettings() {
    while (true) {
        showSettings();
        printPrompt("\x1b[36mどの属性を変更しますか？\x1b[m (\x1b[33m[RET]:中止\x1b[m) >");
        std::string answer = readCommand();
        printLine("");
        if (answer.empty() || answer == "0") {
            return;
        }
        // Only the first character chooses: "10" is choice 1.
        switch (answer[0]) {
            case '1':
                changePageLength();
                break;
            case '2':
                changeHeaderFlush();
                break;
            case '3':
                changeEditorName();
                break;
            case '4':
                changeQuoteString();
                break;
            default:
                continue;
        }
        printLine("");
    }
}
