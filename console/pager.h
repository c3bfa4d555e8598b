// Screen output: paged lines with the host-style page prompt, prompts that
// stay silent while commands are queued, and direct output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Lines per page: the page length, or while none was given and standard
// output is a terminal, the window's height less one.
int16_t currentPageLength();
// Paged output of one line.
void printLine(std::string_view text);
// Paged output of lines, each ended by "\n", as by printLine for each.
void printLines(std::string_view lines);
// A text without line end, written only while the typeahead queue is empty.
void printPrompt(const std::string& text);
// The same for marks of progress that come many a second: shown on a
// terminal every few hundredths of a second rather than each at once.
void printProgress(std::string_view text);
// Direct output of one line, whatever the pager state.
void printDirect(const std::string& text);
// Direct output without line end.
void printDirectText(const std::string& text);
// An error or warning line, direct, to standard error (coloured only when
// that is a terminal).
void printErrorLine(const std::string& text);
// Prints every line of a text file with printLine; false when it cannot be
// opened.
bool printTextFile(const std::string& path);
