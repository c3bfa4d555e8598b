// The main prompt, its dispatch and the end of the connection.
#pragma once

#include <string>

// The upper-cased text of the last main command; commands empty it.
extern std::string mainCommand;

// Runs the main loop until logout or "@"; true after "@".
bool runMainMenu();
