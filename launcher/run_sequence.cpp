// The run sequence: one run from the banner to the exit, each step a
// procedure of its own, called in the order the run takes.
#include "launcher/run_sequence.h"

#include <algorithm>

#include "console/conversions.h"
#include "console/fatal_error.h"
#include "console/file_list.h"
#include "console/pager.h"
#include "console/product.h"
#include "console/run_config.h"
#include "console/screen_output.h"
#include "host/capture_check.h"
#include "host/connection.h"
#include "host/request_file.h"
#include "launcher/converter.h"
#include "launcher/definition_file.h"
#include "launcher/net_selection.h"
#include "launcher/options.h"
#include "launcher/run_guard.h"
#include "launcher/work_files.h"
#include "platform/platform.h"
#include "review/request_records.h"
#include "review/review_screen.h"

namespace {

// The banner without colours, written at the head of every ERROR.LOG entry.
std::string plainBanner() {
    return std::string("《Quilmora+ for ") + kPlatformName + "》 Ver " + kProductVersion + "  " +
           kMakersNotice + "  " + kProductDate;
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

// The net names no converter and does not say it has none: the run warns.
bool converterUnnamed = false;

// Without a converter every request kind stays allowed.
void learnConverterCapabilities() {
    const std::string command = converterCommand();
    converterUnnamed = command.empty() && !noConverterDeclared();
    if (!command.empty()) {
        readCapabilities(command);
    }
}

// The capture logs of the LOG name; ends the run, with a red line, when
// none matches.
std::vector<FileEntry> captureLogsOrEnd() {
    std::vector<FileEntry> captures = listFiles(run.captureLogPath);
    if (captures.empty() || captures.front().isEnd) {
        std::string pattern = run.captureLogPath;
        if (run.logDirectory.empty()) {
            pattern = "./" + pattern;
        }
        printErrorLine("");
        printErrorLine("  \x1b[31m\aキャプチャログ " + pattern +
                       " に合うファイルがありません。LOGﾃﾞｨﾚｸﾄﾘとLOG名を確かめてください。\x1b[m");
        terminate(kExitSetupFailed);
    }
    return captures;
}

// Without pre-launch commands nothing can bring a capture log later, so a
// LOG name that matches none can end the run early.
void checkCaptureLogsEarly() {
    const NetEntry& net = selectedNet();
    if (std::all_of(net.preLaunch.begin(), net.preLaunch.end(),
                    [](const std::string& command) { return command.empty(); })) {
        captureLogsOrEnd();
    }
}

// A net that names no converter gets the warning with its Return wait; one
// that says it has none yet does not. A capture log that cannot be there is
// told before the wait.
void warnWithoutConverter() {
    if (converterUnnamed) {
        checkCaptureLogsEarly();
        showNoConverterWarning();
    }
}

// After the last connection: where the requests are, how many, and how to
// look them over. Nothing without a request file.
void reportRequestFile() {
    const std::string path = requestFilePath();
    if (!pathIsTaken(path)) {
        return;
    }
    printDirect("");
    printDirect("  \x1b[33m依頼ファイル " + path + " に " +
                numberToText(static_cast<long>(countRequestRecords(path))) +
                " 件の依頼があります。見直すには: qlm -R " + selectedNet().callName + "\x1b[m");
}

// Replays every capture log matching the capture log path, one connection
// each. Empty files after a replayed one are passed over; "@" ends the run
// at once.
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
            reportRequestFile();
            terminate(launchExitStatus());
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

void printBanner() {
    printDirect(std::string("\x1b[33m《\x1b[36mQuilmora+ for ") + kPlatformName + "\x1b[33m》\x1b[32m Ver " +
                kProductVersion + "  " + kMakersNotice + "  " + kProductDate + "\x1b[m");
    printDirect("");
}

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
    // Before the warning's wait and the pre-launch commands, so that a TMP
    // directory that cannot be used is reported before anything has run.
    makeRunTemporaryDirectory();
    warnWithoutConverter();
    runLaunchCommands(LaunchSet::pre);
    removeOldWorkFiles();
    checkRequestFile();
    reportUnrecordedBodyFiles();
    replayCaptureLogs();
    reportRequestFile();
    runLaunchCommands(LaunchSet::post);
    terminate(launchExitStatus());
}
