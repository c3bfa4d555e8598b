// qlm --setup: a net of the user's own.
#pragma once

#include <string>

// Writes the user's QLM.DEF for the net, or adds the net to the QLM.DEF in
// use, makes its directories, says what it made and what to do next, and
// ends the run.
[[noreturn]] void runSetup(const std::string& callName);
