// The run sequence: one run from the banner to the exit, each step a
// procedure of its own, called in the order the run takes.
#include "launcher/run_sequence.h"

#include "console/fatal_error.h"
#include "console/file_list.h"
#include "console/pager.h"
#include "console/product.h"
#include "console/run_config.h"
#include "console/screen_output.h"
#include "host/capture_check.h"
#include "host/connection.h"
#include "launcher/converter.h"
#include "launcher/definition_file.h"
#include "launcher/net_selection.h"
#include "launcher/options.h"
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

// Fills the macros into the selected net's launch commands. A command is
// not cut to its limit here: cut, it would run as another command, so one
// that is too long is refused when it is due.
void expandLaunchCommands() {
    NetEntry& net = selectedNet();
    for (size_t n = 0; n < net.preLaunch.size(); ++n) {
        net.preLaunch[n] = expandMacros(net.preLaunch[n]);
        net.postLaunch[n] = expandMacros(net.postLaunch[n]);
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
// The capture logs matching the capture log path; none ends the run with
// the error naming the pattern.
std::vector<FileEntry> captureLogsOrEnd() {
    std::vector<FileEntry> captures = listFiles(run.captureLogPath);
    if (captures.empty() || captures.front().isEnd) {
        std::string pattern = run.captureLogPath;
        if (run.logDirectory.empty()) {
            pattern = "./" + pattern;
        }
        printDirect("");
        printDirect("  \x1b[31m\aキャプチャログ " + pattern +
                    " に合うファイルがありません。LOGﾃﾞｨﾚｸﾄﾘとLOG名を確かめてください。\x1b[m");
        terminate(kExitSetupFailed);
    }
    return captures;
}

void replayCaptureLogs() {
    const std::vector<FileEntry> captures = captureLogsOrEnd();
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

}  // namespace

void reviewNet(const std::string& callName) {
    readDefinitionFile();
    selectNet(callName);
    prepareRunState();
    takeRunLock();
    reviewRequests(learnReviewKinds);
    terminate(0);
}

void checkNet(const std::string& callName) {
    readDefinitionFile();
    selectNet(callName);
    setCaptureLogPath();
    bool usable = true;
    for (const FileEntry& entry : captureLogsOrEnd()) {
        if (!entry.isEnd) {
            usable = checkCaptureLog(entry.path) && usable;
        }
    }
    printDirect("");
    terminate(usable ? 0 : kExitSetupFailed);
}

int runQlm(int argc, char** argv) {
    setCommandLine(argc, argv);
    startScreenOutput();
    installErrorHandler(plainBanner());
    printBanner();
    runCommandLineOptions();
}

void runNet(const std::string& callName) {
    readDefinitionFile();
    selectNet(callName);
    expandLaunchCommands();
    setCaptureLogPath();
    prepareRunState();
    learnConverterCapabilities();
    takeRunLock();
    runLaunchCommands(LaunchSet::pre);
    makeRunTemporaryDirectory();
    removeOldWorkFiles();
    checkRequestFile();
    reportUnrecordedBodyFiles();
    replayCaptureLogs();
    runLaunchCommands(LaunchSet::post);
    terminate(0);
}
