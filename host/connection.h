// One connection: the replay of one capture log as a pseudo-host, the
// capture pre-scan with its temporary files, and the capture operations the
// other host commands share.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/text_file.h"

struct ConnectionState {
    std::string currentLine;  // the capture line read last (255)
    int32_t lineCounter = 0;  // counted reads; the start position after login
    uint16_t newMailCount = 0;
    bool chatHost = false;
    bool logoutPrompt = false;
    int16_t userIdLength = 0;
    int16_t savedPageLength = 0;
};

extern ConnectionState connection;

// Replays the capture log at run.captureLogPath; true when the user ended
// the program with "@".
bool runConnection();
// The connection up to the first main prompt: reset, pre-scan, login replay.
void startConnection();
// The end of the connection: the farewell, the capture closed, the
// temporary files deleted.
void endConnection();
void preScanCapture();
void readCaptureLineCounted();
// The next line the same way, seen where it stands in the read buffer when
// it can be (or else read into the current line); the view lasts until the
// next read. For a scan that only looks at its lines.
std::string_view nextCaptureLineCounted();
// The same, telling whether the line holds the pair first or second.
bool readCaptureLineCountedHolding(BytePair first, BytePair second);
// Passes over the lines a pre-scan loop has no use for, counted as reads
// (see passCaptureLines).
void passCaptureLinesCounted(const LineStarts& keptStarts, BytePair first, BytePair second);
// Takes the lines that follow where they stand, handing each to take until
// it says to stop, counted as reads (see takePlainCaptureLines).
void takeCaptureLinesCounted(const std::function<bool(std::string_view)>& take);
void returnToStartPosition();
void showBoardList();
// The board number or name on entry, "#" + the board number on success.
bool lookUpBoard(std::string& board);
// What a board line of the host holds for the board number or name: "#" and
// three digits, or the name in capitals padded to nine bytes.
std::string boardLineText(const std::string& board);
// Asks for a board number or name ("?" shows the list) and looks it up; on
// an empty answer or an unknown board says so and gives false.
bool askForBoard(void (*showList)(), bool (*lookUp)(std::string&), std::string& board);
// True at the end of the capture. A capture that could not be opened counts
// as one at its end, so every scan over it ends at once. Inline, since every
// scan asks it before each line.
inline bool captureAtEnd() {
    return !isOpen(captureLog) || endOfFile(captureLog);
}
// TMP directory + name.
std::string temporaryPath(const std::string& name);

// Texts that open the host's unread-message search.
bool isNewsHeading(const std::string& line);
