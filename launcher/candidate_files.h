// Names and openings shared by the searches for the definition file and the
// converter's capability file.
#pragma once

#include <string>
#include <vector>

#include "console/text_file.h"

// The path cut before the first "." of its last component, so that a "."
// in a directory name stays.
std::string withoutExtension(const std::string& path);
// The path without everything up to its first ":" and up to its last "/" or
// "\": the name alone.
std::string bareName(const std::string& path);
// $HOME without a trailing "/" (empty when HOME is not set, or is "/").
std::string homeDirectory();
// QLM.DEF in the user's configuration directory (empty without one).
std::string userDefinitionFilePath();
// Opens a regular file for reading; false when it is missing, not a regular
// file or not openable.
bool openCandidate(TextFile& file, const std::string& path);
// Opens a candidate that has no extension, passing over a program file: on
// this system programs carry no extension, so the bare name of a program or
// converter would otherwise find the program itself.
bool openBareCandidate(TextFile& file, const std::string& path);

// One place a search tries, in the order of the list.
struct Candidate {
    enum Kind { file, bareName, alongPath };
    Kind kind;
    // The path; for alongPath the file name searched along PATH.
    std::string path;
};
// Opens the first candidate that opens for reading; false when none does.
bool openFirstCandidate(TextFile& file, const std::vector<Candidate>& candidates);
// The places in order, each as a message names it ("./QLM.DEF").
std::vector<std::string> candidatePlaceList(const std::vector<Candidate>& candidates);
// The places in order, as a message names them ("./QLM.DEF, ...").
std::string candidatePlaces(const std::vector<Candidate>& candidates);
