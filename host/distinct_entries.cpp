// Entries taken once by their first line, in bounded memory. While the set
// of first lines fits its budget each entry is decided at once and written.
// Past the budget the set's lines go to the partition files, chosen by
// hash, so that equal lines meet in one partition, and the set is let go;
// every further entry is written under its number, its size noted, and its
// first line goes with that number to its partition. After the scan each
// partition is read alone (split again when it is too large) and every
// entry whose first line came earlier in it is marked; the file is then cut
// back to the first marked entry and the unmarked ones after it are written
// again. The file then holds every entry whose first line no earlier entry
// had, as with a set of every line; in a capture whose repeats come late
// (a chat board looked at again) little is written twice.
#include "host/distinct_entries.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string_view>

#include "console/run_config.h"
#include "platform/platform.h"

namespace {

// Bytes of first lines the set holds, counting each line's own cost.
constexpr size_t kSetBudget = size_t{256} * 1024;
constexpr size_t kLineCost = 64;
// A partition larger than this is split before it is read.
constexpr size_t kPartitionBudget = size_t{512} * 1024;
constexpr size_t kPartitionBuffer = 8192;
constexpr int kHashBitsPerLevel = 6;
constexpr int kDeepestLevel = 60 / kHashBitsPerLevel;
// The number of a partition record for a line written before the spill.
constexpr uint32_t kWritten = 0xffffffff;
// A free place of the table of a partition's lines.
constexpr size_t kEmptyPlace = ~size_t{0};

size_t lineHash(std::string_view line) {
    return std::hash<std::string_view>{}(line);
}

size_t partitionOf(size_t hash, int level) {
    return (hash >> (level * kHashBitsPerLevel)) & (kSpillPartitions - 1);
}

uint32_t takeNumber(const char* from) {
    uint32_t value = 0;
    std::memcpy(&value, from, sizeof value);
    return value;
}

size_t takeHash(const char* from) {
    size_t value = 0;
    std::memcpy(&value, from, sizeof value);
    return value;
}

// A record of a partition: the entry's number, the line's length, the
// line's hash, kept so that no later step hashes the line again, and the
// line. Appended in two pieces, so no record is built in memory of its own.
constexpr size_t kRecordHead = 16;
void appendRecord(SpillFile& part, uint32_t number, size_t hash, std::string_view line) {
    char head[kRecordHead];
    const auto length = static_cast<uint32_t>(line.size());
    std::memcpy(head, &number, 4);
    std::memcpy(head + 4, &length, 4);
    std::memcpy(head + 8, &hash, 8);
    appendSpill(part, std::string_view(head, sizeof head));
    appendSpill(part, line);
}

uint32_t readNumber(SpillReader& reader) {
    char bytes[4];
    takeSpill(reader, bytes, sizeof bytes);
    return takeNumber(bytes);
}

size_t readHash(SpillReader& reader) {
    char bytes[8];
    takeSpill(reader, bytes, sizeof bytes);
    return takeHash(bytes);
}

// Reads a line of the given length.
void takeLine(SpillReader& reader, std::string& line, uint32_t length) {
    line.resize(length);
    takeSpill(reader, line.data(), length);
}

// Calls take for each record of the partition file, read in blocks.
void eachRecord(SpillFile& part, const std::function<void(uint32_t, size_t, const std::string&)>& take) {
    SpillReader reader;
    reader.file = &part;
    std::string line;
    while (spillLeft(reader)) {
        const uint32_t number = readNumber(reader);
        const uint32_t length = readNumber(reader);
        const size_t hash = readHash(reader);
        takeLine(reader, line, length);
        take(number, hash, line);
    }
}

std::string spillName(const DistinctEntries& target, const std::string& what) {
    return target.file.path + "." + what;
}

// Marks every number after the first of each line of the partition.
void markRepeats(const DistinctEntries& target, SpillFile& part, int level, std::vector<bool>& repeated) {
    if (static_cast<size_t>(part.written) > kPartitionBudget && level < kDeepestLevel) {
        std::array<SpillFile, kSpillPartitions> smaller;
        for (size_t p = 0; p < smaller.size(); ++p) {
            bindSpillFile(smaller[p], spillName(target, std::to_string(level + 1) + "_" + std::to_string(p)),
                          kPartitionBuffer);
        }
        eachRecord(part, [&](uint32_t number, size_t hash, const std::string& line) {
            appendRecord(smaller[partitionOf(hash, level + 1)], number, hash, line);
        });
        removeSpill(part);
        for (SpillFile& piece : smaller) {
            markRepeats(target, piece, level + 1, repeated);
            removeSpill(piece);
        }
        return;
    }
    if (part.written == 0) {
        return;
    }
    // Small enough to read whole: the lines are looked at where they lie,
    // in a table of the records' places found by their stored hashes, at
    // most half full.
    std::string data(static_cast<size_t>(part.written), '\0');
    readSpillAt(part, 0, data.data(), data.size());
    size_t records = 0;
    for (size_t at = 0; at + kRecordHead <= data.size();
         at += kRecordHead + takeNumber(data.data() + at + 4)) {
        ++records;
    }
    const int bits = std::max(1, static_cast<int>(std::bit_width(records * 2)));
    std::vector<size_t> places(size_t{1} << bits, kEmptyPlace);
    const size_t mask = places.size() - 1;
    for (size_t at = 0; at + kRecordHead <= data.size();) {
        const uint32_t number = takeNumber(data.data() + at);
        const uint32_t length = takeNumber(data.data() + at + 4);
        const size_t hash = takeHash(data.data() + at + 8);
        const std::string_view line(data.data() + at + kRecordHead, length);
        // The hash's low bits chose the partition: the table takes its high ones.
        size_t slot = (hash * 0x9E3779B97F4A7C15ULL) >> (64 - bits) & mask;
        bool seen = false;
        for (; places[slot] != kEmptyPlace; slot = (slot + 1) & mask) {
            const size_t other = places[slot];
            if (takeHash(data.data() + other + 8) == hash &&
                std::string_view(data.data() + other + kRecordHead, takeNumber(data.data() + other + 4)) ==
                    line) {
                seen = true;
                break;
            }
        }
        if (!seen) {
            places[slot] = at;
        } else if (number != kWritten) {
            repeated[number] = true;
        }
        at += kRecordHead + length;
    }
}

// Opens the file for the next line, creating it on its first.
void openForWriting(DistinctEntries& target) {
    if (isOpen(target.file)) {
        return;
    }
    if (target.exists) {
        IoResult result = openAppend(target.file);
        if (result != 0) {
            reportInputError(result);
        }
    } else {
        createFile(target.file);
        target.exists = true;
    }
}

void writeTaken(DistinctEntries& target, const std::string& line) {
    openForWriting(target);
    if (isOpen(target.file)) {
        writeLine(target.file, line);
        target.fileBytes += static_cast<int64_t>(line.size()) + 2;
        target.entryBytes += static_cast<uint32_t>(line.size()) + 2;
    }
}

// Notes the size of the entry last written past the budget.
void noteEntrySize(DistinctEntries& target) {
    if (target.spilling && target.waiting > 0) {
        char bytes[4];
        std::memcpy(bytes, &target.entryBytes, sizeof bytes);
        appendSpill(target.sizes, std::string_view(bytes, sizeof bytes));
    }
    target.entryBytes = 0;
}

// From here on every entry is sorted out after the scan: the lines taken so
// far move from the set to the partitions, where later entries meet them.
void startSpilling(DistinctEntries& target) {
    target.spilling = true;
    target.spillStart = target.fileBytes;
    bindSpillFile(target.sizes, spillName(target, "sizes"));
    for (size_t p = 0; p < target.partitions.size(); ++p) {
        bindSpillFile(target.partitions[p], spillName(target, "0_" + std::to_string(p)), kPartitionBuffer);
    }
    for (const std::string& line : target.keys) {
        const size_t hash = lineHash(line);
        appendRecord(target.partitions[partitionOf(hash, 0)], kWritten, hash, line);
    }
    target.keys.clear();
    target.keys.rehash(0);
}

// Copies size bytes from the reader to the spill file.
void copyBytes(SpillReader& from, SpillFile* to, uint32_t size) {
    std::string block;
    while (size > 0) {
        const uint32_t count = std::min<uint32_t>(size, 65536);
        block.resize(count);
        takeSpill(from, block.data(), count);
        if (to != nullptr) {
            appendSpill(*to, block);
        }
        size -= count;
    }
}

// Takes the marked entries out of the file: it is cut back to the first of
// them and the unmarked entries after it are written again.
void dropRepeats(DistinctEntries& target, const std::vector<bool>& repeated) {
    const std::string path = target.file.path;
    // A file that could not be opened for appending was not written to.
    if (fileSize(path) != target.fileBytes) {
        return;
    }
    SpillReader sizes;
    sizes.file = &target.sizes;
    int64_t cut = target.spillStart;
    uint32_t number = 0;
    for (; !repeated[number]; ++number) {
        cut += readNumber(sizes);
    }
    // The file as a spill file of its own size, read from the cut on.
    SpillFile whole;
    whole.path = path;
    whole.written = target.fileBytes;
    SpillReader from;
    from.file = &whole;
    from.next = cut;
    SpillFile kept;
    bindSpillFile(kept, spillName(target, "kept"));
    for (; number < target.waiting; ++number) {
        copyBytes(from, repeated[number] ? nullptr : &kept, readNumber(sizes));
    }
    removeSpill(whole);
    int handle = -1;
    uint16_t result = openFileHandle(path, OpenMode::append, handle);
    if (result == 0) {
        result = truncateFileHandle(handle, cut);
    }
    SpillReader back;
    back.file = &kept;
    std::string block;
    for (int64_t left = kept.written; result == 0 && left > 0;) {
        block.resize(static_cast<size_t>(std::min<int64_t>(left, 65536)));
        takeSpill(back, block.data(), block.size());
        result = writeFileHandle(handle, block.data(), block.size());
        left -= static_cast<int64_t>(block.size());
    }
    if (handle >= 0) {
        closeFileHandle(handle);
    }
    removeSpill(kept);
    if (result != 0) {
        runTimeError(result);
    }
}

}  // namespace

void prepareEntries(DistinctEntries& target, const std::string& path) {
    assignFile(target.file, path);
    std::vector<std::string> old;
    target.exists = readAllLines(path, old);
    target.fileBytes = target.exists ? fileSize(path) : 0;
    // A file of an earlier run is held whole: the run's private temporary
    // directory starts empty, so only a file placed there by hand has lines.
    for (std::string& line : old) {
        target.keyBytes += line.size() + kLineCost;
        target.keys.insert(std::move(line));
    }
}

bool startEntry(DistinctEntries& target, const std::string& line) {
    if (target.spilling) {
        noteEntrySize(target);
        const size_t hash = lineHash(line);
        appendRecord(target.partitions[partitionOf(hash, 0)], target.waiting, hash, line);
        ++target.waiting;
        writeTaken(target, line);
        return true;
    }
    if (target.keys.contains(line)) {
        return false;
    }
    if (target.keyBytes + line.size() + kLineCost > kSetBudget) {
        startSpilling(target);
        return startEntry(target, line);
    }
    target.keyBytes += line.size() + kLineCost;
    target.keys.insert(line);
    writeTaken(target, line);
    return true;
}

void addToEntry(DistinctEntries& target, const std::string& line) {
    writeTaken(target, line);
}

void finishEntries(DistinctEntries& target) {
    closeFile(target.file);
    if (target.spilling) {
        noteEntrySize(target);
        std::vector<bool> repeated(target.waiting, false);
        for (SpillFile& part : target.partitions) {
            markRepeats(target, part, 0, repeated);
            removeSpill(part);
        }
        if (std::find(repeated.begin(), repeated.end(), true) != repeated.end()) {
            dropRepeats(target, repeated);
        }
        removeSpill(target.sizes);
    }
    target.keys.clear();
    target.spilling = false;
    target.waiting = 0;
}
