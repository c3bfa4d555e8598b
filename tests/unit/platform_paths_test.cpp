// Wildcards, DOS-style name lookup, the directory search and the errno
// mapping of the platform layer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scratch_directory.h"

namespace {

std::vector<std::string> searchAll(const std::string& pattern, uint16_t* firstCode = nullptr) {
    std::vector<std::string> names;
    SearchRecord record;
    // This runs the whole search in the order the platform returns names. The record carries the
    // position from one call to the next, so the same one goes to findNextFile and closeSearch.
    uint16_t code = findFirstFile(pattern, 0x20, record);
    // The code is saved before the loop because the loop runs until it is nonzero: even a
    // successful search ends with a code such as 18.
    if (firstCode != nullptr) {
        *firstCode = code;
    }
    for (; code == 0; code = findNextFile(record)) {
        names.push_back(record.name);
    }
    closeSearch(record);
    return names;
}

}  // namespace

TEST(WildcardMatches, FollowsDosRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } const cases[] = {
        {"*", "abc.log", true},
        {"*.*", "abc", true},
        {"*.*", "abc.log", true},
        {"*.LOG", "abc.log", true},
        {"AB*.LOG", "ab1.log", true},
        {"AB*.LOG", "xab1.log", false},
        {"AB?.LOG", "AB12.LOG", false},
        {"AB?.LOG", "AB1.LOG", true},
        {"AB??.LOG", "AB1.LOG", false},
        {"ABC.*", "abc", true},
        {"ABC.*", "abcd", false},
        {"ABC.*", "abc.txt", true},
        {"*.TXT", "abc", false},
        {"QLM.DEF", "qlm.def", true},
        {"QLM.DEF", "qlm.defx", false},
        {"*LOG", "a.log", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},
        {"", "", true},
        {"", "a", false},
        {"ﾛｸﾞ*.LOG", "ﾛｸﾞ1.LOG", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wildcardMatches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
    }
}

TEST(DirectorySearch, FindsRegularFilesSortedSkippingHiddenAndDirectories) {
    ScratchDirectory dir("platform");
    for (const char* name : {"b2.log", "AB1.LOG", "ab3.log", ".ab4.log", "ab5.txt", "a.log"}) {
        dir.write(name);
    }
    std::filesystem::create_directory(dir.path + "/ab6.log");
    // A link counts as what it points to: this one leads to a regular file and is listed, while
    // the dangling one below is left out.
    ASSERT_EQ(symlink("AB1.LOG", (dir.path + "/ab7.log").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir.path + "/ab8.log").c_str()), 0);
    EXPECT_EQ(searchAll(dir.path + "/ab*.log"), (std::vector<std::string>{"AB1.LOG", "ab3.log", "ab7.log"}));
    EXPECT_EQ(searchAll(dir.path + "/AB1.log"), (std::vector<std::string>{"AB1.LOG"}));
    std::filesystem::create_directory(dir.path + "/Log");
    dir.write("Log/x.log");
    EXPECT_EQ(searchAll(dir.path + "\\LOG\\*.*"), (std::vector<std::string>{"x.log"}));
    // The order goes by byte value, not by letter: "AB1.LOG" precedes "a.log" because "A" (0x41)
    // is below "a" (0x61). Ignoring case, "a.log" would come first.
    EXPECT_EQ(searchAll(dir.path + "\\*.LOG"),
              (std::vector<std::string>{"AB1.LOG", "a.log", "ab3.log", "ab7.log", "b2.log"}));
}

TEST(DirectorySearch, ReportsNoMatchAndMissingDirectory) {
    ScratchDirectory dir("platform");
    dir.write("a.txt");
    uint16_t code = 0;
    // Code 18 means the directory was read and held no match; a directory that does not exist
    // gives 3 instead, so callers can tell the two apart.
    EXPECT_TRUE(searchAll(dir.path + "/*.log", &code).empty());
    EXPECT_EQ(code, 18);
    EXPECT_TRUE(searchAll(dir.path + "/missing/*.log", &code).empty());
    EXPECT_EQ(code, 3);
}

TEST(DirectorySearch, GivesSizeAndArchiveAttribute) {
    ScratchDirectory dir("platform");
    dir.write("data.bin", std::string(1234, 'z'));
    SearchRecord record;
    ASSERT_EQ(findFirstFile(dir.path + "/DATA.BIN", 0x20, record), 0);
    EXPECT_EQ(record.size, 1234u);
    EXPECT_EQ(record.attribute, 0x20);
    // The time varies from run to run, so the test asks only that the upper half is filled in.
    EXPECT_NE(record.timeStamp >> 16, 0u);
    EXPECT_EQ(findNextFile(record), 18);
    // An exhausted search keeps answering 18, so asking once more after the end does no harm.
    EXPECT_EQ(findNextFile(record), 18);
    closeSearch(record);
}

TEST(SystemPath, TurnsBackslashesAndMatchesNamesWithoutCase) {
    ScratchDirectory dir("platform");
    std::filesystem::create_directory(dir.path + "/Txt");
    dir.write("Txt/qlm.def");
    EXPECT_EQ(systemPath(dir.path + "\\Txt\\qlm.def"), dir.path + "/Txt/qlm.def");
    EXPECT_EQ(systemPath(dir.path + "/TXT/QLM.DEF"), dir.path + "/Txt/qlm.def");
    // The part that exists takes its spelling from the disk, TXT becoming Txt, while the name that
    // does not exist yet keeps the letters it was given.
    EXPECT_EQ(systemPath(dir.path + "/TXT/NEW.SIM"), dir.path + "/Txt/NEW.SIM");
    EXPECT_EQ(fileSize(dir.path + "\\txt\\QLM.def"), 1);
    EXPECT_EQ(fileSize(dir.path + "/txt/other"), -1);
    // A directory has no file size here: it gives -1, just as a missing file does.
    EXPECT_EQ(fileSize(dir.path + "/Txt"), -1);
}

TEST(FileHandles, OpenExistingNamesWithoutCaseAndCreateExactNames) {
    ScratchDirectory dir("platform");
    dir.write("lower.txt", "abc");
    int handle = -1;
    ASSERT_EQ(openFileHandle(dir.path + "/LOWER.TXT", OpenMode::read, handle), 0);
    char buffer[8];
    size_t count = 0;
    // Asking for 8 bytes of a 3-byte file is no error: the call returns 0 and count tells how many
    // came. The buffer gets no terminator, so the string is built from count.
    EXPECT_EQ(readFileHandle(handle, buffer, sizeof buffer, count), 0);
    EXPECT_EQ(std::string(buffer, count), "abc");
    EXPECT_EQ(closeFileHandle(handle), 0);

    ASSERT_EQ(openFileHandle(dir.path + "/New.Txt", OpenMode::create, handle), 0);
    EXPECT_EQ(writeFileHandle(handle, "12345", 5), 0);
    EXPECT_EQ(fileHandleSize(handle), 5);
    EXPECT_EQ(truncateFileHandle(handle, 2), 0);
    EXPECT_EQ(fileHandleSize(handle), 2);
    EXPECT_EQ(closeFileHandle(handle), 0);
    // access() is given the exact spelling, to show that create kept the letters of the name.
    EXPECT_EQ(access((dir.path + "/New.Txt").c_str(), F_OK), 0);
}

// createNew replaces nothing: not a file, not one in other letters, not a
// link (dangling or not); a new name is created as given.
TEST(FileHandles, CreateNewReplacesNothing) {
    ScratchDirectory dir("platform");
    dir.write("kept.txt", "mine");
    symlink((dir.path + "/kept.txt").c_str(), (dir.path + "/link.txt").c_str());
    symlink((dir.path + "/nowhere").c_str(), (dir.path + "/dangling.txt").c_str());
    int handle = -1;
    for (const char* name : {"kept.txt", "KEPT.TXT", "link.txt", "dangling.txt"}) {
        // Code 80 is the answer for a name already taken, in whatever letters, and the handle
        // keeps its -1 after each failure.
        EXPECT_EQ(openFileHandle(dir.path + "/" + name, OpenMode::createNew, handle), 80) << name;
        EXPECT_EQ(handle, -1);
    }
    EXPECT_EQ(dir.read("kept.txt"), "mine");
    // Creating through the dangling link would have made its target, so the absence of "nowhere"
    // shows that the link was not followed.
    EXPECT_FALSE(dir.exists("nowhere"));
    ASSERT_EQ(openFileHandle(dir.path + "/Fresh.Txt", OpenMode::createNew, handle), 0);
    EXPECT_EQ(closeFileHandle(handle), 0);
    EXPECT_TRUE(dir.exists("Fresh.Txt"));
}

// Every missing directory on the way is made; made tells about the last.
TEST(MakeDirectories, MakesTheWayAndTellsWhetherTheLastWasNew) {
    ScratchDirectory dir("platform");
    bool made = false;
    EXPECT_EQ(makeDirectories(dir.path + "/a/b/c/", made), 0);
    EXPECT_TRUE(made);
    EXPECT_TRUE(dir.exists("a/b/c"));
    // A directory already there is a success, and made is set back from true to false.
    EXPECT_EQ(makeDirectories(dir.path + "/a/b", made), 0);
    EXPECT_FALSE(made);
    dir.write("file", "x");
    EXPECT_EQ(makeDirectories(dir.path + "/file", made), 5);
    // A regular file in the way gives 5, whether it stands at the last name or before it.
    EXPECT_EQ(makeDirectories(dir.path + "/file/sub", made), 5);
    EXPECT_FALSE(made);
}

TEST(FileHandles, FailuresGiveDosCodes) {
    ScratchDirectory dir("platform");
    int handle = -1;
    EXPECT_EQ(openFileHandle(dir.path + "/missing.txt", OpenMode::read, handle), 2);
    // Append does not create a missing file; it fails with 2 just as read does.
    EXPECT_EQ(openFileHandle(dir.path + "/missing.txt", OpenMode::append, handle), 2);
    // The system reports ENOENT for a missing file and a missing directory alike, which alone
    // would map to 2; getting 3 here takes a separate look at the directory.
    EXPECT_EQ(openFileHandle(dir.path + "/nodir/x.txt", OpenMode::read, handle), 3);
    EXPECT_EQ(openFileHandle(dir.path + "/nodir/x.txt", OpenMode::create, handle), 3);
    // POSIX lets a directory be opened for reading, so the refusal with 5 has to be made by the
    // platform layer itself.
    EXPECT_EQ(openFileHandle(dir.path, OpenMode::read, handle), 5);
    EXPECT_EQ(handle, -1);
    // Root may write to a file whatever its permission bits say, so the 0400 case fails as
    // expected only for other users.
    if (geteuid() != 0) {
        dir.write("locked.txt");
        chmod((dir.path + "/locked.txt").c_str(), 0400);
        EXPECT_EQ(openFileHandle(dir.path + "/locked.txt", OpenMode::create, handle), 5);
    }
}

TEST(DosErrorCode, MapsErrnoValues) {
    struct Case {
        int errnoValue;
        uint16_t code;
    } const cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},   {ENFILE, 4}, {EACCES, 5},  {EPERM, 5}, {EROFS, 5},
        {EISDIR, 5}, {EBADF, 6},   {ENOSPC, 101}, {EIO, 101},  {EFBIG, 101}, {0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dosErrorCode(c.errnoValue), c.code) << c.errnoValue;
    }
}

TEST(SearchAlongPath, TriesTheNameThenEachDirectoryOfTheList) {
    ScratchDirectory dir("platform");
    std::filesystem::create_directory(dir.path + "/one");
    std::filesystem::create_directory(dir.path + "/two");
    std::filesystem::create_directory(dir.path + "/two/QLM.DEF");  // a directory does not count
    std::filesystem::create_directory(dir.path + "/three");
    dir.write("three/QLM.DEF");
    // The list splits into one, "two/", an empty entry and three. One lacks the name, two has only
    // a directory of that name, the empty entry is passed over, and three holds the file.
    std::string list = dir.path + "/one:" + dir.path + "/two/::" + dir.path + "/three";
    EXPECT_EQ(searchAlongPath("QLM.DEF", list), dir.path + "/three/QLM.DEF");
    EXPECT_EQ(searchAlongPath("QLM.DEF", dir.path + "/one"), "");
    EXPECT_EQ(searchAlongPath("QLM.DEF", ""), "");
    // The name is tried as it stands first, so a full path is found even with an empty list.
    EXPECT_EQ(searchAlongPath(dir.path + "/three/QLM.DEF", ""), dir.path + "/three/QLM.DEF");
}

TEST(FreeDiskSpace, MeasuresTheDirectoryOfAMissingFile) {
    ScratchDirectory dir("platform");
    EXPECT_GT(freeDiskSpace(dir.path), 0);
    // A file yet to be written is measured by the directory it would go into; when that is missing
    // too, the answer is -1.
    EXPECT_GT(freeDiskSpace(dir.path + "/not-yet.txt"), 0);
    EXPECT_EQ(freeDiskSpace("/nonexistent-qlm-dir/sub/"), -1);
}

TEST(ErrorAddress, HoldsTheLineAndAFileNumber) {
    std::source_location here = std::source_location::current();
    uint32_t address = errorAddressOf(here);
    EXPECT_EQ(address & 0xFFFF, here.line());
    // The second address comes from another line of the same file, so only the file numbers have
    // to agree.
    EXPECT_EQ(address >> 16, errorAddressOf(std::source_location::current()) >> 16);
}
