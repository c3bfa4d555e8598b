// Time-lag chat / message board (G) and the last word at logout.
#pragma once

#include <string>

void gather();
// True when the user typed "@@" to go back to the main menu.
bool lastWord();

// The three styles of G, chosen by the host flags and the ID prefix.
enum class GatherStyle { timeLagChat, messageBoard, oneStatement };
GatherStyle gatherStyle();

// The column ruler above a text input: the leading blanks, the columns up to
// the limit, and "\e[m" at its end when closing.
std::string rulerLine(int leadingBlanks, int upTo, bool closing);
// Prints the lines of a temporary file, or the no-messages line when it
// cannot be opened.
void showTemporaryFile(const std::string& name);
// Writes one line to the body file of the current body number: a new file
// when fresh, else appended (created when appending fails).
void writeBodyLine(const std::string& text, bool fresh);
