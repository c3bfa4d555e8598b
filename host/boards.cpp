// Message boards.
#include "host/boards.h"
void selectBoard() {}
void unreadSearch() {}
bool findNewsMessage(const std::string&, const std::string&) { return false; }
