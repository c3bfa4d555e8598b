// Shared set-up of the fuzz harnesses: each harness reads one input file,
// lays it out in a scratch directory of its own and runs the program's code
// on it in-process. The program may end itself (a fatal error, the end of
// the keys); that is an orderly end for the harness too.
#pragma once

#include <string>

// The whole input file named on the command line (the harness's only
// argument); ends the harness with status 2 when it cannot be read.
std::string readHarnessInput(int argc, char** argv);
// Makes a scratch directory, changes into it and removes it at exit.
// Returns its path with a trailing "/".
std::string enterScratchDirectory();
// Writes a file in the current directory.
void writeScratchFile(const std::string& name, const std::string& content);
// Makes the bytes the standard input of the process, as typed keys.
void typeKeys(const std::string& keys);
