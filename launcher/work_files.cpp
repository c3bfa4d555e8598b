// Around the connections: the pre- and post-launch commands, the old work
// files beside the request file and an existing request file.
#include "launcher/work_files.h"

#include <algorithm>
#include <numeric>

#include "console/conversions.h"
#include "console/file_list.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/info_texts.h"
#include "host/request_file.h"
#include "launcher/converter.h"
#include "launcher/definition_file.h"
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

// A launch command that could not start or ended with a status other than
// 0: the run ends with exit status 1, so that a converter that converted
// nothing does not look like a visit prepared.
bool launchFailed = false;

// The status line after a launch command: "正常終了。" only for a command
// that started and exited with 0; otherwise how it failed, in red.
void reportLaunchEnd(const std::string& command, uint16_t startError, uint16_t status) {
    if (startError == 0 && status == 0) {
        printDirect("  \x1b[33m" + command + "正常終了。\x1b[m");
        return;
    }
    launchFailed = true;
    if (startError != 0) {
        printErrorLine("  \x1b[31m" + command + "異常終了。\x1b[m");
    } else if ((status & 0xFF00) != 0) {
        printErrorLine("  \x1b[31m" + command + "異常終了。(シグナル " + numberToText(status & 0xFF) +
                       ")\x1b[m");
    } else {
        printErrorLine("  \x1b[31m" + command + "異常終了。(終了ステータス " + numberToText(status) +
                       ")\x1b[m");
    }
}

// Shown under the two pattern lines; the rest are counted.
constexpr size_t kListedWorkFiles = 20;
// Named in the one line about body files without a record.
constexpr size_t kNamedUnrecordedBodies = 10;

// The files this run reads or was given. With the text directory empty
// and a prefix such as QLM, W.* and W_*.* can match them.
std::vector<std::string> filesOfTheRun() {
    std::vector<std::string> files{definitionFilePath(), capabilityFilePath(), programPath(),
                                   helpDocumentPath(programPath()), "QLM.DOC"};
    if (run.signUpKind == signUpFile) {
        files.push_back(run.signUpText);
    }
    // The capture log path still holds the net's LOG pattern here.
    for (const FileEntry& entry : listFiles(run.captureLogPath)) {
        if (!entry.isEnd) {
            files.push_back(entry.path);
        }
    }
    return files;
}

// The files the lines of an existing request file name: a pending upload in
// a shared upload and text directory, a body, anything a record holds.
std::vector<std::string> filesOfTheRecords() {
    RequestFileText file;
    readRequestFile(requestFilePath(), file);
    std::vector<std::string> named;
    for (const std::string& line : everyRequestFileLine(file)) {
        if (line.size() > 6) {
            named.push_back(line.substr(6));
        }
    }
    return named;
}

// A file that may be deleted as an old work file: a regular file (no link,
// directory or device) that the run neither reads nor holds and that no
// record names.
bool mayBeDeleted(const std::string& path, const std::vector<std::string>& keptFiles) {
    if (sameName(path, requestFilePath()) || sameName(path, lockFilePath()) || !isPlainRegularFile(path)) {
        return false;
    }
    return std::none_of(keptFiles.begin(), keptFiles.end(), [&path](const std::string& kept) {
        return sameName(path, kept) || sameFile(path, kept);
    });
}

// The old work files: every W.* but the request file, every W_*.* but the
// body files, and neither a file of the run, nor the lock file, nor a file
// a record names.
std::vector<std::string> oldWorkFiles() {
    const std::string base = workBaseName();
    std::vector<std::string> keptFiles = filesOfTheRun();
    const std::vector<std::string> named = filesOfTheRecords();
    keptFiles.insert(keptFiles.end(), named.begin(), named.end());
    std::vector<std::string> found;
    for (const FileEntry& entry : listFiles(base + ".*")) {
        if (!entry.isEnd && mayBeDeleted(entry.path, keptFiles)) {
            found.push_back(entry.path);
        }
    }
    for (const FileEntry& entry : listFiles(base + "_*.*")) {
        if (!entry.isEnd && !namesBodyFile(entry.path) && mayBeDeleted(entry.path, keptFiles)) {
            found.push_back(entry.path);
        }
    }
    return found;
}

// The files the question would delete, at most 20 by name.
void listOldWorkFiles(const std::vector<std::string>& files) {
    for (size_t n = 0; n < files.size() && n < kListedWorkFiles; ++n) {
        printDirect("    " + files[n]);
    }
    if (files.size() > kListedWorkFiles) {
        printDirect("    …ほか " + numberToText(static_cast<long>(files.size() - kListedWorkFiles)) + " 個");
    }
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
// the following ".", 0 when they are no number. Plain digits are read to any
// size (held at one above the last body number), so that a large number is
// never mistaken for a small one.
int64_t bodyNumberOf(const std::string& line) {
    size_t underscore = line.rfind('_');
    std::string rest = underscore == std::string::npos ? line : line.substr(underscore + 1);
    std::string digits = rest.substr(0, rest.find('.'));
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        return textToNumber(digits);
    }
    return std::accumulate(digits.begin(), digits.end(), int64_t{0}, [](int64_t number, char digit) {
        return std::min(number * 10 + (digit - '0'), kLastBodyNumber + 1);
    });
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
            // Past the last number the counter stays one above it: no
            // number is left, and none is handed out again.
            int64_t next = std::min(bodyNumberOf(line) + 1, kLastBodyNumber + 1);
            run.bodyCounter = std::max(run.bodyCounter, next);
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
        if (command.size() > kMaxSetting) {
            printErrorLine("  \x1b[31m" + command + "は展開後" +
                           numberToText(static_cast<long>(command.size())) + "バイトで、上限の" +
                           numberToText(static_cast<long>(kMaxSetting)) +
                           "バイトを超えるため起動しません。\x1b[m");
            continue;
        }
        printDirect("  \x1b[33m" + command + "を起動します。\x1b[m");
        printDirect("");
        uint16_t startError = runCommandLine(command);
        printDirect("");
        reportLaunchEnd(command, startError, lastExitStatus());
    }
}

int launchExitStatus() {
    return launchFailed ? kExitSetupFailed : 0;
}

void removeOldWorkFiles() {
    const std::string base = workBaseName();
    const std::vector<std::string> shown = oldWorkFiles();
    if (shown.empty()) {
        return;
    }
    printDirect("");
    printDirect("  \x1b[36m" + base + ".* (" + base + ".SIMは除く)");
    printDirect("  " + base + "_*.* (" + base + "_*.TXTは除く)");
    listOldWorkFiles(shown);
    // An empty answer takes the default: delete.
    if (askQuestion("  を削除しますか？（わからなければ[RET]）\x1b[m(\x1b[33m[Y]\x1b[m/N) >") != "N") {
        // Only what was shown, and only what is still an old work file now.
        const std::vector<std::string> now = oldWorkFiles();
        for (const std::string& path : shown) {
            if (std::find(now.begin(), now.end(), path) != now.end()) {
                deleteFile(path);
            }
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
    // The question says what each answer does; the answers stay Y and N.
    std::string answer =
        askQuestion("  \x1b[36mSIMﾌｧｲﾙ(" + path +
                    ")が存在します。上書きしますか？（Y:消して作り直す N:残して追加する）\x1b[m "
                    "(Y/\x1b[33m[N]\x1b[m) >");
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

void reportUnrecordedBodyFiles() {
    RequestFileText requestFile;
    readRequestFile(requestFilePath(), requestFile);
    const std::vector<std::string> files = reviewUnrecordedBodies(requestFile);
    if (files.empty()) {
        return;
    }
    std::string names;
    for (size_t n = 0; n < files.size() && n < kNamedUnrecordedBodies; ++n) {
        names += " " + files[n];
    }
    if (files.size() > kNamedUnrecordedBodies) {
        names += " …ほか " + numberToText(static_cast<long>(files.size() - kNamedUnrecordedBodies)) + " 個";
    }
    printDirect("  \x1b[33m記録のない本文ファイルがあります:" + names + "\x1b[m");
}
