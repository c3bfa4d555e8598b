// Around the connections: the pre- and post-launch commands, the old work
// files beside the request file and an existing request file.
#include "launcher/work_files.h"

#include <algorithm>
#include <climits>

#include "console/file_list.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/request_file.h"
#include "platform/platform.h"
#include "review/request_records.h"

namespace {

// Byte comparison with the ASCII letters folded, as file names compare.
bool sameName(const std::string& a, const std::string& b) {
    return upperCase(a) == upperCase(b);
}

// True when the path holds ".TXT" in any letter case: a body file, kept even
// when a tool on this case-sensitive system wrote its name in small letters.
bool namesBodyFile(const std::string& path) {
    return upperCase(path).find(".TXT") != std::string::npos;
}

// The old work files: every W.* but the request file and the lock file,
// every W_*.* but the body files.
std::vector<std::string> oldWorkFiles() {
    const std::string base = workBaseName();
    std::vector<std::string> found;
    for (const FileEntry& entry : listFiles(base + ".*")) {
        if (!entry.isEnd && !sameName(entry.path, requestFilePath()) &&
            !sameName(entry.path, lockFilePath())) {
            found.push_back(entry.path);
        }
    }
    for (const FileEntry& entry : listFiles(base + "_*.*")) {
        if (!entry.isEnd && !namesBodyFile(entry.path)) {
            found.push_back(entry.path);
        }
    }
    return found;
}

// Asks one launcher question and gives the answer upper-cased, after the
// empty line that follows the typed line.
std::string askQuestion(const std::string& prompt) {
    printDirectText(prompt);
    std::string answer = readConsoleLine();
    printDirect("");
    return upperCase(answer);
}

// True when a record line names a body file of this work base: the ID
// prefix inside the value. Without a prefix every such line counts, so that
// no body number of the kept file is handed out again.
bool namesBodyNumber(const std::string& line) {
    if (!line.starts_with("FILE :") && !line.starts_with("RES  :")) {
        return false;
    }
    return run.idPrefix.empty() || line.find(run.idPrefix, 6) != std::string::npos;
}

// The body number a record line names: the digits between its last "_" and
// the following ".", 0 when they are no number.
int32_t bodyNumberOf(const std::string& line) {
    size_t underscore = line.rfind('_');
    std::string rest = underscore == std::string::npos ? line : line.substr(underscore + 1);
    return textToNumber(rest.substr(0, rest.find('.')));
}

// Learns from a kept request file whether it holds the last word and which
// body numbers it names, and raises the body counter above all of them.
void learnFromRequestFile(TextFile& file) {
    std::string line;
    while (!endOfFile(file)) {
        IoResult result = readLine(file, line);
        if (result != 0) {
            runTimeError(result);
        }
        if (line.starts_with("TYPE :LAST")) {
            run.lastWordFlag = false;
        }
        if (namesBodyNumber(line)) {
            // Kept within the counter's range; a number above it cannot be
            // handed out anyway.
            int64_t next = std::min<int64_t>(int64_t{bodyNumberOf(line)} + 1, INT16_MAX);
            if (next > run.bodyCounter) {
                run.bodyCounter = static_cast<int16_t>(next);
            }
        }
    }
}

}  // namespace

void runLaunchCommands(LaunchSet which) {
    const NetEntry& net = selectedNet();
    const std::array<std::string, 5>& commands = which == LaunchSet::pre ? net.preLaunch : net.postLaunch;
    for (const std::string& command : commands) {
        if (command.empty()) {
            continue;
        }
        printDirect("  \x1b[33m" + command + "を起動します。\x1b[m");
        printDirect("");
        uint16_t startError = runCommandLine(command);
        printDirect("");
        // Only the start counts: a command that ran and failed still ended
        // normally as far as QLM can tell.
        if (startError != 0) {
            printDirect("  \x1b[31m" + command + "異常終了。\x1b[m");
        } else {
            printDirect("  \x1b[33m" + command + "正常終了。\x1b[m");
        }
    }
}

void removeOldWorkFiles() {
    const std::string base = workBaseName();
    if (oldWorkFiles().empty()) {
        return;
    }
    printDirect("");
    printDirect("  \x1b[36m" + base + ".* (" + base + ".SIMは除く)");
    printDirect("  " + base + "_*.* (" + base + "_*.TXTは除く)");
    // An empty answer takes the default: delete.
    if (askQuestion("  を削除しますか？（わからなければ[RET]）\x1b[m(\x1b[33m[Y]\x1b[m/N) >") != "N") {
        // The list is built anew after the question.
        for (const std::string& path : oldWorkFiles()) {
            deleteFile(path);
        }
    }
}

void checkRequestFile() {
    TextFile file;
    const std::string path = requestFilePath();
    assignFile(file, path);
    if (openRead(file) != 0) {
        return;
    }
    printDirect("");
    printDirect(requestCountLine(countRequestRecords(path)));
    std::string answer = askQuestion("  \x1b[36mSIMﾌｧｲﾙ(" + path +
                                     ")が存在します。上書きしますか？\x1b[m (Y/\x1b[33m[N]\x1b[m) >");
    if (answer == "Y") {
        closeFile(file);
        deleteFile(path);
        printDirect("  \x1b[33m上書きしました。\x1b[m");
    } else {
        learnFromRequestFile(file);
        printDirect("  \x1b[33m追加します。\x1b[m");
        closeFile(file);
    }
    printDirect("");
}
