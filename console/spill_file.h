// A work file of the program's own in the run's temporary directory: bytes
// are appended through a buffer and read back at any offset, so that data
// too large to hold in memory costs one write per block, not per item.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SpillFile {
    std::string path;
    size_t bufferLimit = 65536;
    int writer = -1;
    int reader = -1;
    int64_t written = 0;  // bytes appended, those still in the buffer included
    std::string buffer;
};

// Binds the path (the file is created when the buffer is first written).
void bindSpillFile(SpillFile& file, const std::string& path, size_t bufferLimit = 65536);
void appendSpill(SpillFile& file, std::string_view bytes);
// Writes what the buffer holds and lets the buffer go, for a file that is
// only read from here on.
void releaseSpillBuffer(SpillFile& file);
// Reads size bytes at the offset; a failure is a run-time error.
void readSpillAt(SpillFile& file, int64_t offset, char* into, size_t size);
// Writes every byte appended to the handle: from the buffer alone when the
// file was never made, else read back from the file. Returns the first
// failure to write; a failure to read is a run-time error.
uint16_t writeSpillTo(SpillFile& file, int handle);
// Closes the file and deletes it when it was made.
void removeSpill(SpillFile& file);

// Reads a spill file from its start on, a block at a time.
struct SpillReader {
    SpillFile* file = nullptr;
    int64_t next = 0;  // offset of the next block
    std::string block;
    size_t position = 0;
};

// Whether bytes are left to read.
bool spillLeft(const SpillReader& reader);
// Goes on reading at the offset, from the block held when it lies in it.
void seekSpill(SpillReader& reader, int64_t offset);
// The next size bytes; reading past the end is a run-time error.
void takeSpill(SpillReader& reader, char* into, size_t size);
// The next size bytes: in the block where it holds them, else copied into
// spare; good until the reader or spare is used again.
std::string_view takeSpillView(SpillReader& reader, size_t size, std::string& spare);
// The bytes up to the next LF, which is passed over: in the block where it
// holds them, else copied into spare; false when no LF is left, and then
// nothing is taken.
bool takeSpillLine(SpillReader& reader, std::string& spare, std::string_view& line);
// Passes over the next size bytes unread.
void skipSpill(SpillReader& reader, int64_t size);

// Items of many partitions in one work file. Each partition's items wait in
// a region of their own; when one region would overflow, every region is
// written as one chunk, so that a file of many partitions costs one write
// per chunk rather than one per partition and block. A partition is read
// back as its slice of each chunk, then what still waits.
inline constexpr size_t kSpillPieces = 32;

struct PartitionedSpill {
    SpillFile file;
    size_t regionBytes = 0;
    // Left unfilled when made, so that the system gives a page only when a
    // region first reaches it.
    std::unique_ptr<char[]> regions;
    std::array<uint32_t, kSpillPieces> waiting{};            // bytes in each region
    std::array<int64_t, kSpillPieces> sizes{};               // bytes of each partition, waiting ones included
    std::vector<std::array<uint32_t, kSpillPieces>> chunks;  // each chunk's slices
    std::vector<int64_t> chunkStarts;
};

void bindPartitionedSpill(PartitionedSpill& spill, const std::string& path, size_t regionBytes = 8192);
// Appends an item of at most regionBytes; a slice holds whole items only.
void appendPartition(PartitionedSpill& spill, size_t piece, const char* bytes, size_t size);
// The slices of a partition: one per chunk and the waiting one last.
size_t sliceCount(const PartitionedSpill& spill);
void readSlice(PartitionedSpill& spill, size_t piece, size_t slice, std::string& into);
// Reads the whole partition, sizes[piece] bytes.
void readPartition(PartitionedSpill& spill, size_t piece, char* into);
void removePartitionedSpill(PartitionedSpill& spill);
