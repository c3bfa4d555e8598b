// File boards: FL, FN, F and the download screen.
#pragma once

void fileBoardList();
void newFiles();
void fileBoardMenu();
