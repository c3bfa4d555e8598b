// The run sequence from the banner to the exit.
#pragma once

#include <string>

// The coloured banner that opens a run, then an empty line.
void printBanner();
// Runs QLM once, from the banner to the exit; ends the program itself.
int runQlm(int argc, char** argv);
// One run for the net of the call name, from reading QLM.DEF to the exit.
[[noreturn]] void runNet(const std::string& callName);
// qlm -R CALLNAME (--requests): the review of the net's pending requests,
// under the lock of a run.
[[noreturn]] void reviewNet(const std::string& callName);
// qlm --check CALLNAME: the report of every capture log of the net; exit
// status 0 when QLM can use them all, 1 otherwise.
[[noreturn]] void checkNet(const std::string& callName);
