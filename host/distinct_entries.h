// A temporary file of the pre-scan that takes each entry once, by its first
// line, in the order the capture shows them, in bounded memory: an exact
// set of the first lines up to a fixed budget; past it, every further entry
// not in the set is written and noted in spill files, and the repeats among
// them are taken out again after the scan; entries shown again in the order
// they came are dropped as they come.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/spill_file.h"
#include "console/text_file.h"

// Whether the line goes on the entry above it rather than starting one: it
// begins with a blank.
inline bool continuesEntry(std::string_view line) {
    return !line.empty() && line[0] == ' ';
}

// The hash by which first lines are sorted out past the set's budget.
size_t hashLine(std::string_view line);

// The first lines the set holds, each once: their bytes one after the
// other in one block, found by a table of places by their hash, at most
// half full. Two blocks in all, however many lines, rather than two
// allocations a line.
struct HeldLines {
    struct Place {
        size_t hash = 0;
        size_t offset = kFree;  // of the line's bytes in the block
        size_t length = 0;
    };
    static constexpr size_t kFree = ~size_t{0};
    std::string bytes;
    std::vector<Place> places;
    size_t count = 0;
};

// Whether the set holds the line of the hash.
bool holdsLine(const HeldLines& held, size_t hash, std::string_view line);
// Adds a line the set does not hold.
void holdLine(HeldLines& held, size_t hash, std::string_view line);

struct DistinctEntries {
    TextFile file;
    bool exists = false;
    HeldLines keys;
    size_t keyBytes = 0;
    int64_t fileBytes = 0;                            // size of the file with all written to it
    size_t (*lineHash)(std::string_view) = hashLine;  // a test may make lines collide
    // Past the budget: a record of each entry written since (its first
    // line's hash and length, its place and size), spread over the
    // partitions by hash.
    bool spilling = false;
    int64_t spillStart = 0;
    // A mark for each line of the set by the top bits of its hash: a line
    // whose mark is not set is not in the set, which is then not asked.
    std::vector<bool> heldMarks;
    // Past the budget, a few of the entries written, by their hash, each
    // the hash and place of its first line: a later entry whose line is a
    // sampled one's sets the follower there. The follower reads the file on
    // from that entry while the capture shows the entries after it again,
    // in order, and drops each as it comes; the first entry that differs
    // ends the run. So a chat board looked at again is not written twice.
    struct Sample {
        uint64_t hash = 0;
        int64_t offset = -1;
    };
    std::vector<Sample> samples;
    SpillFile written;  // the file as written, read back by the follower and the walk
    SpillReader follower;
    bool following = false;
    std::string followedHead;  // the first line of the entry the follower stands at
    std::string followerSpare;
    // The entry last written past the budget, whose record waits for its size.
    bool entryOpen = false;
    size_t entryHash = 0;
    int64_t entryStart = 0;
    uint32_t entryLength = 0;
    uint32_t entryBytes = 0;
    PartitionedSpill partitions;
};

// Binds the file and takes the lines a file of an earlier run holds as met.
void prepareEntries(DistinctEntries& target, const std::string& path);
// Starts an entry with its first line; false when an equal first line was
// taken before (the entry is dropped), true when the entry is taken.
bool startEntry(DistinctEntries& target, std::string_view line);
// A further line of the entry last started and taken.
void addToEntry(DistinctEntries& target, std::string_view line);
// Writes what waits, removes the spill files and closes the file.
void finishEntries(DistinctEntries& target);
