// The headings and header lines of the host's messages and mails in both
// display modes, and the values taken from them.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The texts that board and mail headings begin with, plain and coloured.
inline constexpr std::array<std::string_view, 4> kBoardHeadingStarts = {
    "Read subjects:", "\x1b[36mRead subjects\x1b[m:", "\x1b[36m目的 \x1b[m[\x1b[36mボード\x1b[m]",
    "目的 [ボード]"};
inline constexpr std::array<std::string_view, 4> kMailHeadingStarts = {
    "Mail stacks:", "\x1b[35mMail stacks\x1b[m:", "\x1b[36m目的 \x1b[m[\x1b[36mメール\x1b[m]",
    "目的 [メール]"};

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
