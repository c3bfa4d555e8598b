// The pseudo-host's main prompt: the command table that feeds its prompt and
// dispatch, the two leaving commands and the batch command N.
#include "host/main_menu.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "host/boards.h"
#include "host/connection.h"
#include "host/file_boards.h"
#include "host/gather.h"
#include "host/info_texts.h"
#include "host/mail.h"
#include "host/posting.h"
#include "host/terminal_settings.h"

std::string mainCommand;

namespace {

void logout();
void endProgram();
void batchNews();

bool always() {
    return true;
}
bool profileAllowed() {
    return run.converter.prof;
}

// One main command: its text, whether the converter lets it run, and what it does.
struct MainCommandEntry {
    const char* name;
    bool (*allowed)();  // cppcheck-suppress unusedStructMember
    void (*action)();   // cppcheck-suppress unusedStructMember
};

constexpr std::array kMainCommands = {
    MainCommandEntry{"?", always, printMainHelp},    MainCommandEntry{"V", always, printVersion},
    MainCommandEntry{"H", always, showHelpDocument}, MainCommandEntry{"S", always, printIntroduction},
    MainCommandEntry{"O", always, logout},           MainCommandEntry{"@", always, endProgram},
    MainCommandEntry{"I", always, terminalSettings}, MainCommandEntry{"P", profileAllowed, writeProfile},
    MainCommandEntry{"G", always, gather},           MainCommandEntry{"FN", always, newFiles},
    MainCommandEntry{"BN", always, unreadSearch},    MainCommandEntry{"M", always, mailMenu},
    MainCommandEntry{"F", always, fileBoardMenu},    MainCommandEntry{"B", always, selectBoard},
    MainCommandEntry{"FL", always, fileBoardList},   MainCommandEntry{"BL", always, showBoardList},
    MainCommandEntry{"N", always, batchNews},
};

// Asks a yes/no question with "N" as the default; true for "Y".
bool confirmed(const std::string& question) {
    printPrompt(question);
    std::string answer = upperCase(readCommand());
    printLine("");
    return answer == "Y";
}

// "O": logout, with the last word first when the host had one.
void logout() {
    if (!confirmed("  \x1b[36mログアウトしますか？\x1b[m (Y/\x1b[33m[N]\x1b[m) >")) {
        mainCommand.clear();
        return;
    }
    if ((connection.logoutPrompt || connection.chatHost) && lastWord()) {
        mainCommand.clear();
    }
}

// "@": ends the connection and the program, without the last word.
void endProgram() {
    if (!confirmed("  \x1b[36mQLM＋を終了しますか？\x1b[m (Y/\x1b[33m[N]\x1b[m) >")) {
        mainCommand.clear();
    }
}

// Output silenced by "0" at a page prompt comes back for the next step.
void restoreOutput() {
    if (!run.outputEnabled) {
        run.outputEnabled = true;
        printLine("");
    }
}

// "N": unread messages, new files and the chat in a row.
void batchNews() {
    printLine("\x1b[33m  メッセージボードの未読を巡回検索します。\x1b[m");
    printLine("");
    unreadSearch();
    restoreOutput();
    printLine("\x1b[33m  ファイルボードの新規登録ファイルを検索します。\x1b[m");
    printLine("");
    newFiles();
    restoreOutput();
    printLine("\x1b[33m  時差チャットに移ります。\x1b[m");
    printLine("");
    gather();
}

void printMainPrompt() {
    printPrompt(std::string("\x1b[36mﾒｲﾝ\x1b[m (\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M") +
                (run.converter.prof ? ",P" : "") + ",S,V,?,O,@\x1b[m) >");
}

}  // namespace

bool runMainMenu() {
    do {
        printMainPrompt();
        mainCommand = upperCase(readCommand());
        printLine("");
        const auto* entry = std::ranges::find_if(
            kMainCommands, [](const MainCommandEntry& command) { return mainCommand == command.name; });
        if (entry != kMainCommands.end() && entry->allowed()) {
            entry->action();
        }
    } while (mainCommand != "O" && mainCommand != "@");
    return mainCommand == "@";
}
