// Work files written through a buffer and read at an offset; every failure
// of the system is a run-time error, as for the other work files.
#include "console/spill_file.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace {

void failOn(uint16_t result) {
    if (result != 0) {
        runTimeError(result);
    }
}

// Opens the file for writing, creating it, when bytes are first written to it.
void openWriter(SpillFile& file) {
    if (file.writer < 0) {
        failOn(openFileHandle(file.path, OpenMode::create, file.writer));
    }
}

void flushSpill(SpillFile& file) {
    if (!file.buffer.empty()) {
        openWriter(file);
        failOn(writeFileHandle(file.writer, file.buffer.data(), file.buffer.size()));
        file.buffer.clear();
    }
}

}  // namespace

void bindSpillFile(SpillFile& file, const std::string& path, size_t bufferLimit) {
    removeSpill(file);
    file.path = path;
    file.bufferLimit = bufferLimit;
}

void appendSpill(SpillFile& file, std::string_view bytes) {
    // The buffer is flushed before it would outgrow its limit, so it is
    // allocated once at that size; an item as large is written at once. A
    // file whose bytes all fit the buffer is never made.
    if (file.buffer.size() + bytes.size() > file.bufferLimit) {
        flushSpill(file);
    }
    if (bytes.size() >= file.bufferLimit) {
        openWriter(file);
        failOn(writeFileHandle(file.writer, bytes.data(), bytes.size()));
    } else {
        file.buffer.reserve(file.bufferLimit);
        file.buffer.append(bytes);
    }
    file.written += static_cast<int64_t>(bytes.size());
}

void releaseSpillBuffer(SpillFile& file) {
    flushSpill(file);
    file.buffer.clear();
    file.buffer.shrink_to_fit();
}

void readSpillAt(SpillFile& file, int64_t offset, char* into, size_t size) {
    flushSpill(file);
    if (file.reader < 0) {
        failOn(openFileHandle(file.path, OpenMode::read, file.reader));
    }
    while (size > 0) {
        size_t count = 0;
        failOn(readFileHandleAt(file.reader, offset, into, size, count));
        if (count == 0) {
            // Shorter than what was written to it: the file was cut behind
            // the program's back.
            runTimeError(100);
        }
        offset += static_cast<int64_t>(count);
        into += count;
        size -= count;
    }
}

uint16_t writeSpillTo(SpillFile& file, int handle) {
    if (file.writer < 0) {
        return file.buffer.empty() ? 0 : writeFileHandle(handle, file.buffer.data(), file.buffer.size());
    }
    std::string block;
    uint16_t result = 0;
    for (int64_t at = 0; result == 0 && at < file.written;) {
        block.resize(static_cast<size_t>(std::min<int64_t>(file.written - at, 65536)));
        readSpillAt(file, at, block.data(), block.size());
        result = writeFileHandle(handle, block.data(), block.size());
        at += static_cast<int64_t>(block.size());
    }
    return result;
}

void removeSpill(SpillFile& file) {
    const bool made = file.writer >= 0;
    if (file.writer >= 0) {
        closeFileHandle(file.writer);
    }
    if (file.reader >= 0) {
        closeFileHandle(file.reader);
    }
    if (made) {
        deleteFile(file.path);
    }
    file.writer = -1;
    file.reader = -1;
    file.written = 0;
    file.buffer.clear();
    file.buffer.shrink_to_fit();
}

namespace {

// Reads the reader's next block; false at the file's end.
bool loadBlock(SpillReader& reader) {
    const int64_t left = reader.file->written - reader.next;
    if (left <= 0) {
        return false;
    }
    reader.block.resize(static_cast<size_t>(std::min<int64_t>(left, 65536)));
    readSpillAt(*reader.file, reader.next, reader.block.data(), reader.block.size());
    reader.next += static_cast<int64_t>(reader.block.size());
    reader.position = 0;
    return true;
}

// Where the reader stands in the file.
int64_t spillPosition(const SpillReader& reader) {
    return reader.next - static_cast<int64_t>(reader.block.size() - reader.position);
}

}  // namespace

bool spillLeft(const SpillReader& reader) {
    return reader.position < reader.block.size() || reader.next < reader.file->written;
}

void seekSpill(SpillReader& reader, int64_t offset) {
    const int64_t blockStart = reader.next - static_cast<int64_t>(reader.block.size());
    if (offset >= blockStart && offset <= reader.next) {
        reader.position = static_cast<size_t>(offset - blockStart);
    } else {
        reader.next = offset;
        reader.block.clear();
        reader.position = 0;
    }
}

std::string_view takeSpillView(SpillReader& reader, size_t size, std::string& spare) {
    if (reader.position + size <= reader.block.size()) {
        const std::string_view bytes(reader.block.data() + reader.position, size);
        reader.position += size;
        return bytes;
    }
    spare.resize(size);
    takeSpill(reader, spare.data(), size);
    return spare;
}

bool takeSpillLine(SpillReader& reader, std::string& spare, std::string_view& line) {
    const char* from = reader.block.data() + reader.position;
    const size_t held = reader.block.size() - reader.position;
    if (const void* end = std::memchr(from, '\n', held); end != nullptr) {
        const auto size = static_cast<size_t>(static_cast<const char*>(end) - from);
        line = std::string_view(from, size);
        reader.position += size + 1;
        return true;
    }
    // The line goes on past the block: its bytes are gathered block by block.
    const int64_t start = spillPosition(reader);
    spare.assign(from, held);
    while (loadBlock(reader)) {
        const size_t end = reader.block.find('\n');
        if (end != std::string::npos) {
            reader.position = end + 1;
            if (spare.empty()) {
                line = std::string_view(reader.block.data(), end);
            } else {
                spare.append(reader.block, 0, end);
                line = spare;
            }
            return true;
        }
        spare += reader.block;
        reader.position = reader.block.size();
    }
    seekSpill(reader, start);
    return false;
}

void skipSpill(SpillReader& reader, int64_t size) {
    seekSpill(reader, spillPosition(reader) + size);
}

void takeSpill(SpillReader& reader, char* into, size_t size) {
    while (size > 0) {
        if (reader.position == reader.block.size() && !loadBlock(reader)) {
            runTimeError(100);
        }
        const size_t count = std::min(size, reader.block.size() - reader.position);
        std::memcpy(into, reader.block.data() + reader.position, count);
        reader.position += count;
        into += count;
        size -= count;
    }
}

namespace {

// What waits in the partition's region (nothing before the first append).
std::string_view waitingIn(const PartitionedSpill& spill, size_t piece) {
    if (!spill.regions) {
        return {};
    }
    return {spill.regions.get() + piece * spill.regionBytes, spill.waiting[piece]};
}

// Writes the waiting items as one chunk: the regions are closed up in place,
// each slice after the one before.
void writeChunk(PartitionedSpill& spill) {
    size_t end = 0;
    for (size_t piece = 0; piece < kSpillPieces; ++piece) {
        std::memmove(spill.regions.get() + end, waitingIn(spill, piece).data(), spill.waiting[piece]);
        end += spill.waiting[piece];
    }
    if (end == 0) {
        return;
    }
    spill.chunkStarts.push_back(spill.file.written);
    spill.chunks.push_back(spill.waiting);
    appendSpill(spill.file, std::string_view(spill.regions.get(), end));
    spill.waiting.fill(0);
}

// Where the partition's slice of a written chunk begins in the file.
int64_t sliceStart(const PartitionedSpill& spill, size_t piece, size_t slice) {
    int64_t offset = spill.chunkStarts[slice];
    for (size_t before = 0; before < piece; ++before) {
        offset += spill.chunks[slice][before];
    }
    return offset;
}

}  // namespace

void bindPartitionedSpill(PartitionedSpill& spill, const std::string& path, size_t regionBytes) {
    removePartitionedSpill(spill);
    // A buffer limit of nothing: each chunk is written as it is given.
    bindSpillFile(spill.file, path, 0);
    spill.regionBytes = regionBytes;
}

void appendPartition(PartitionedSpill& spill, size_t piece, const char* bytes, size_t size) {
    if (!spill.regions) {
        spill.regions = std::make_unique_for_overwrite<char[]>(kSpillPieces * spill.regionBytes);
    }
    if (spill.waiting[piece] + size > spill.regionBytes) {
        writeChunk(spill);
    }
    std::memcpy(spill.regions.get() + piece * spill.regionBytes + spill.waiting[piece], bytes, size);
    spill.waiting[piece] += static_cast<uint32_t>(size);
    spill.sizes[piece] += static_cast<int64_t>(size);
}

size_t sliceCount(const PartitionedSpill& spill) {
    return spill.chunks.size() + 1;
}

void readSlice(PartitionedSpill& spill, size_t piece, size_t slice, std::string& into) {
    if (slice == spill.chunks.size()) {
        into.assign(waitingIn(spill, piece));
        return;
    }
    into.resize(spill.chunks[slice][piece]);
    if (!into.empty()) {
        readSpillAt(spill.file, sliceStart(spill, piece, slice), into.data(), into.size());
    }
}

void readPartition(PartitionedSpill& spill, size_t piece, char* into) {
    for (size_t slice = 0; slice < spill.chunks.size(); ++slice) {
        const uint32_t size = spill.chunks[slice][piece];
        if (size > 0) {
            readSpillAt(spill.file, sliceStart(spill, piece, slice), into, size);
            into += size;
        }
    }
    const std::string_view waiting = waitingIn(spill, piece);
    std::copy(waiting.begin(), waiting.end(), into);
}

void removePartitionedSpill(PartitionedSpill& spill) {
    removeSpill(spill.file);
    spill.regions.reset();
    spill.waiting.fill(0);
    spill.sizes.fill(0);
    spill.chunks.clear();
    spill.chunks.shrink_to_fit();
    spill.chunkStarts.clear();
    spill.chunkStarts.shrink_to_fit();
}
