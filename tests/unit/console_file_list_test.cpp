// File lists of wildcard paths, the directory part of a path and the copy.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/file_list.h"
#include "tests/support/scratch_directory.h"

namespace {

// Flattens the entries to text, so that one vector comparison checks their order, their number and
// the place of the end entry, which shows as "end:" before its path.
std::vector<std::string> pathsOf(const std::vector<FileEntry>& entries) {
    std::vector<std::string> paths(entries.size());
    std::transform(entries.begin(), entries.end(), paths.begin(),
                   [](const FileEntry& entry) { return (entry.isEnd ? "end:" : "") + entry.path; });
    return paths;
}

}  // namespace

// The part keeps its separator, so a file name can be appended to it directly; a drive colon ends
// it too when no slash follows.
TEST(DirectoryPart, EndsAtTheLastSeparator) {
    struct Case {
        const char* path;
        const char* part;
    } const cases[] = {
        {"C:\\LOG\\AB*.LOG", "C:\\LOG\\"},
        {"log/ab*.log", "log/"},
        {"a\\b/c", "a\\b/"},
        {"AB*.LOG", ""},
        {"C:AB.LOG", "C:"},
        {"", ""},
        {"dir/", "dir/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(directoryPart(c.path), c.part) << c.path;
    }
}

TEST(ListFiles, GivesSortedMatchesWithThePatternDirectoryAndTheEndEntry) {
    ScratchDirectory dir("filelist");
    std::filesystem::create_directory(dir.path + "/log");
    for (const char* name : {"AB2.LOG", "ab1.log", "AB3.TXT", ".AB4.LOG", "XAB5.LOG"}) {
        dir.write(std::string("log/") + name, "data");
    }
    std::filesystem::create_directory(dir.path + "/log/AB6.LOG");
    // The directory on disk is "log", so the pattern finds it only if case is ignored and
    // backslashes separate as slashes do.
    std::string pattern = dir.path + "\\LOG\\AB*.LOG";
    std::string prefix = dir.path + "\\LOG\\";
    std::vector<FileEntry> entries = listFiles(pattern);
    // The paths carry the directory as the pattern spells it, not as the disk does. "AB2.LOG"
    // comes before "ab1.log" because upper case sorts first by byte value; an order blind to case
    // would swap them. The directory AB6.LOG fits the pattern but is left out.
    EXPECT_EQ(pathsOf(entries),
              (std::vector<std::string>{prefix + "AB2.LOG", prefix + "ab1.log", "end:" + prefix}));
    EXPECT_EQ(entries[0].size, 4);
    EXPECT_EQ(entries[0].attributes, 0x20);
    // The count leaves out the end entry: 2 here, where the list holds 3 entries.
    EXPECT_EQ(countFiles(pattern), 2);
}

TEST(ListFiles, NoMatchGivesTheEndEntryAlone) {
    ScratchDirectory dir("filelist");
    dir.write("a.txt", "");
    // A directory that doesn't exist gives the same result as one without a match.
    for (const std::string& pattern : {dir.path + "/*.LOG", dir.path + "/missing/*.LOG"}) {
        EXPECT_EQ(pathsOf(listFiles(pattern)), (std::vector<std::string>{"end:" + directoryPart(pattern)}));
        EXPECT_EQ(countFiles(pattern), 0);
    }
}

TEST(CopyFile, CopiesIntoADirectoryUnderTheSourceName) {
    ScratchDirectory dir("filelist");
    std::filesystem::create_directory(dir.path + "/out");
    std::string content;
    for (int i = 0; i < 100000; ++i) {
        // As 7 is odd, the low byte runs through all 256 values, NUL and line ends among them, so
        // a copy made as text would show.
        content += static_cast<char>(i * 7);
    }
    dir.write("msg.$$$", content);
    EXPECT_TRUE(copyFile(dir.path + "/msg.$$$", dir.path + "\\out\\"));
    EXPECT_EQ(dir.read("out/msg.$$$"), content);
    // The source is found whatever its case, and a target without a closing separator names the
    // new file itself.
    EXPECT_TRUE(copyFile(dir.path + "\\MSG.$$$", dir.path + "/out/body.txt"));
    EXPECT_EQ(dir.read("out/body.txt"), content);
}

TEST(CopyFile, RefusesWithoutSourceOrTarget) {
    ScratchDirectory dir("filelist");
    dir.write("src.txt", "x");
    EXPECT_FALSE(copyFile(dir.path + "/none.txt", dir.path + "/t.txt"));
    EXPECT_FALSE(copyFile(dir.path + "/src.txt", dir.path + "/nodir/t.txt"));
    EXPECT_EQ(access((dir.path + "/t.txt").c_str(), F_OK), -1);
}

TEST(CopyFile, RefusesWhenSpaceIsLacking) {
    ScratchDirectory dir("filelist");
    // A sparse source of 3 GiB is larger than any free space the 32-bit
    // measure can report.
    std::string source = dir.path + "/huge.bin";
    std::ofstream(source, std::ios::binary).close();
    // The shift needs the wide type: 3 << 30 is 3221225472, more than a 32-bit int holds.
    std::filesystem::resize_file(source, std::uintmax_t{3} << 30);
    std::filesystem::create_directory(dir.path + "/out");
    EXPECT_FALSE(copyFile(source, dir.path + "/out/"));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/out/huge.bin"));
}
