// Entries taken once by their first line: past the set's budget, through
// the spill files and the partitions split when too large, the file holds
// what a set of every first line would have let through, and no spill file
// is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>

#include "host/distinct_entries.h"
#include "tests/support/scratch_directory.h"

namespace {

// Feeds count entries, the n-th headed by head(n) with more(n) continuation
// lines (one unless given), under the given hash of first lines; gives what
// a set of every head lets through.
template <typename Head>
std::string feed(
    const std::string& path, size_t count, Head head, size_t (*hash)(std::string_view) = hashLine,
    const std::function<size_t(size_t)>& more = [](size_t) { return size_t{1}; }) {
    DistinctEntries entries;
    entries.lineHash = hash;
    prepareEntries(entries, path);
    std::unordered_set<std::string> seen;
    std::string expected;
    for (size_t n = 0; n < count; ++n) {
        const std::string line = head(n);
        const bool taken = startEntry(entries, line);
        const bool first = seen.insert(line).second;
        if (first) {
            expected += line + "\r\n";
        }
        for (size_t m = 0; m < more(n); ++m) {
            const std::string further = " more " + std::to_string(n) + "." + std::to_string(m);
            if (taken) {
                addToEntry(entries, further);
            }
            if (first) {
                expected += further + "\r\n";
            }
        }
    }
    finishEntries(entries);
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        EXPECT_EQ(file.path().filename(), std::filesystem::path(path).filename()) << "left behind";
    }
    return expected;
}

}  // namespace

TEST(DistinctEntries, RepeatsBeforeAndAfterTheBudgetAreDropped) {
    ScratchDirectory dir("distinct");
    const std::string path = dir.path + "/GATHER.$$$";
    // Every third head repeats one of long ago (held in the set or in a
    // partition) and every fifth the one just before.
    const std::string expected = feed(path, 40000, [](size_t n) {
        const size_t key = n % 3 == 0 ? n / 7 : (n % 5 == 0 ? n - 1 : n);
        return "AB" + std::to_string(key * 7919 % 100003) + " chat line " + std::to_string(key);
    });
    EXPECT_EQ(dir.read("GATHER.$$$"), expected);
}

// A file that holds lines already (placed there by hand: the run's own
// directory starts empty) keeps them, and its lines count as met; lines of
// one hash are told apart by their bytes within the set too.
TEST(DistinctEntries, LinesOfAFileThereBeforeCountAsMet) {
    ScratchDirectory dir("distinct");
    const std::string before = "old 1\r\nold 2\r\nold 1\r\n";
    const std::string path = dir.write("GATHER.$$$", before);
    DistinctEntries entries;
    entries.lineHash = [](std::string_view) { return size_t{7}; };
    prepareEntries(entries, path);
    EXPECT_FALSE(startEntry(entries, "old 2"));
    EXPECT_TRUE(startEntry(entries, "new"));
    addToEntry(entries, " more");
    EXPECT_FALSE(startEntry(entries, "new"));
    EXPECT_FALSE(startEntry(entries, "old 1"));
    EXPECT_TRUE(startEntry(entries, "old 3"));
    finishEntries(entries);
    EXPECT_EQ(dir.read("GATHER.$$$"), before + "new\r\n more\r\nold 3\r\n");
}

// Enough lines that the partitions outgrow their budget and are split; a
// hash whose low bits are all zero puts every line in one first partition.
TEST(DistinctEntries, SplitPartitionsStillMeetTheirRepeats) {
    ScratchDirectory dir("distinct");
    const std::string path = dir.path + "/GATHER.$$$";
    const std::string filler(100, 'x');
    const auto head = [&filler](size_t n) {
        const size_t key = n % 4 == 0 ? n / 9 : n;
        return std::to_string(key) + filler;
    };
    const std::string expected =
        feed(path, 320000, head, [](std::string_view line) { return hashLine(line) << 6; });
    EXPECT_EQ(dir.read("GATHER.$$$"), expected);
}

// Different lines of one hash and length all stay, each once, whether or
// not the first line of that hash is theirs: past the set's budget "C10" to
// "C99" share a hash and come again and again, among lines of their own
// hashes, which repeat too.
TEST(DistinctEntries, DifferentLinesOfOneHashAllStay) {
    ScratchDirectory dir("distinct");
    const std::string path = dir.path + "/GATHER.$$$";
    const std::string expected = feed(
        path, 12000,
        [](size_t n) {
            std::string line = n % 3 == 0 && n >= 4000 ? "C" : "line ";
            line += std::to_string(line == "C" ? 10 + (n / 3) * 7 % 90 : (n < 8000 ? n : n - 4000));
            return line;
        },
        [](std::string_view line) { return line.starts_with("C") ? size_t{42} : hashLine(line); });
    EXPECT_EQ(dir.read("GATHER.$$$"), expected);
}

// A capture that shows its chat again: the second half repeats the first
// in order, with a new line now and then, so that nearly every entry of it
// has an earlier twin and the twins of one stretch of entries are too many
// to hold at once.
TEST(DistinctEntries, AChatShownAgainLeavesOnlyItsNewLines) {
    ScratchDirectory dir("distinct");
    const std::string path = dir.path + "/GATHER.$$$";
    constexpr size_t kHalf = 300000;
    const std::string expected = feed(path, 2 * kHalf, [](size_t n) {
        const size_t key = n < kHalf || n % 10 == 0 ? n : n - kHalf;
        return "AB" + std::to_string(key);
    });
    EXPECT_EQ(dir.read("GATHER.$$$"), expected);
}

// Entries shown again in order, as a chat board looked at again: runs that
// end where the entries written so far end, some still waiting to be
// written; runs broken by a new entry or by one shown out of turn; entries
// of no, one or three continuation lines, whose repeats bring other ones.
TEST(DistinctEntries, EntriesShownAgainInOrderAreDroppedAsTheyCome) {
    ScratchDirectory dir("distinct");
    const std::string path = dir.path + "/GATHER.$$$";
    std::vector<size_t> keys;
    for (size_t n = 0; n < 30000; ++n) {
        keys.push_back(n);
    }
    size_t next = keys.size();
    for (size_t look = 1; look <= 6; ++look) {
        // The last entries again, then a few new ones.
        const size_t again = look * 2000;
        const size_t from = next - again;
        for (size_t n = from; n < next; ++n) {
            keys.push_back(n % 997 == 0 ? next + n : n);
        }
        // One shown out of turn, then the rest of the run.
        keys.push_back(from + 5);
        for (size_t n = 0; n < look; ++n) {
            keys.push_back(next++);
        }
        // The very last entries again, right after they came.
        keys.push_back(next - 2);
        keys.push_back(next - 1);
    }
    const auto head = [&keys](size_t n) { return "AB" + std::to_string(keys[n] * 7919 % 1000003) + " chat"; };
    const std::string expected = feed(path, keys.size(), head, hashLine,
                                      [&keys](size_t n) { return (keys[n] + n) % 5 == 0 ? 3 : keys[n] % 2; });
    EXPECT_EQ(dir.read("GATHER.$$$"), expected);
}
