// The headings and header lines of the host's messages and mails in both
// display modes, and the values taken from them.
#pragma once

#include <string>

// "Read subjects:" or "目的 [ボード]" at byte 1, plain or coloured.
bool isBoardHeading(const std::string& line);
// "Mail stacks:" or "目的 [メール]" at byte 1, plain or coloured.
bool isMailHeading(const std::string& line);
// Whether a board message's line 2 names its board ("(#" or the coloured form).
bool hasBoardMark(const std::string& line);
// The 3 bytes of the board number and the 4 bytes of the message number on
// line 2, as text (empty when the line lacks the mark).
std::string boardFieldOf(const std::string& line);
std::string numberFieldOf(const std::string& line);
// Board and message number of line 2, read as numbers.
int boardNumberOf(const std::string& line);
int messageNumberOf(const std::string& line);
// The author ID of line 3: after the first " : ", up to the next blank.
std::string authorIdOf(const std::string& line);
// The title of line 5: everything after the first " : ".
std::string titleOf(const std::string& line);
