// qlm --setup CALLNAME: writes a commented QLM.DEF for one net into the
// user's configuration directory and makes the net's directories under
// ~/.local/share/qlm/CALLNAME/. Nothing that exists is ever replaced.
#include "launcher/setup.h"

#include <algorithm>
#include <string_view>

#include "console/line_input.h"
#include "console/pager.h"
#include "console/text_file.h"
#include "launcher/candidate_files.h"
#include "platform/platform.h"

namespace {

// The definition file, UTF-8 in the source and so Shift-JIS in the program,
// with {CALLNAME} and {IDPREFIX} to fill in. The installed example is made
// from the same text.
constexpr std::string_view kTemplate =
#include "launcher/setup_template.inc"
    ;

// The net's directories, as the template's #DIRECTORY block names them.
constexpr const char* kNetDirectories[] = {"txt/", "up/", "down/", "log/", "tmp/"};

// A call name goes into a path and a "#NET(" header: letters, digits, "-"
// and "_" only, not starting with "-", at most 30 bytes.
bool callNameUsable(const std::string& callName) {
    if (callName.empty() || callName.size() > 30 || callName[0] == '-') {
        return false;
    }
    return std::all_of(callName.begin(), callName.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

// The ID prefix to start from: the call name's first four bytes in
// capitals; the comment beside it asks the user to check it.
std::string initialIdPrefix(const std::string& callName) {
    return upperCase(callName.substr(0, 4));
}

void replaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
}

// Ends the setup with a red line.
[[noreturn]] void failSetup(const std::string& text, int exitCode) {
    printDirect("  \x1b[31m" + text + "\x1b[m");
    terminate(exitCode);
}

// Makes a directory (and those above it); says so when it is new.
void makeSetupDirectory(const std::string& path) {
    bool made = false;
    if (uint16_t result = makeDirectories(path, made); result != 0) {
        failSetup(path + " を作れません（エラーコード " + std::to_string(result) + "）。", 1);
    }
    if (made) {
        printDirect("  \x1b[33m作りました:\x1b[m " + path);
    }
}

// Writes the filled-in template as Shift-JIS lines with CR LF; false when a
// file of that name is already there.
bool writeDefinitionFile(const std::string& path, const std::string& callName) {
    TextFile file;
    assignFile(file, path);
    if (IoResult result = createNewFile(file); result != 0) {
        if (result == 80) {
            return false;
        }
        failSetup(path + " を作れません（エラーコード " + std::to_string(result) + "）。", 1);
    }
    std::string text(kTemplate);
    replaceAll(text, "{CALLNAME}", callName);
    replaceAll(text, "{IDPREFIX}", initialIdPrefix(callName));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        writeLine(file, text.substr(start, end - start));
        start = end + 1;
    }
    closeFile(file);
    return true;
}

}  // namespace

void runSetup(const std::string& callName) {
    if (!callNameUsable(callName)) {
        failSetup("呼び出し名には英数字と「-」「_」を 30 文字まで使えます: qlm --setup 呼び出し名", 2);
    }
    const std::string home = homeDirectory();
    const std::string configDirectory = userConfigurationDirectory();
    if (home.empty() || configDirectory.empty()) {
        failSetup("環境変数 HOME が設定されていません。", 1);
    }
    makeSetupDirectory(configDirectory);
    const std::string definitionPath = configDirectory + "QLM.DEF";
    const bool written = writeDefinitionFile(definitionPath, callName);
    if (written) {
        printDirect("  \x1b[33m作りました:\x1b[m " + definitionPath);
    } else {
        printDirect("  \x1b[33mすでにあるので、そのままにしました:\x1b[m " + definitionPath);
    }
    const std::string netDirectory = home + "/.local/share/qlm/" + callName + "/";
    for (const char* directory : kNetDirectories) {
        makeSetupDirectory(netDirectory + directory);
    }
    printDirect("");
    printDirect("  \x1b[33m次にすること:\x1b[m");
    if (written) {
        printDirect("    1. " + definitionPath + " の LOG名 と ID頭文字 をネットに合わせて直します。");
    } else {
        printDirect("    1. " + definitionPath + " に #NET(" + callName +
                    ") のブロックがなければ書き足します。");
    }
    printDirect("    2. 通信ソフトが保存したキャプチャログを " + netDirectory + "log/ に置きます。");
    printDirect("    3. qlm " + callName + " で始めます。");
    terminate(0);
}
