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

void flushSpill(SpillFile& file) {
    if (!file.buffer.empty()) {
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
    if (file.writer < 0) {
        failOn(openFileHandle(file.path, OpenMode::create, file.writer));
    }
    // The buffer is flushed before it would outgrow its limit, so it is
    // allocated once at that size; an item as large is written at once.
    if (file.buffer.size() + bytes.size() > file.bufferLimit) {
        flushSpill(file);
    }
    if (bytes.size() >= file.bufferLimit) {
        failOn(writeFileHandle(file.writer, bytes.data(), bytes.size()));
    } else {
        file.buffer.reserve(file.bufferLimit);
        file.buffer.append(bytes);
    }
    file.written += static_cast<int64_t>(bytes.size());
}

void releaseSpillBuffer(SpillFile& file) {
    if (file.writer >= 0) {
        flushSpill(file);
    }
    file.buffer.clear();
    file.buffer.shrink_to_fit();
}

void readSpillAt(SpillFile& file, int64_t offset, char* into, size_t size) {
    if (file.writer >= 0) {
        flushSpill(file);
    }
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

void takeSpill(SpillReader& reader, char* into, size_t size) {
    while (size > 0) {
        if (reader.position == reader.block.size()) {
            const int64_t left = reader.file->written - reader.next;
            if (left <= 0) {
                runTimeError(100);
            }
            reader.block.resize(static_cast<size_t>(std::min<int64_t>(left, 65536)));
            readSpillAt(*reader.file, reader.next, reader.block.data(), reader.block.size());
            reader.next += static_cast<int64_t>(reader.block.size());
            reader.position = 0;
        }
        const size_t count = std::min(size, reader.block.size() - reader.position);
        std::memcpy(into, reader.block.data() + reader.position, count);
        reader.position += count;
        into += count;
        size -= count;
    }
}
