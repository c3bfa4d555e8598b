// The messages of one scan, numbered from 1 in capture order. Each is kept
// as its lines (the quote string and the capture line, CR LF) in one file in
// the run's temporary directory, with an index of where each begins; the
// newest is also kept in memory, so the reader shows the message just
// captured without reading it back.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Forgets every message and removes the files that held them.
void forgetMessages();
// Starts the next message; its lines follow.
void startMessage();
// Adds the line to the message being started: the quote string, then text.
void addMessageLine(std::string_view quote, std::string_view text);
// Number of the messages kept, the one being started included.
int keptMessages();
// Calls take for each line of message n (1 to keptMessages()), as a text
// file read gives it (cut to 255 bytes), without its first dropFront bytes
// (the quote string's length). False when there is no message n.
bool forEachMessageLine(int n, size_t dropFront, const std::function<void(std::string_view)>& take);
// Message n whole, each line with CR LF; false when there is no message n.
bool messageText(int n, std::string& text);
