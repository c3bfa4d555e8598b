// One connection: its start (reset, pre-scan, login replay), its end, and
// the capture operations that every scanning command shares.
#include "host/connection.h"

#include <string>

#include "console/capture_encoding.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "host/capture_text.h"
#include "host/login_replay.h"
#include "host/main_menu.h"
#include "host/pre_scan.h"

ConnectionState connection;

namespace {

// Closes the capture log and opens it again at its start, reporting a failure.
void reopenCapture() {
    closeFile(captureLog);
    reportInputError(openCaptureRead(captureLog));
}

// A capture read in another set than Shift-JIS says so, naming the set;
// a set named for the net that QLM does not know is told first.
void noteCaptureEncoding() {
    if (const std::string unknown = unknownEncodingLine(captureReading); !unknown.empty()) {
        printLine(unknown);
    }
    if (captureReading.encoding == TextEncoding::shiftJis) {
        return;
    }
    printLine("  \x1b[33mキャプチャログ［ " + run.captureLogPath + " ］は " + encodingName(captureReading) +
              " として読みます。\x1b[m");
}

}  // namespace

void startConnection() {
    run.typeaheadQueue.clear();
    connection = ConnectionState{};
    connection.savedPageLength = run.pageLength;
    run.pageLength = 0;
    run.pageLineCounter = 0;

    learnCaptureEncoding(run.captureLogPath, selectedNet().captureEncoding);
    noteCaptureEncoding();
    assignFile(captureLog, run.captureLogPath);
    reportInputError(openCaptureRead(captureLog));
    printPrompt("\x1b[33m只今、接続中 ");
    preScanCapture();
    // Only the chat host's captures show each new-mail line once.
    if (!connection.chatHost) {
        connection.newMailCount = static_cast<uint16_t>(connection.newMailCount / 2);
    }
    connection.lineCounter = 0;
    reopenCapture();
    replayLogin();
    run.pageLength = connection.savedPageLength;
}

void endConnection() {
    printLine("  \x1b[33mアクセスありがとうございましたっ！\x1b[m \x1b[5m(^^)\x1b[m");
    printLine("");
    closeFile(captureLog);
    eraseTemporaryFiles();
}

bool runConnection() {
    startConnection();
    bool endProgram = runMainMenu();
    endConnection();
    return endProgram;
}

namespace {

// Counts a line read; every fiftieth shows a progress dot.
void countLine() {
    ++connection.lineCounter;
    if (connection.lineCounter % 50 == 0) {
        printProgress(".");
    }
}

// Counts lines read together: their dots show at once, as nothing else is
// written to the screen while they pass.
void countLines(size_t lines) {
    const int32_t before = connection.lineCounter;
    connection.lineCounter += static_cast<int32_t>(lines);
    if (const int32_t dots = connection.lineCounter / 50 - before / 50; dots > 0) {
        printProgress(std::string(static_cast<size_t>(dots), '.'));
    }
}

}  // namespace

void readCaptureLineCounted() {
    readCaptureLine(connection.currentLine);
    countLine();
}

std::string_view nextCaptureLineCounted() {
    if (std::string_view line; takePlainCaptureLine(kNoLineStarts, line)) {
        countLine();
        return line;
    }
    readCaptureLineCounted();
    return connection.currentLine;
}

bool readCaptureLineCountedHolding(BytePair first, BytePair second) {
    const bool held = readCaptureLineHolding(connection.currentLine, first, second);
    countLine();
    return held;
}

void passCaptureLinesCounted(const LineStarts& keptStarts, BytePair first, BytePair second) {
    countLines(passCaptureLines(keptStarts, first, second));
}

void takeCaptureLinesCounted(const std::function<bool(std::string_view)>& take) {
    countLines(takePlainCaptureLines(kNoLineStarts, take));
}

void returnToStartPosition() {
    reopenCapture();
    for (int32_t n = 0; n < connection.lineCounter && !captureAtEnd(); ++n) {
        readCaptureLine(connection.currentLine);
    }
}

std::string temporaryPath(const std::string& name) {
    return run.tmpDirectory + name;
}

bool isNewsHeading(const std::string& line) {
    return startsWithAnyOf(line, kNewsHeadingStarts);
}
