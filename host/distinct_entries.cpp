// Entries taken once by their first line, in bounded memory. While the set of
// first lines fits its budget each entry is decided at once and written. Past
// the budget the set is only asked, and every further entry it does not hold
// is written, and a record of it (its first line's hash and length, its place
// and size in the file) goes to the partition of the hash, so that equal
// lines meet in one partition. After the scan each partition is read alone
// (split again when it is too large) and every record whose hash and length
// an earlier one has is paired with the first such. The pairs, put in the
// order of the later entry's place, are settled in one walk over the file
// from the first of them on: the later line is read where the walk passes its
// entry, the earlier one from its place, both in blocks as the walk runs
// forward; an entry whose line is its twin's is dropped, the others are
// copied aside and written again after the file is cut back. The file then
// holds every entry whose first line no earlier entry had, as with a set of
// every line. A capture that shows entries again in order (a chat board
// looked at again) has most repeats dropped as they come, by a follower that
// reads the file on from the earlier copy: they are never written, recorded
// or paired.
#include "host/distinct_entries.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "console/run_config.h"
#include "platform/platform.h"

namespace {

// Bytes of first lines the set holds, counting each line's own cost: some
// 500 lines of a chat board, more than a board looked at again and again
// shows. A longer history of distinct entries is sorted out through the
// spill files, which cost no more a line than the set, whose every line
// takes fresh memory.
constexpr size_t kSetBudget = size_t{64} * 1024;
constexpr size_t kLineCost = 64;
// A partition or a file of pairs larger than this is split before it is read.
constexpr size_t kPieceBudget = size_t{256} * 1024;
// At most a thousand lines of the set, one in sixty-four bits marked.
constexpr int kHeldMarkBits = 16;
// A file that grows past a few megabytes is written in larger writes; a
// small one keeps the small buffer.
constexpr size_t kLargeWriteLimit = size_t{256} * 1024;
constexpr int64_t kLargeFileBytes = int64_t{4} * 1024 * 1024;
// One entry in sixteen, by four bits of its hash, is sampled; the samples'
// table has a place for each of 4096 by the bits above them, a later sample
// taking an earlier's.
constexpr int kSampleTableBits = 12;
constexpr int kSampledBits = 4;
constexpr int kSampleShift = 24;
constexpr int kBitsPerLevel = 5;
constexpr int kDeepestLevel = 60 / kBitsPerLevel;
constexpr size_t kPieces = size_t{1} << kBitsPerLevel;
static_assert(kPieces == kSpillPieces);
// A free place of the table of a partition's records.
constexpr uint32_t kEmptyPlace = ~uint32_t{0};

// An entry written past the budget: its first line's hash, kept so that no
// later step hashes the line again, and length, and the entry's place and
// size in the file.
struct LineRecord {
    size_t hash;
    int64_t offset;
    uint32_t length;
    uint32_t size;
};

// An entry and the first earlier one whose first line has its hash and
// length: the later's place and size, the line's length and the earlier's
// place.
struct LinePair {
    int64_t offset;
    int64_t earlier;
    uint32_t length;
    uint32_t size;
};

// The pairs by the later entry's place past the budget's: its bits above
// the shift choose the file.
struct PairFiles {
    PartitionedSpill files;
    int64_t start = 0;
    int shift = 0;
};

size_t heldMarkOf(size_t hash) {
    return hash >> (64 - kHeldMarkBits);
}

size_t partitionOf(size_t hash, int level) {
    return (hash >> (level * kBitsPerLevel)) & (kPieces - 1);
}

template <typename Record>
void appendRecord(PartitionedSpill& spill, size_t piece, const Record& record) {
    char bytes[sizeof(Record)];
    std::memcpy(bytes, &record, sizeof bytes);
    appendPartition(spill, piece, bytes, sizeof bytes);
}

// Every record of a partition small enough to hold.
template <typename Record>
std::vector<Record> readRecords(PartitionedSpill& spill, size_t piece) {
    std::vector<Record> records(static_cast<size_t>(spill.sizes[piece]) / sizeof(Record));
    readPartition(spill, piece, reinterpret_cast<char*>(records.data()));
    return records;
}

// Hands each record of the partition, in order, to take, a slice at a time;
// stops when take says so.
template <typename Record, typename Take>
void forEachRecord(PartitionedSpill& spill, size_t piece, std::string& slice, Take take) {
    for (size_t at = 0; at < sliceCount(spill); ++at) {
        readSlice(spill, piece, at, slice);
        for (size_t byte = 0; byte + sizeof(Record) <= slice.size(); byte += sizeof(Record)) {
            Record record{};
            std::memcpy(&record, slice.data() + byte, sizeof record);
            if (!take(record)) {
                return;
            }
        }
    }
}

std::string spillName(const DistinctEntries& target, const std::string& what) {
    return target.file.path + "." + what;
}

// Spreads the records of the partition over smaller ones by pieceOf,
// keeping their order, and hands each to take, which may split it again.
template <typename Record>
void splitRecords(const DistinctEntries& target, PartitionedSpill& spill, size_t piece,
                  const std::string& name, const std::function<size_t(const Record&)>& pieceOf,
                  const std::function<void(PartitionedSpill&, size_t)>& take) {
    PartitionedSpill smaller;
    bindPartitionedSpill(smaller, spillName(target, name));
    std::string slice;
    forEachRecord<Record>(spill, piece, slice, [&](const Record& record) {
        appendRecord(smaller, pieceOf(record), record);
        return true;
    });
    for (size_t p = 0; p < kPieces; ++p) {
        take(smaller, p);
    }
    removePartitionedSpill(smaller);
}

// Pairs every record of the partition with the first earlier one of its
// hash and length, if any, and appends the pairs.
void pairRecords(const DistinctEntries& target, PartitionedSpill& spill, size_t piece, int level,
                 PairFiles& pairs) {
    if (static_cast<size_t>(spill.sizes[piece]) > kPieceBudget && level < kDeepestLevel) {
        splitRecords<LineRecord>(
            target, spill, piece, std::to_string(level + 1),
            [level](const LineRecord& record) { return partitionOf(record.hash, level + 1); },
            [&](PartitionedSpill& smaller, size_t p) { pairRecords(target, smaller, p, level + 1, pairs); });
        return;
    }
    if (spill.sizes[piece] == 0) {
        return;
    }
    // A table of the records' indexes found by their hashes, at most half full.
    const std::vector<LineRecord> records = readRecords<LineRecord>(spill, piece);
    const int bits = std::max(1, static_cast<int>(std::bit_width(records.size() * 2)));
    std::vector<uint32_t> places(size_t{1} << bits, kEmptyPlace);
    const size_t mask = places.size() - 1;
    for (uint32_t index = 0; index < records.size(); ++index) {
        const LineRecord& record = records[index];
        // The hash's low bits chose the partition: the table takes its high ones.
        size_t slot = (record.hash * 0x9E3779B97F4A7C15ULL) >> (64 - bits) & mask;
        for (; places[slot] != kEmptyPlace; slot = (slot + 1) & mask) {
            const LineRecord& other = records[places[slot]];
            if (other.hash == record.hash && other.length == record.length) {
                break;
            }
        }
        if (places[slot] == kEmptyPlace) {
            places[slot] = index;
        } else {
            appendRecord(pairs.files, static_cast<size_t>(record.offset - pairs.start) >> pairs.shift,
                         LinePair{record.offset, records[places[slot]].offset, record.length, record.size});
        }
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

void writeTaken(DistinctEntries& target, std::string_view line) {
    openForWriting(target);
    if (isOpen(target.file)) {
        if (target.fileBytes > kLargeFileBytes) {
            target.file.writeLimit = kLargeWriteLimit;
        }
        writeLine(target.file, line);
        target.fileBytes += static_cast<int64_t>(line.size()) + 2;
        target.entryBytes += static_cast<uint32_t>(line.size()) + 2;
    }
}

// Appends the record of the entry last written past the budget, now that
// its size is known.
void closeEntry(DistinctEntries& target) {
    if (target.entryOpen) {
        appendRecord(target.partitions, partitionOf(target.entryHash, 0),
                     LineRecord{target.entryHash, target.entryStart, target.entryLength, target.entryBytes});
        target.entryOpen = false;
    }
    target.entryBytes = 0;
}

// From here on every entry is sorted out after the scan; the set, no longer
// grown, still drops the repeats of the lines it holds.
void startSpilling(DistinctEntries& target) {
    target.spilling = true;
    target.spillStart = target.fileBytes;
    bindPartitionedSpill(target.partitions, spillName(target, "0"));
    target.heldMarks.assign(size_t{1} << kHeldMarkBits, false);
    target.samples.assign(size_t{1} << kSampleTableBits, DistinctEntries::Sample{});
    target.written.path = target.file.path;
    target.follower.file = &target.written;
    for (const HeldLines::Place& place : target.keys.places) {
        if (place.offset != HeldLines::kFree) {
            target.heldMarks[heldMarkOf(place.hash)] = true;
        }
    }
}

bool isSampled(size_t hash) {
    return ((hash >> kSampleShift) & ((size_t{1} << kSampledBits) - 1)) == 0;
}

// The place of the hash's sample in the table.
size_t samplePlace(size_t hash) {
    return (hash >> (kSampleShift + kSampledBits)) & ((size_t{1} << kSampleTableBits) - 1);
}

// The next line the follower reads back, without its line end; false at
// the end of what was written.
bool followerLine(DistinctEntries& target, std::string_view& line) {
    if (!takeSpillLine(target.follower, target.followerSpare, line)) {
        return false;
    }
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return true;
}

// Moves the follower past the rest of the entry it stands at to the next
// entry's first line; it stops following at the end of what was written.
void followOn(DistinctEntries& target) {
    std::string_view line;
    while (followerLine(target, line)) {
        if (!continuesEntry(line)) {
            target.followedHead.assign(line);
            return;
        }
    }
    target.following = false;
}

// Whether the entry sampled with the hash has the line: the follower then
// stands after it. Nothing is written while it follows, so what it reads
// back is written out first.
bool followFromSample(DistinctEntries& target, size_t hash, std::string_view line) {
    const DistinctEntries::Sample& sample = target.samples[samplePlace(hash)];
    if (sample.offset < 0 || sample.hash != hash) {
        return false;
    }
    flushWrites(target.file);
    target.written.written = target.fileBytes;
    seekSpill(target.follower, sample.offset);
    std::string_view earlier;
    if (!followerLine(target, earlier) || earlier != line) {
        return false;
    }
    target.following = true;
    followOn(target);
    return true;
}

// Whether the line is the first line of the entry the follower stands at:
// the follower then goes on to the next one. A line that is not ends the run.
bool followedRepeat(DistinctEntries& target, std::string_view line) {
    if (!target.following) {
        return false;
    }
    if (line != target.followedHead) {
        target.following = false;
        return false;
    }
    followOn(target);
    return true;
}

// Copies size bytes from the reader to the spill file through the block.
void copyBytes(SpillReader& from, SpillFile& to, int64_t size, std::string& block) {
    while (size > 0) {
        const auto count = static_cast<size_t>(std::min<int64_t>(size, 65536));
        block.resize(count);
        takeSpill(from, block.data(), count);
        appendSpill(to, block);
        size -= static_cast<int64_t>(count);
    }
}

// A walk over the entries past the budget that takes the repeats out: up to
// the first pair the entries stay where they are; from its entry on, the
// file is read forward and the entries that stay are copied aside, to be
// written again after the cut.
struct RepeatWalk {
    SpillReader from;
    SpillReader earlier;
    SpillFile kept;
    int64_t cut = 0;
    int64_t at = 0;  // the end of the entry last walked
    bool cutting = false;
    bool dropped = false;
    std::string line;
    std::string other;
    std::string block;
};

// Whether an entry before the pair's later one has its line, when the pair's
// lines differ though hash and length agree: every earlier line of that
// hash and length is read back. Two different lines of one hash are rare.
bool heldEarlier(DistinctEntries& target, const LinePair& pair, std::string_view line, RepeatWalk& walk) {
    const size_t hash = target.lineHash(line);
    bool held = false;
    forEachRecord<LineRecord>(target.partitions, partitionOf(hash, 0), walk.block,
                              [&](const LineRecord& record) {
                                  if (record.offset >= pair.offset) {
                                      return false;
                                  }
                                  if (record.hash == hash && record.length == pair.length) {
                                      seekSpill(walk.earlier, record.offset);
                                      held = takeSpillView(walk.earlier, record.length, walk.other) == line;
                                  }
                                  return !held;
                              });
    return held;
}

// Drops the later entry of the pair when its line is the earlier one's and
// copies it aside when not.
void walkPair(DistinctEntries& target, const LinePair& pair, RepeatWalk& walk) {
    if (!walk.cutting) {
        walk.cutting = true;
        walk.cut = pair.offset;
        walk.at = pair.offset;
        walk.from.next = pair.offset;
    }
    // The entries since the last pair's stay.
    copyBytes(walk.from, walk.kept, pair.offset - walk.at, walk.block);
    walk.at = pair.offset + pair.size;
    // Both lines are looked at where their blocks hold them.
    const std::string_view line = takeSpillView(walk.from, pair.length, walk.line);
    seekSpill(walk.earlier, pair.earlier);
    if (line == takeSpillView(walk.earlier, pair.length, walk.other) ||
        heldEarlier(target, pair, line, walk)) {
        walk.dropped = true;
        skipSpill(walk.from, pair.size - pair.length);
    } else {
        appendSpill(walk.kept, line);
        copyBytes(walk.from, walk.kept, pair.size - pair.length, walk.block);
    }
}

// Sorts the pairs by the later entry's place. Each partition gave its pairs
// in that order, so the list is a few ascending runs, merged pairwise.
void putInOrder(std::vector<LinePair>& list) {
    const auto earlier = [](const LinePair& a, const LinePair& b) { return a.offset < b.offset; };
    std::vector<size_t> runs{0};
    for (size_t at = 1; at < list.size(); ++at) {
        if (earlier(list[at], list[at - 1])) {
            runs.push_back(at);
        }
    }
    runs.push_back(list.size());
    while (runs.size() > 2) {
        std::vector<size_t> merged{0};
        for (size_t first = 0; first + 1 < runs.size(); first += 2) {
            if (first + 2 < runs.size()) {
                const auto begin = list.begin();
                std::inplace_merge(begin + static_cast<std::ptrdiff_t>(runs[first]),
                                   begin + static_cast<std::ptrdiff_t>(runs[first + 1]),
                                   begin + static_cast<std::ptrdiff_t>(runs[first + 2]), earlier);
                merged.push_back(runs[first + 2]);
            } else {
                merged.push_back(runs[first + 1]);
            }
        }
        runs = std::move(merged);
    }
}

// Walks the pairs of the file in the order of their entries. The later
// entries' places past the start agree in their bits above the shift; the
// file is split by the bits below when too large to hold.
void walkPairs(DistinctEntries& target, PartitionedSpill& pairs, size_t piece, int64_t start, int shift,
               RepeatWalk& walk) {
    if (static_cast<size_t>(pairs.sizes[piece]) > kPieceBudget && shift > 0) {
        const int next = std::max(0, shift - kBitsPerLevel);
        splitRecords<LinePair>(
            target, pairs, piece, "pairs" + std::to_string(next),
            [start, next](const LinePair& pair) {
                return (static_cast<size_t>(pair.offset - start) >> next) & (kPieces - 1);
            },
            [&](PartitionedSpill& smaller, size_t p) { walkPairs(target, smaller, p, start, next, walk); });
        return;
    }
    if (pairs.sizes[piece] == 0) {
        return;
    }
    std::vector<LinePair> list = readRecords<LinePair>(pairs, piece);
    putInOrder(list);
    for (const LinePair& pair : list) {
        walkPair(target, pair, walk);
    }
}

// Cuts the file back to the first pair's entry and writes again the
// entries after it that stay.
void writeKept(const std::string& path, RepeatWalk& walk) {
    int handle = -1;
    uint16_t result = openFileHandle(path, OpenMode::append, handle);
    if (result == 0) {
        result = truncateFileHandle(handle, walk.cut);
    }
    if (result == 0) {
        result = writeSpillTo(walk.kept, handle);
    }
    if (handle >= 0) {
        closeFileHandle(handle);
    }
    if (result != 0) {
        runTimeError(result);
    }
}

// Takes the entries past the budget whose first line an earlier one had
// out of the file.
void sortOutRepeats(DistinctEntries& target) {
    // A file that could not be opened for appending was not written to.
    if (fileSize(target.file.path) != target.fileBytes) {
        return;
    }
    PairFiles pairs;
    pairs.start = target.spillStart;
    pairs.shift = std::max(
        0, static_cast<int>(std::bit_width(static_cast<uint64_t>(target.fileBytes - target.spillStart))) -
               kBitsPerLevel);
    bindPartitionedSpill(pairs.files, spillName(target, "pairs"));
    for (size_t p = 0; p < kPieces; ++p) {
        pairRecords(target, target.partitions, p, 0, pairs);
    }
    // The file as the follower read it, now of its whole size.
    SpillFile& whole = target.written;
    whole.written = target.fileBytes;
    RepeatWalk walk;
    walk.from.file = &whole;
    walk.earlier.file = &whole;
    bindSpillFile(walk.kept, spillName(target, "kept"));
    for (size_t p = 0; p < kPieces; ++p) {
        walkPairs(target, pairs.files, p, pairs.start, pairs.shift, walk);
    }
    removePartitionedSpill(pairs.files);
    if (walk.dropped) {
        copyBytes(walk.from, walk.kept, target.fileBytes - walk.at, walk.block);
        removeSpill(whole);
        writeKept(whole.path, walk);
    }
    removeSpill(whole);
    removeSpill(walk.kept);
}

}  // namespace

void prepareEntries(DistinctEntries& target, const std::string& path) {
    assignFile(target.file, path);
    std::vector<std::string> old;
    target.exists = readAllLines(path, old);
    target.fileBytes = target.exists ? fileSize(path) : 0;
    // A file of an earlier run is held whole: the run's private temporary
    // directory starts empty, so only a file placed there by hand has lines.
    for (const std::string& line : old) {
        if (const size_t hash = target.lineHash(line); !holdsLine(target.keys, hash, line)) {
            target.keyBytes += line.size() + kLineCost;
            holdLine(target.keys, hash, line);
        }
    }
}

bool startEntry(DistinctEntries& target, std::string_view line) {
    if (target.spilling) {
        if (followedRepeat(target, line)) {
            return false;
        }
        const size_t hash = target.lineHash(line);
        if (target.heldMarks[heldMarkOf(hash)] && holdsLine(target.keys, hash, line)) {
            return false;
        }
        const bool sampled = isSampled(hash);
        if (sampled && followFromSample(target, hash, line)) {
            return false;
        }
        closeEntry(target);
        const int64_t offset = target.fileBytes;
        writeTaken(target, line);
        if (target.fileBytes != offset) {
            if (sampled) {
                target.samples[samplePlace(hash)] = DistinctEntries::Sample{hash, offset};
            }
            target.entryOpen = true;
            target.entryHash = hash;
            target.entryStart = offset;
            target.entryLength = static_cast<uint32_t>(line.size());
        }
        return true;
    }
    const size_t hash = target.lineHash(line);
    if (holdsLine(target.keys, hash, line)) {
        return false;
    }
    if (target.keyBytes + line.size() + kLineCost > kSetBudget) {
        startSpilling(target);
        return startEntry(target, line);
    }
    target.keyBytes += line.size() + kLineCost;
    holdLine(target.keys, hash, line);
    writeTaken(target, line);
    return true;
}

void addToEntry(DistinctEntries& target, std::string_view line) {
    writeTaken(target, line);
}

void finishEntries(DistinctEntries& target) {
    closeFile(target.file);
    target.keys = HeldLines{};
    target.heldMarks.clear();
    target.heldMarks.shrink_to_fit();
    target.samples.clear();
    target.samples.shrink_to_fit();
    target.follower = SpillReader{};
    target.following = false;
    if (target.spilling) {
        closeEntry(target);
        sortOutRepeats(target);
        removePartitionedSpill(target.partitions);
    }
    removeSpill(target.written);  // only closes: it is never written through
    target.spilling = false;
}

namespace {

// The first place to look for the hash in a table of the size: the hash's
// bits mixed again, as its high and low bits choose the marks and the
// partitions.
size_t firstPlace(size_t hash, size_t size) {
    return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ULL) >> 32) & (size - 1);
}

// Puts the line's place into a table with room for it.
void placeLine(std::vector<HeldLines::Place>& places, const HeldLines::Place& line) {
    const size_t mask = places.size() - 1;
    size_t at = firstPlace(line.hash, places.size());
    while (places[at].offset != HeldLines::kFree) {
        at = (at + 1) & mask;
    }
    places[at] = line;
}

}  // namespace

bool holdsLine(const HeldLines& held, size_t hash, std::string_view line) {
    if (held.count == 0) {
        return false;
    }
    const size_t mask = held.places.size() - 1;
    for (size_t at = firstPlace(hash, held.places.size());; at = (at + 1) & mask) {
        const HeldLines::Place& place = held.places[at];
        if (place.offset == HeldLines::kFree) {
            return false;
        }
        if (place.hash == hash && place.length == line.size() &&
            std::string_view(held.bytes).substr(place.offset, place.length) == line) {
            return true;
        }
    }
}

void holdLine(HeldLines& held, size_t hash, std::string_view line) {
    // Twice as many places as lines, at least: the table grows by doubling.
    if (2 * (held.count + 1) > held.places.size()) {
        std::vector<HeldLines::Place> larger(std::max<size_t>(64, 2 * held.places.size()));
        for (const HeldLines::Place& place : held.places) {
            if (place.offset != HeldLines::kFree) {
                placeLine(larger, place);
            }
        }
        held.places = std::move(larger);
    }
    placeLine(held.places, HeldLines::Place{hash, held.bytes.size(), line.size()});
    held.bytes.append(line);
    ++held.count;
}

size_t hashLine(std::string_view line) {
    // Four words at a time in four lanes, each word folded in by a multiply
    // and a shift, so that the lanes' multiplies overlap; the last four
    // words are those that end the line, read again where they overlap, so
    // that no byte is left for a slower tail. A final mix makes every bit
    // depend on every byte: the high bits mark the set's lines, the low ones
    // choose the partitions. Lines of one hash are told apart by their
    // bytes in any case.
    constexpr uint64_t kMultiplier = 0xBF58476D1CE4E5B9U;
    const auto fold = [](uint64_t hash, const char* bytes) {
        uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        hash = (hash ^ word) * kMultiplier;
        return hash ^ (hash >> 31);
    };
    const char* bytes = line.data();
    const size_t size = line.size();
    uint64_t hash = 0x9E3779B97F4A7C15U ^ size;
    if (size >= 32) {
        // Four plain words, not an array, which the compiler would fold as
        // one vector with slow 64-bit multiplies.
        uint64_t lane0 = hash;
        uint64_t lane1 = hash + 1;
        uint64_t lane2 = hash + 2;
        uint64_t lane3 = hash + 3;
        const auto foldBlock = [&](size_t at) {
            lane0 = fold(lane0, bytes + at);
            lane1 = fold(lane1, bytes + at + 8);
            lane2 = fold(lane2, bytes + at + 16);
            lane3 = fold(lane3, bytes + at + 24);
        };
        size_t at = 0;
        for (; at + 32 < size; at += 32) {
            foldBlock(at);
        }
        foldBlock(size - 32);
        hash = lane0 ^ std::rotl(lane1, 16) ^ std::rotl(lane2, 32) ^ std::rotl(lane3, 48);
    } else if (size >= 8) {
        for (size_t at = 0; at + 8 < size; at += 8) {
            hash = fold(hash, bytes + at);
        }
        hash = fold(hash, bytes + size - 8);
    } else if (size > 0) {
        char word[8] = {};
        std::memcpy(word, bytes, size);
        hash = fold(hash, word);
    }
    hash ^= hash >> 29;
    hash *= 0x94D049BB133111EBU;
    hash ^= hash >> 32;
    return static_cast<size_t>(hash);
}
