// The messages of one scan, numbered from 1 in capture order. Each is a run
// of capture lines read in order; the store notes where in the capture it
// begins and how many lines it has (the quote string in front of each) and
// reads an older one from the capture again; the newest is also kept in
// memory, so the reader shows the message just captured without reading it
// back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/text_file.h"

// Forgets every message and removes the files that held them.
void forgetMessages();
// Forgets the store as if no scan had kept a message, neither closing nor
// removing its files: their handles are left to closeEveryFileHandle (for a
// process that runs many connections).
void forgetMessageStore();
// Starts the next message, whose first line begins at the offset in the
// capture log (as captureLineStart gives it); its lines follow, each the
// next line the capture reader gives.
void startMessage(int64_t captureOffset);
// Adds the line to the message being started: the quote string, then text.
void addMessageLine(std::string_view quote, std::string_view text);
// Adds the capture lines that follow as takePlainCaptureLines takes them,
// each as addMessageLine would; returns the number added.
size_t addPlainCaptureLines(std::string_view quote, const LineStarts& keptStarts);
// Number of the messages kept, the one being started included.
int keptMessages();
// Calls take for each line of message n (1 to keptMessages()), as a text
// file read gives it (cut to 255 bytes), without its first dropFront bytes
// (the quote string's length). False when there is no message n.
bool forEachMessageLine(int n, size_t dropFront, const std::function<void(std::string_view)>& take);
// The lines of message n as forEachMessageLine gives them, each ended by
// "\n", when n is the newest message, held in memory, and dropFront the
// length of its quote string; false otherwise. The view lasts until the
// next line is kept.
bool newestLinesShown(int n, size_t dropFront, std::string_view& lines);
// Message n whole, each line with CR LF; false when there is no message n.
bool messageText(int n, std::string& text);
