// Message boards: board selection and menu (B), unread search (BN) and the
// message presence check.
#pragma once

#include <string>

void selectBoard();
void unreadSearch();
bool findNewsMessage(const std::string& boardText, const std::string& numberText);
