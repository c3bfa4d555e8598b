// Message boards: board selection and menu (B), unread search (BN) and the
// message presence check.
#pragma once

#include <string>

// Puts "0" in front of a board text of one or two bytes; a longer text, such
// as "1  " of a board found by name, stays as it is.
std::string paddedBoardText(std::string boardText);
void selectBoard();
void unreadSearch();
bool findNewsMessage(const std::string& boardText, const std::string& numberText);
