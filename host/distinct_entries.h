// A temporary file of the pre-scan that takes each entry once, by its first
// line, in the order the capture shows them, in bounded memory: an exact
// set of the first lines up to a fixed budget; past it, every further entry
// is written and noted in spill files, and the repeats among them are taken
// out again after the scan.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "console/spill_file.h"
#include "console/text_file.h"

inline constexpr size_t kSpillPartitions = 64;

struct DistinctEntries {
    TextFile file;
    bool exists = false;
    std::unordered_set<std::string> keys;
    size_t keyBytes = 0;
    int64_t fileBytes = 0;  // size of the file with all written to it
    // Past the budget: the entries written since, by number, their sizes,
    // and their first lines spread over the partitions by hash.
    bool spilling = false;
    int64_t spillStart = 0;
    uint32_t waiting = 0;
    uint32_t entryBytes = 0;
    SpillFile sizes;
    std::array<SpillFile, kSpillPartitions> partitions;
};

// Binds the file and takes the lines a file of an earlier run holds as met.
void prepareEntries(DistinctEntries& target, const std::string& path);
// Starts an entry with its first line; false when an equal first line was
// taken before (the entry is dropped), true when the entry is taken.
bool startEntry(DistinctEntries& target, const std::string& line);
// A further line of the entry last started and taken.
void addToEntry(DistinctEntries& target, const std::string& line);
// Writes what waits, removes the spill files and closes the file.
void finishEntries(DistinctEntries& target);
