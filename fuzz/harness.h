// Shared set-up of the fuzz harnesses: each harness runs the program's code
// in-process on many inputs, one after another, each laid out in the same
// scratch directory. The program may end itself (a fatal error, the end of
// the keys); that ends the input, and the next one starts from the state a
// new process would have: the run, connection and scan state, the open
// files, the private directory and the scratch files are reset in between.
#pragma once

#include <string>

// What a harness does with one input.
using HarnessInput = void (*)(const std::string& input);

// The harness's main. Built with AFL++'s compiler and given no argument, it
// takes the fuzzer's inputs in persistent mode; otherwise it replays each
// file named on the command line in order and, after each, writes its
// outcome to standard output: the exit status the program gave (0 when it
// returned), every file the input left in the scratch directory with its
// size and a hash, and the number of descriptors open. A crash stays a
// crash: it ends the process.
int runHarness(int argc, char** argv, HarnessInput runInput);
// Writes a file in the current directory (the scratch directory).
void writeScratchFile(const std::string& name, const std::string& content);
// Makes the bytes the standard input of the process, as typed keys, and has
// the console read them afresh.
void typeKeys(const std::string& keys);
