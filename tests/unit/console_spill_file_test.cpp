// Work files of the program's own: a partitioned file gives back each
// partition's items in the order they came, whole in every slice, from the
// chunks written and from what still waits; a reader's views and skips give
// the bytes a plain read would, across the ends of its blocks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/spill_file.h"
#include "platform/platform.h"
#include "tests/support/scratch_directory.h"

namespace {

// An item of the piece: its number, then filler up to the size.
std::string itemOf(size_t number, size_t size) {
    std::string item = std::to_string(number) + ":";
    item.resize(std::max(size, item.size()), static_cast<char>('a' + number % 26));
    return item;
}

}  // namespace

TEST(PartitionedSpill, EachPartitionReadsBackAsAppended) {
    ScratchDirectory dir("spill");
    const std::string path = dir.path + "/parts";
    // Few items wait in memory only; many fill regions and are written in
    // chunks, the last of them still waiting when read.
    for (size_t count : {size_t{10}, size_t{20000}}) {
        PartitionedSpill spill;
        bindPartitionedSpill(spill, path, 512);
        std::mt19937 random(static_cast<unsigned>(count));
        std::vector<std::string> expected(kSpillPieces);
        std::vector<size_t> items(kSpillPieces);
        for (size_t n = 0; n < count; ++n) {
            // Uneven items, up to a whole region, and some pieces left empty.
            const size_t piece = random() % (kSpillPieces - 4);
            const std::string item = itemOf(n, count > 10 && n % 97 == 0 ? 512 : random() % 40);
            appendPartition(spill, piece, item.data(), item.size());
            expected[piece] += item;
            ++items[piece];
        }
        EXPECT_EQ(dir.exists("parts"), count > 10) << count;
        for (size_t piece = 0; piece < kSpillPieces; ++piece) {
            ASSERT_EQ(spill.sizes[piece], static_cast<int64_t>(expected[piece].size())) << piece;
            std::string whole(expected[piece].size(), '\0');
            readPartition(spill, piece, whole.data());
            EXPECT_EQ(whole, expected[piece]) << count << " piece " << piece;
            std::string sliced;
            std::string slice;
            for (size_t at = 0; at < sliceCount(spill); ++at) {
                readSlice(spill, piece, at, slice);
                sliced += slice;
            }
            EXPECT_EQ(sliced, expected[piece]) << count << " piece " << piece;
        }
        removePartitionedSpill(spill);
        EXPECT_FALSE(dir.exists("parts"));
    }
}

// A file is made when its buffer is first written: bytes that all fit it
// make none until they are read back, and are written out from the buffer.
TEST(SpillFile, MadeWhenItsBufferIsFirstWritten) {
    ScratchDirectory dir("spill");
    for (size_t total : {size_t{300}, size_t{2500}}) {
        SpillFile file;
        bindSpillFile(file, dir.path + "/bytes", 1000);
        std::string bytes;
        for (size_t n = 0; bytes.size() < total; ++n) {
            const std::string item = itemOf(n, 90);
            appendSpill(file, item);
            bytes += item;
        }
        EXPECT_EQ(dir.exists("bytes"), total > 1000) << total;
        // Written out whole, from the buffer or from the file.
        int handle = -1;
        ASSERT_EQ(openFileHandle(dir.path + "/copy", OpenMode::create, handle), 0);
        EXPECT_EQ(writeSpillTo(file, handle), 0);
        closeFileHandle(handle);
        EXPECT_EQ(dir.read("copy"), bytes) << total;
        EXPECT_EQ(dir.exists("bytes"), total > 1000) << total;
        std::string read(bytes.size(), '\0');
        readSpillAt(file, 0, read.data(), read.size());
        EXPECT_EQ(read, bytes) << total;
        EXPECT_TRUE(dir.exists("bytes")) << total;
        removeSpill(file);
        EXPECT_FALSE(dir.exists("bytes"));
    }
}

TEST(SpillReader, ViewsAndSkipsGiveTheBytesInTurn) {
    ScratchDirectory dir("spill");
    SpillFile file;
    bindSpillFile(file, dir.path + "/bytes");
    std::string bytes;
    for (size_t n = 0; bytes.size() < 200000; ++n) {
        bytes += itemOf(n, n % 50);
    }
    appendSpill(file, bytes);
    // Steps of every kind and length, some across a block's end (64 KiB).
    SpillReader reader;
    reader.file = &file;
    std::string spare;
    size_t at = 0;
    for (size_t step = 0; at < bytes.size(); ++step) {
        const size_t size = std::min<size_t>(bytes.size() - at, step % 7 == 0 ? 70000 : step % 300);
        if (step % 3 == 0) {
            skipSpill(reader, static_cast<int64_t>(size));
        } else {
            ASSERT_EQ(takeSpillView(reader, size, spare), std::string_view(bytes).substr(at, size)) << at;
        }
        at += size;
    }
    EXPECT_FALSE(spillLeft(reader));
    removeSpill(file);
}
