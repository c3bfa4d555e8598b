// File boards.
#include "host/file_boards.h"
void fileBoardList() {}
void newFiles() {}
void fileBoardMenu() {}
