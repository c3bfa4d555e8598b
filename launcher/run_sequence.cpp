// The run sequence: one run from the banner to the exit, each step a
// procedure of its own, called in the order the run takes.
#include "launcher/run_sequence.h"

#include "console/fatal_error.h"
#include "console/file_list.h"
#include "console/pager.h"
#include "console/product.h"
#include "console/run_config.h"
#include "host/connection.h"
#include "launcher/converter.h"
#include "launcher/definition_file.h"
#include "launcher/net_selection.h"
#include "launcher/run_guard.h"
#include "launcher/work_files.h"
#include "platform/platform.h"
#include "review/review_screen.h"

namespace {

// The banner without colours, written at the head of every ERROR.LOG entry.
std::string plainBanner() {
    return std::string("《Quilmora+ for ") + kPlatformName + "》 Ver " + kProductVersion + "  " +
           kMakersNotice + "  " + kProductDate;
}

// The coloured banner that opens every run.
void printBanner() {
    printDirect(std::string("\x1b[33m《\x1b[36mQuilmora+ for ") + kPlatformName + "\x1b[33m》\x1b[32m Ver " +
                kProductVersion + "  " + kMakersNotice + "  " + kProductDate + "\x1b[m");
    printDirect("");
}

// Ends the run with the usage text unless exactly one argument was given.
void checkArgumentCount() {
    if (argumentCount() == 1) {
        return;
    }
    printDirect("  \x1b[31m\aパラメータが違います。\x1b[m");
    printDirect("");
    printDirect("  \x1b[33m実行法:\x1b[m");
    printDirect("    QLM <ﾈｯﾄ呼び出し名>");
    printDirect("");
    printDirect("  \x1b[33m登録ネット一覧:\x1b[m");
    printDirect("    QLM -L");
    printDirect("");
    printDirect("  \x1b[33m詳しくはDOCをご覧ください。\x1b[m");
    terminate(0);
}

// Fills the macros into the selected net's launch commands.
void expandLaunchCommands() {
    NetEntry& net = selectedNet();
    for (size_t n = 0; n < net.preLaunch.size(); ++n) {
        net.preLaunch[n] = cutTo(expandMacros(net.preLaunch[n]), kMaxSetting);
        net.postLaunch[n] = cutTo(expandMacros(net.postLaunch[n]), kMaxSetting);
    }
}

// The LOG directory is a prefix ending in its separator, so nothing goes
// between it and the LOG name.
void setCaptureLogPath() {
    run.captureLogPath = cutTo(run.logDirectory + selectedNet().logName, kMaxSetting);
}

// The run-wide state the connections start from.
void prepareRunState() {
    const NetEntry& net = selectedNet();
    run.idPrefix = net.idPrefix;
    run.lastWordFlag = true;
    run.bodyCounter = 0;
    run.outputEnabled = true;
    run.signUpKind = net.signUpKind;
    run.signUpText = net.signUpText;
    run.converter = ConverterFlags{};
}

// Without a converter every request kind stays allowed, after a warning.
void learnConverterCapabilities() {
    std::string command = converterCommand();
    if (command.empty()) {
        showNoConverterWarning();
    } else {
        readCapabilities(command);
    }
}

// Replays every capture log matching the capture log path, one connection
// each. Empty files after a replayed one are passed over; "@" ends the run
// at once.
void replayCaptureLogs() {
    const std::vector<FileEntry> captures = listFiles(run.captureLogPath);
    size_t next = 0;
    while (next < captures.size()) {
        const FileEntry& entry = captures[next];
        run.captureLogPath = cutTo(entry.path, kMaxSetting);
        if (entry.isEnd) {
            return;
        }
        printDirect("");
        printDirect("  \x1b[33mログインします。\x1b[m\x1b[5m(^^)\x1b[m");
        printDirect("");
        if (runConnection()) {
            terminate(0);
        }
        ++next;
        while (next < captures.size() && !captures[next].isEnd && captures[next].size == 0) {
            ++next;
        }
    }
}

// The kinds the review offers for an unrecorded body: those the converter
// accepts, as composing offers them (every kind without a converter).
void learnReviewKinds() {
    if (const std::string command = converterCommand(); !command.empty()) {
        readCapabilities(command);
    }
}

// qlm -R CALLNAME (--requests): the review of the net's pending requests,
// under the lock of a run.
bool isReviewCall() {
    const std::string option = argumentText(1);
    return argumentCount() == 2 && (option == "-R" || option == "-r" || option == "--requests");
}

[[noreturn]] void reviewNet() {
    readDefinitionFile();
    selectNet(argumentText(2));
    prepareRunState();
    takeRunLock();
    reviewRequests(learnReviewKinds);
    terminate(0);
}

}  // namespace

int runQlm(int argc, char** argv) {
    setCommandLine(argc, argv);
    installErrorHandler(plainBanner());
    printBanner();
    if (isReviewCall()) {
        reviewNet();
    }
    checkArgumentCount();
    readDefinitionFile();
    selectNet(argumentText(1));
    expandLaunchCommands();
    setCaptureLogPath();
    prepareRunState();
    learnConverterCapabilities();
    takeRunLock();
    runLaunchCommands(LaunchSet::pre);
    makeRunTemporaryDirectory();
    removeOldWorkFiles();
    checkRequestFile();
    replayCaptureLogs();
    runLaunchCommands(LaunchSet::post);
    terminate(0);
}
