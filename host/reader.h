// The message scan over the capture, the message capture into the message
// store and the reader.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kEveryBoard = 1000;
inline constexpr int kMailOnly = 0;

struct ScanState {
    // Wide enough for every message of a long visit: a 16-bit count would
    // wrap after 32767 messages and leave the rest captured but never shown.
    int32_t messageCount = 0;
    int32_t currentMessage = 0;
    bool backward = false;
    bool listEnd = false;
    int skippedBoard = kEveryBoard;
    bool stop = false;
    bool inNews = false;
    // The reader's step flag: whether its next pass moves to another message.
    bool step = true;
};

extern ScanState scan;

// Working values of the message in hand.
struct MessageInHand {
    bool isMail = false;
    int board = 0;
    int number = 0;
    std::string authorId;
    std::string title;
    std::string readerCommand;
    int boardFilter = kEveryBoard;
};

extern MessageInHand message;

void resetScanState();
void scanMessages(int boardFilter, bool newsDisplay);
bool captureMessage(int boardFilter);
void readMessages();
// TMP directory + n + ".$$$".
std::string messageFilePath(int n);
// Deletes the files TMP directory + 1 to count + ".$$$" (the file lists).
void eraseMessageFiles(int count);
