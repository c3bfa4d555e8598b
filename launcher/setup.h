// qlm --setup: a first net for a new user.
#pragma once

#include <string>

// Writes the user's QLM.DEF for the net unless one exists, makes the net's
// directories, says what it made and what to edit next, and ends the run.
[[noreturn]] void runSetup(const std::string& callName);
