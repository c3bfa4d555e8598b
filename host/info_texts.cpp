// The texts of the main commands that only print: "?", "V", "S" and "H".
#include "host/info_texts.h"

#include "console/pager.h"
#include "console/product.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/connection.h"
#include "platform/platform.h"

// Fixed text apart from the G line: nothing here is derived from a command table, so a changed
// command needs its line edited by hand.
void printMainHelp() {
    printLine("  \x1b[33mM \x1b[m: メールボックス");
    printLine("  \x1b[33mN \x1b[m: 一括Ｎews処理");
    printLine("  \x1b[33mB \x1b[m: メッセージボード");
    printLine("  \x1b[33mBN\x1b[m: ボード未読検索");
    printLine("  \x1b[33mBL\x1b[m: ボードリスト");
    printLine("  \x1b[33mF \x1b[m: ファイルボード");
    printLine("  \x1b[33mFN\x1b[m: 新着ファイル検索");
    printLine("  \x1b[33mFL\x1b[m: ファイルボードリスト");
    // The label follows chatHost, one of the two flags for which gather() opens the chat instead
    // of the board.
    printLine(connection.chatHost ? "  \x1b[33mG \x1b[m: 時差チャット" : "  \x1b[33mG \x1b[m: 伝言板");
    printLine("  \x1b[33mP \x1b[m: プロフィールの書込み");
    printLine("  \x1b[33mI \x1b[m: 端末設定");
    printLine("  \x1b[33mV \x1b[m: 擬似ホストバージョン");
    printLine("  \x1b[33mS \x1b[m: 擬似ホスト紹介");
    printLine("  \x1b[33mH \x1b[m: QLM.DOCを読む");
    printLine("  \x1b[33m? \x1b[m: このヘルプ");
    printLine("  \x1b[33mO \x1b[m: ログアウト");
    printLine("  \x1b[33m@ \x1b[m: QLM+を強制終了する");
    printLine("");
}

void printVersion() {
    // Starting from a std::string makes each + a concatenation, which two plain character pointers
    // would not allow.
    printLine(std::string("\x1b[36mQuilmora+ for ") + kPlatformName + "\x1b[32m  " + kProductVersion +
              "    " + kProductDate + "\x1b[m");
    printLine(std::string("\x1b[33m製作\x1b[m : \x1b[32m") + kMakersNotice + "\x1b[m");
    printLine("\x1b[33m利用可能/ｼｽﾃﾑ最大 ﾁｬﾝﾈﾙ数\x1b[m : \x1b[32m 1 ﾁｬﾝﾈﾙ \x1b[m/\x1b[32m 1 ﾁｬﾝﾈﾙ");
    printLine("");
}

void printIntroduction() {
    // One entry per screen line, with "" giving a blank one; kMakersContact must stay convertible
    // to const char* to sit among the literals.
    static const char* const kLines[] = {
        "  当擬似ホストへようこそ！ (^^)",
        "",
        "  当擬似ホストはQuilmora+により実現されています。",
        "",
        "  コマンドは、ログを取ったホストの操作感に近づけてあります。",
        "",
        "  そのホストをお使いの方なら、迷わずにお使いいただけるはずです。",
        "",
        "  ご質問やご要望は、下記の連絡先までお寄せください。",
        "",
        kMakersContact,
        "",
        "  作者のホストでも、ご意見をお待ちしています。",
        "  アクセスの方法は、添付の説明書をご覧ください。",
        "",
        "  不具合のご報告には、ERROR.LOG の内容を添えていただけると",
        "  助かります。",
        "",
        "",
    };
    for (const char* line : kLines) {
        printLine(line);
    }
}

// With "C:\A.B\QLM.EXE" the name starts at 7 and its dot is at 10, giving "C:\A.B\QLM.DOC".
std::string helpDocumentPath(const std::string& programFile) {
    size_t nameStart = programFile.find_last_of("/\\");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    // Searching from nameStart keeps a dot in a directory name from cutting the path. Without a
    // dot, substr takes the whole path, so "/opt/qlm" gives "/opt/qlm.DOC".
    size_t dot = programFile.find('.', nameStart);
    return programFile.substr(0, dot) + ".DOC";
}

void showHelpDocument() {
    // The relative name is tried only after the path beside the program fails; the message needs
    // both to fail.
    if (!printTextFile(helpDocumentPath(programPath())) && !printTextFile("QLM.DOC")) {
        printLine("\x1b[31mQLM.DOCが見つかりません。\x1b[m");
    }
    printLine("");
}
