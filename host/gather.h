// Time-lag chat / message board (G) and the last word at logout.
#pragma once

void gather();
// True when the user typed "@@" to go back to the main menu.
bool lastWord();
