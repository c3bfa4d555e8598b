// The command line: the table of options, reading the arguments against
// it, the --help and --version texts and the usage error.
#include "launcher/options.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "console/line_input.h"
#include "console/pager.h"
#include "console/product.h"
#include "console/screen_output.h"
#include "launcher/definition_file.h"
#include "launcher/net_selection.h"
#include "launcher/run_sequence.h"
#include "launcher/setup.h"
#include "platform/platform.h"

namespace {

// The net table is filled only by reading the definition file, so that comes first. It ends the
// run itself when no file opens, and listNets does not return either.
void listRegisteredNets(const std::string&) {
    readDefinitionFile();
    listNets();
}

// Declared ahead because kOptions holds a pointer to it while its body walks kOptions.
void showHelp(const std::string&);

void showVersion(const std::string&) {
    printDirect(std::string("qlm ") + kProductVersion);
    terminate(0);
}

// Adding an option is adding its line here.
const CommandOption kOptions[] = {
    {nullptr, nullptr, "<ﾈｯﾄ呼び出し名>", "実行法", "ネットのキャプチャログを再生します。", runNet},
    {"-L", "--list", nullptr, "登録ネット一覧", "登録ネット呼び出し名の一覧を表示します。",
     listRegisteredNets, true},
    {"-R", "--requests", "<ﾈｯﾄ呼び出し名>", "依頼の確認", "依頼ファイルを見直します。", reviewNet},
    {nullptr, "--check", "<ﾈｯﾄ呼び出し名>", "キャプチャログの確認",
     "キャプチャログから読み取れるものと足りないものを表示します。", checkNet, true},
    {nullptr, "--setup", "<ﾈｯﾄ呼び出し名>", "ネットの用意",
     "ネットを QLM.DEF に加え、そのディレクトリを作ります。", runSetup},
    {"-h", "--help", nullptr, "使い方", "この使い方を表示します。", showHelp, true},
    {"-V", "--version", nullptr, "版数", "プログラム名と版数を表示します。", showVersion, true},
};

// "QLM -L" or "QLM <ﾈｯﾄ呼び出し名>": the entry as it is typed.
std::string usageForm(const CommandOption& option) {
    std::string form = "QLM";
    // The short name wins when an entry has both. The entry for a bare call name has neither, so
    // its form goes straight from "QLM" to the argument.
    const char* name = option.shortName != nullptr ? option.shortName : option.longName;
    if (name != nullptr) {
        form += std::string(" ") + name;
    }
    if (option.argument != nullptr) {
        form += std::string(" ") + option.argument;
    }
    return form;
}

// The usage text, on standard error after the banner: each entry under its
// heading, then the pointer to the DOC.
[[noreturn]] void usageError(const std::string& unknownOption) {
    // Printed here because runCommandLineOptions reaches its own banner only after the arguments
    // have passed every check.
    printBanner();
    printErrorLine("  \x1b[31m\aパラメータが違います。\x1b[m");
    // An empty text means the number of arguments was wrong, so there is no option to name.
    if (!unknownOption.empty()) {
        printErrorLine("  \x1b[31m" + unknownOption + " というオプションはありません。\x1b[m");
    }
    printErrorLine("");
    for (const CommandOption& option : kOptions) {
        printErrorLine(std::string("  \x1b[33m") + option.heading + ":\x1b[m");
        printErrorLine("    " + usageForm(option));
        printErrorLine("");
    }
    printErrorLine("  \x1b[33m詳しくはDOCをご覧ください。\x1b[m");
    terminate(kExitUsage);
}

// The text padded with blanks to the width (Shift-JIS bytes are columns).
std::string padded(std::string text, size_t width) {
    // The test also keeps the unsigned subtraction from wrapping; a longer text comes back uncut.
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

void showHelp(const std::string&) {
    printDirect("  \x1b[33m実行法:\x1b[m");
    // "QLM -R, --requests <ﾈｯﾄ呼び出し名>": both names, then the argument.
    std::vector<std::string> forms;
    size_t width = 0;
    for (const CommandOption& option : kOptions) {
        std::string form = "QLM";
        // A form still equal to "QLM" has no name yet, so the first name follows a blank and a
        // second one ", ". An entry with only a long name gives "QLM --check".
        for (const char* name : {option.shortName, option.longName}) {
            if (name != nullptr) {
                form += std::string(form == "QLM" ? " " : ", ") + name;
            }
        }
        if (option.argument != nullptr) {
            form += std::string(" ") + option.argument;
        }
        // Two more than the longest form, so at least two blanks stand before each help text. The
        // width is known only after the last entry, hence the second loop.
        width = std::max(width, form.size() + 2);
        forms.push_back(form);
    }
    // forms has one element for each table entry in the same order, so n indexes both.
    for (size_t n = 0; n < forms.size(); ++n) {
        printDirect("    " + padded(forms[n], width) + kOptions[n].help);
    }
    printDirect("");
    printDirect("  \x1b[33m終了ステータス:\x1b[m");
    // These lines are plain text, not built from the kExit constants, so a changed status has to
    // be changed here too.
    printDirect("    0      正常終了(@での終了を含む)");
    printDirect("    1      QLM.DEF・登録ネット・コンバータのデータファイル・キャプチャログがない、");
    printDirect("           依頼ファイルを別のQLMが使用中、入力が終わった");
    printDirect("           前起動ソフト・後起動ソフトが失敗した");
    printDirect("           (--check) 使えないキャプチャログがある");
    printDirect("    2      パラメータの誤り");
    printDirect("    128+n  シグナル n による中断(Ctrl-C 130、SIGTERM 143、SIGHUP 129)");
    printDirect("    その他 実行時エラーのエラーコード(ERROR.LOG に記録)");
    printDirect("");
    printDirect("  \x1b[33m詳しくはDOCをご覧ください。\x1b[m");
    terminate(0);
}

// The entry an argument beginning with "-" names, or nullptr.
const CommandOption* optionNamed(const std::string& word) {
    const CommandOption* found =
        std::find_if(std::begin(kOptions), std::end(kOptions), [&word](const auto& option) {
            // Short names match in either case, so "-l" finds "-L", while "--LIST" finds nothing.
            // Two short names that differ only in case would collide, and the earlier entry would
            // win.
            return (option.shortName != nullptr && upperCase(word) == upperCase(option.shortName)) ||
                   (option.longName != nullptr && word == option.longName);
        });
    return found == std::end(kOptions) ? nullptr : found;
}

// The entry of a bare word: the one without names.
const CommandOption& callNameEntry() {
    // The result is dereferenced without a test for the end, so kOptions must keep an entry with
    // neither name.
    return *std::find_if(std::begin(kOptions), std::end(kOptions), [](const CommandOption& option) {
        return option.shortName == nullptr && option.longName == nullptr;
    });
}

}  // namespace

void runCommandLineOptions() {
    int count = argumentCount();
    if (count == 0) {
        usageError("");
    }
    std::string first = argumentText(1);
    const CommandOption* option = &callNameEntry();
    int wanted = 1;
    std::string argument = first;
    // Only the first argument is looked at for an option. In "QLM NAME -L" the first word is taken
    // as a call name, and the count of 2 against 1 then ends in the usage error.
    if (first.starts_with("-")) {
        option = optionNamed(first);
        if (option == nullptr) {
            usageError(first);
        }
        // The table decides the count: an entry with an argument text needs exactly one word after
        // the option. "QLM -R" gives 1 where 2 is wanted and is refused below.
        wanted = option->argument != nullptr ? 2 : 1;
        argument = wanted == 2 ? argumentText(2) : std::string();
    }
    if (count != wanted) {
        usageError("");
    }
    // Chosen before the handler runs, so that the banner precedes its output, or is left out for a
    // one-shot entry.
    if (option->oneShot) {
        startOneShotOutput();
    } else {
        printBanner();
    }
    option->run(argument);
    // Reached only by a handler that returns; showHelp, showVersion and the net list end the run
    // themselves.
    terminate(0);
}
