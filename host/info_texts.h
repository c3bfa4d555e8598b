// The main commands that only print: help, version, introduction and the
// help document.
#pragma once

#include <string>

void printMainHelp();
void printVersion();
void printIntroduction();
void showHelpDocument();
// The help document beside the program: its path cut before the first "."
// of its last component, with ".DOC".
std::string helpDocumentPath(const std::string& programFile);
