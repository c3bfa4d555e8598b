// Text files: the line rules of reading and writing, the input-file error
// and the capture-line reader that passes over the host's page prompts.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "platform/platform.h"
#include "tests/support/scratch_directory.h"
#include "tests/unit/console_output.h"

namespace {

// Every line readLine gives until endOfFile.
std::vector<std::string> readLines(const std::string& path) {
    TextFile file;
    assignFile(file, path);
    EXPECT_EQ(openRead(file), 0);
    std::vector<std::string> lines;
    std::string line;
    while (!endOfFile(file)) {
        EXPECT_EQ(readLine(file, line), 0);
        lines.push_back(line);
    }
    closeFile(file);
    return lines;
}

using Lines = std::vector<std::string>;

// Every line readCaptureLine gives for the capture log at path.
Lines captureLinesOf(const std::string& path) {
    captureLog = TextFile{};
    assignFile(captureLog, path);
    EXPECT_EQ(openRead(captureLog), 0);
    Lines got;
    std::string line;
    while (!endOfFile(captureLog)) {
        readCaptureLine(line);
        got.push_back(line);
    }
    closeFile(captureLog);
    return got;
}

}  // namespace

TEST(TextFileRead, EndsLinesAtCrCrLfAndLoneLf) {
    struct Case {
        std::string content;
        Lines lines;
    } const cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\rc", {"a", "b", "c"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
        {"last", {"last"}},
        {"a\r\nb\x1a"
         "c\r\nd\r\n",
         {"a", "b"}},  // 0x1A ends the text
        {"\x1a"
         "hidden\r\n",
         {}},
        {"a\r\n\x1a", {"a"}},
    };
    ScratchDirectory dir("textfile");
    for (const Case& c : cases) {
        std::string path = dir.write("case.txt", c.content);
        EXPECT_EQ(readLines(path), c.lines) << "[" << c.content << "]";
    }
}

TEST(TextFileRead, CutsLongLinesAndSkipsTheirRest) {
    ScratchDirectory dir("textfile");
    std::string longLine(300, 'x');
    longLine[254] = 'y';
    longLine[255] = 'z';
    std::string path = dir.write("long.txt", longLine + "\r\nnext\r\n" + std::string(70000, 'q') + "\nend");
    Lines lines = readLines(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(254, 'x') + "y");
    EXPECT_EQ(lines[1], "next");
    EXPECT_EQ(lines[2], std::string(255, 'q'));
    EXPECT_EQ(lines[3], "end");
}

TEST(TextFileRead, CrLfAcrossTheReadBlockIsOneLineEnd) {
    ScratchDirectory dir("textfile");
    // The CR is the last byte of the first 64 KiB block, its LF the first
    // byte of the next one.
    std::string first(65535, 'a');
    std::string path = dir.write("split.txt", first + "\r\nsecond\r\n");
    Lines lines = readLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "second");
}

TEST(TextFileRead, ManyLinesComeBackInOrder) {
    ScratchDirectory dir("textfile");
    std::string content;
    for (int i = 0; i < 50000; ++i) {
        content += "line " + std::to_string(i) + "\r\n";
    }
    Lines lines = readLines(dir.write("big.txt", content));
    ASSERT_EQ(lines.size(), 50000u);
    EXPECT_EQ(lines[0], "line 0");
    EXPECT_EQ(lines[49999], "line 49999");
}

TEST(TextFileRead, GivesEmptyLinesAtTheEndAndFailsToOpenMissingFiles) {
    ScratchDirectory dir("textfile");
    TextFile file;
    assignFile(file, dir.write("one.txt", "only\r\n"));
    ASSERT_EQ(openRead(file), 0);
    std::string line;
    EXPECT_EQ(readLine(file, line), 0);
    EXPECT_EQ(line, "only");
    EXPECT_TRUE(endOfFile(file));
    line = "stale";
    EXPECT_EQ(readLine(file, line), 0);
    EXPECT_EQ(line, "");
    closeFile(file);
    EXPECT_FALSE(isOpen(file));

    assignFile(file, dir.path + "/missing.txt");
    EXPECT_EQ(openRead(file), 2);
    EXPECT_EQ(openAppend(file), 2);
    assignFile(file, dir.path + "/nodir/missing.txt");
    EXPECT_EQ(openRead(file), 3);
    EXPECT_FALSE(isOpen(file));
}

TEST(TextFileWrite, WritesCrLfLinesAndAppends) {
    ScratchDirectory dir("textfile");
    TextFile file;
    assignFile(file, dir.path + "/out.txt");
    createFile(file);
    writeLine(file, "TITLE:abc");
    writeLine(file, "");
    closeFile(file);
    EXPECT_EQ(dir.read("out.txt"), "TITLE:abc\r\n\r\n");
    ASSERT_EQ(openAppend(file), 0);
    writeLine(file, "more");
    closeFile(file);
    EXPECT_EQ(dir.read("out.txt"), "TITLE:abc\r\n\r\nmore\r\n");
    createFile(file);
    closeFile(file);
    EXPECT_EQ(dir.read("out.txt"), "");
}

TEST(TextFileWrite, LargeOutputReachesTheDiskWhole) {
    ScratchDirectory dir("textfile");
    TextFile file;
    assignFile(file, dir.path + "/big.txt");
    createFile(file);
    for (int i = 0; i < 20000; ++i) {
        writeLine(file, "row " + std::to_string(i));
    }
    closeFile(file);
    std::string content = dir.read("big.txt");
    EXPECT_EQ(content.substr(0, 12), "row 0\r\nrow 1");
    EXPECT_EQ(content.substr(content.size() - 11), "row 19999\r\n");
}

TEST(TextFileDeathTest, FailuresThatEndTheRun) {
    ScratchDirectory dir("textfile");
    auto createInMissingDirectory = [&] {
        TextFile file;
        assignFile(file, dir.path + "/nodir/new.txt");
        createFile(file);
    };
    EXPECT_EXIT(createInMissingDirectory(), ::testing::ExitedWithCode(3), "");
    auto endTestOnWriteFile = [&] {
        TextFile file;
        assignFile(file, dir.path + "/w.txt");
        createFile(file);
        endOfFile(file);
    };
    EXPECT_EXIT(endTestOnWriteFile(), ::testing::ExitedWithCode(104), "");
    auto endTestOnClosedFile = [] {
        TextFile file;
        endOfFile(file);
    };
    EXPECT_EXIT(endTestOnClosedFile(), ::testing::ExitedWithCode(104), "");
}

TEST(TextFileDeathTest, FailedWriteCutsTheFileBackAndEnds101) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    auto writeToFullDisk = [] {
        TextFile file;
        assignFile(file, "/dev/full");
        ASSERT_EQ(openAppend(file), 0);
        writeLine(file, "record");
        closeFile(file);
    };
    EXPECT_EXIT(writeToFullDisk(), ::testing::ExitedWithCode(101), "");
}

TEST(TextFileDeathTest, FileSizeLimitGives101AndLeavesTheOldContent) {
    ScratchDirectory dir("textfile");
    std::string path = dir.write("limited.txt", "old\r\n");
    auto writePastTheLimit = [&] {
        setCommandLine(0, nullptr);
        // The limit lets only part of the record through.
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 20;
        setrlimit(RLIMIT_FSIZE, &limit);
        TextFile file;
        assignFile(file, path);
        if (openAppend(file) != 0) {
            std::exit(1);
        }
        writeLine(file, std::string(100, 'n'));
        closeFile(file);
    };
    EXPECT_EXIT(writePastTheLimit(), ::testing::ExitedWithCode(101), "");
    EXPECT_EQ(dir.read("limited.txt"), "old\r\n");
}

TEST(InputError, NamesTheCaptureLogAndFollowsThePager) {
    run = RunConfig{};
    run.captureLogPath = "LOG\\AB1.LOG";
    run.pageLength = 0;
    std::string output = outputOf([] {
        run.outputEnabled = true;
        reportInputError(0);
        reportInputError(2);
        run.outputEnabled = false;
        reportInputError(5);
    });
    EXPECT_EQ(output, "\n\n  \x1b[31m\a入力ファイルエラー。［ LOG\\AB1.LOG ］\x1b[m\n");
}

TEST(CaptureLine, PassesOverHostPagePromptsAndTheLineAfterThem) {
    struct Case {
        Lines capture;
        Lines expected;
    } const cases[] = {
        {{"---More--- (0:中止)", "A", "B", "C"}, {"B", "C"}},
        {{"x --- More --- 0:中止 y", "A", "B"}, {"B"}},
        {{"--改行:[RET]-- (0:中止) >", "A", "B"}, {"B"}},
        {{"\x1b[30;47m--改行:[RET]--\x1b[m (\x1b[33m0:中止\x1b[m) >", "A", "B"}, {"B"}},
        {{"---More---", "A"}, {"---More---", "A"}},  // without 0:中止 it is text
        {{"0:中止", "A"}, {"0:中止", "A"}},
        // A prompt right after a prompt is dropped unseen as "the line after".
        {{"--- More --- 0:中止", "---More--- 0:中止", "A", "B"}, {"A", "B"}},
        {{"text", "---More--- 0:中止", "A"}, {"text", ""}},
    };
    ScratchDirectory dir("textfile");
    for (const Case& c : cases) {
        std::string content;
        for (const std::string& line : c.capture) {
            content += line + "\r\n";
        }
        Lines got = captureLinesOf(dir.write("capture.log", content));
        EXPECT_EQ(got, c.expected) << c.capture[0];
    }
}

// The prompt test is skipped for lines without the stop mark's ':' and the
// byte after it; one far into the line, one split over two blocks of
// sixteen or sixty-four bytes (lead 2, 18 and 50: the ':' ends a block; 3
// and 19: the "0"), or a prompt line that straddles the read block, still
// counts.
TEST(CaptureLine, FindsPagePromptsWhereverTheirColonStands) {
    const std::string prompt = "---More--- (0:中止)";
    ScratchDirectory dir("textfile");
    for (size_t lead : {0UL, 2UL, 3UL, 15UL, 16UL, 17UL, 18UL, 19UL, 31UL, 50UL, 200UL, 235UL}) {
        for (size_t filler : {0UL, 65536UL - 10, 65536UL - 3}) {
            std::string before = filler > 0 ? std::string(filler - 2, 'x') + "\r\n" : "";
            // A long last line, so that the blocks after the prompt's are
            // tested sixteen bytes at a time too.
            const std::string last(40, 'z');
            std::string content = before + std::string(lead, ' ') + prompt + "\r\nA\r\nB\r\n" + last + "\r\n";
            Lines got = captureLinesOf(dir.write("capture.log", content));
            Lines expected;
            if (filler > 0) {
                expected.push_back(std::string(std::min<size_t>(filler - 2, kMaxLine), 'x'));
            }
            expected.push_back("B");
            expected.push_back(last);
            EXPECT_EQ(got, expected) << "lead " << lead << " filler " << filler;
        }
    }
}

// The watched-pair test of readCaptureLineHolding agrees with a search of
// the line it gives, and the lines are those of readCaptureLine: a pair (or
// its second byte alone) at any place around the marks' words, beyond the
// 255 kept bytes (does not count), in lines that straddle the read block,
// and in the lines around a page prompt.
TEST(CaptureLine, TellsWhetherTheLineHoldsAWatchedPair) {
    const BytePair first{'\x8D', '\xF5'};
    const BytePair second{' ', '\xD2'};
    std::string content;
    for (size_t length : {0, 1, 2, 15, 16, 17, 31, 32, 33, 40, 255, 256, 300}) {
        content += std::string(length, 'x') + "\r\n";
        for (size_t at = 0; at < length; ++at) {
            std::string line(length, 'x');
            // The byte alone, or after the byte before it of its pair.
            line[at] = at % 2 == 0 ? first.byte : second.byte;
            content += line + "\r\n";
            if (at > 0) {
                line[at - 1] = at % 2 == 0 ? first.before : second.before;
                content += line + "\r\n";
            }
        }
    }
    content += "---More--- (0:中止)\x8D\xF5\r\nA \xD2\r\nB\x8D\xF5\r\nC\r\n";
    // Once more after a shift, so that other lines meet the block's end.
    content += std::string(65536 - content.size() % 65536 - 7, 'y') + "\r\n" + content;
    ScratchDirectory dir("textfile");
    const std::string path = dir.write("capture.log", content);
    const Lines expected = captureLinesOf(path);
    captureLog = TextFile{};
    assignFile(captureLog, path);
    ASSERT_EQ(openRead(captureLog), 0);
    Lines got;
    std::string line;
    while (!endOfFile(captureLog)) {
        const bool held = readCaptureLineHolding(line, first, second);
        const bool found = line.find(std::string{first.before, first.byte}) != std::string::npos ||
                           line.find(std::string{second.before, second.byte}) != std::string::npos;
        EXPECT_EQ(held, found) << got.size();
        got.push_back(line);
    }
    closeFile(captureLog);
    EXPECT_EQ(got, expected);
}

// A line's first two bytes tell whether it may begin with a marked text (a
// line that begins with a text's first double-byte character may); a text
// of one byte marks every line that begins with it.
TEST(LineStarts, MarkTheFirstTwoBytesOfEachText) {
    LineStarts starts;
    starts.mark("NEWS");
    starts.mark("未読 :");
    starts.mark("X");
    struct Case {
        const char* line;
        bool begins;
    } const cases[] = {
        {"NEWS", true}, {"NEXT", true},  {"NO", false}, {"N\r\n", false}, {"来る", false},
        {"未来", true}, {"X\r\n", true}, {"Xy", true},  {"\r\n", false},  {"ONE", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(starts.begins(c.line), c.begins) << c.line;
    }
}

TEST(CaptureLine, AFailedOpenIsReportedOnceNamingTheCaptureLog) {
    run = RunConfig{};
    run.captureLogPath = "LOG\\GONE.LOG";
    run.pageLength = 0;
    run.outputEnabled = true;
    std::string output = outputOf([] {
        captureLog = TextFile{};
        assignFile(captureLog, "/nonexistent-qlm/GONE.LOG");
        reportInputError(openRead(captureLog));
    });
    EXPECT_EQ(output, "\n\n  \x1b[31m\a入力ファイルエラー。［ LOG\\GONE.LOG ］\x1b[m\n");
}

TEST(ReadAllLines, ReadsSmallFilesAndReportsMissingOnes) {
    ScratchDirectory dir("textfile");
    std::vector<std::string> lines;
    EXPECT_TRUE(readAllLines(dir.write("s.txt", "a\r\nb\r\n"), lines));
    EXPECT_EQ(lines, (Lines{"a", "b"}));
    EXPECT_FALSE(readAllLines(dir.path + "/none.txt", lines));
    EXPECT_TRUE(lines.empty());
}

TEST(EraseIfExists, DeletesPresentFilesAndPassesOverMissingOnes) {
    ScratchDirectory dir("textfile");
    std::string path = dir.write("gone.$$$", "x");
    eraseIfExists(path);
    EXPECT_EQ(fileSize(path), -1);
    eraseIfExists(path);
    eraseIfExists(dir.path + "/nodir/x");
}

// Lines passed unread, and lines taken where they stand (one by one or all
// at once), are the lines readCaptureLine gives, in order: a passed line
// begins with no marked text, holds no watched pair and is no page prompt;
// what stops the pass is read as before. Lines of every kind and length
// fall around the marks' words and the read blocks, with CR LF, CR and LF
// line ends.
TEST(CaptureLine, LinesPassedOrTakenAreThoseReadOneByOne) {
    static constexpr LineStarts kStarts = [] {
        LineStarts starts;
        starts.mark("\x1b[36mNEWS");
        starts.mark("新しく");
        starts.mark("X");
        return starts;
    }();
    const char watched = '\xF5';
    const std::vector<std::string> kinds = {
        "plain text",
        "  本文の行です。",
        "\x1b[33mheader\x1b[m",
        "\x1b[36mNEWS : x",
        "\x1b[36mother",
        "\x1b[m",
        "新しく届いた",
        "新年",
        "X",
        "Xray",
        "",
        "a\xF5z",
        "b\xF5z",
        "\xF5",
        "---More--- (0:中止)",
        "10:05 0:",
        std::string(300, 'w'),
        std::string(70, 'v') + "\xF5",
    };
    const std::vector<std::string> lineEnds = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
    std::mt19937 random(1220);
    std::string content;
    while (content.size() < 3 * 65536) {
        content += kinds[random() % kinds.size()] + lineEnds[random() % lineEnds.size()];
    }
    ScratchDirectory dir("textfile");
    const std::string path = dir.write("capture.log", content);
    const Lines expected = captureLinesOf(path);

    enum class Way { pass, take, takeAll, takeUntil };
    for (Way way : {Way::pass, Way::take, Way::takeAll, Way::takeUntil}) {
        const bool take = way != Way::pass;
        captureLog = TextFile{};
        assignFile(captureLog, path);
        ASSERT_EQ(openRead(captureLog), 0);
        size_t at = 0;
        std::string line;
        while (!endOfFile(captureLog) && at < expected.size()) {
            size_t passed = 0;
            if (way == Way::take) {
                for (std::string_view taken; takePlainCaptureLine(kStarts, taken); ++passed) {
                    ASSERT_EQ(std::string(taken), expected[at + passed]) << at + passed;
                }
            } else if (way == Way::takeAll) {
                // Each line cut to 200 bytes and ended by a line feed.
                std::string taken;
                passed = takePlainCaptureLines(kStarts, &taken, 200);
                std::string joined;
                for (size_t n = at; n < at + passed && n < expected.size(); ++n) {
                    joined += expected[n].substr(0, 200) + "\n";
                }
                ASSERT_EQ(taken, joined) << at;
            } else if (way == Way::takeUntil) {
                // The taker refuses a line of "Xray": it is the last taken.
                std::vector<std::string> taken;
                passed = takePlainCaptureLines(kNoLineStarts, [&taken](std::string_view each) {
                    taken.emplace_back(each);
                    return each != "Xray";
                });
                ASSERT_EQ(taken.size(), passed) << at;
                for (size_t n = 0; n < passed; ++n) {
                    ASSERT_EQ(taken[n], expected[at + n]) << at + n;
                    EXPECT_TRUE(taken[n] != "Xray" || n + 1 == passed) << at + n;
                }
            } else {
                passed = passCaptureLines(kStarts, BytePair{'a', watched}, BytePair{'v', watched});
            }
            for (size_t n = at; n < at + passed; ++n) {
                ASSERT_LT(n, expected.size());
                EXPECT_TRUE(way == Way::takeUntil || !kStarts.beginsLine(expected[n])) << n;
                EXPECT_EQ(take || (expected[n].find("a\xF5") == std::string::npos &&
                                   expected[n].find("v\xF5") == std::string::npos),
                          true)
                    << n;
            }
            at += passed;
            if (endOfFile(captureLog)) {
                break;
            }
            readCaptureLine(line);
            ASSERT_LT(at, expected.size());
            ASSERT_EQ(line, expected[at]) << at;
            ++at;
        }
        closeFile(captureLog);
        EXPECT_EQ(at, expected.size()) << static_cast<int>(way);
    }
}

// A line start is told from the marked texts by its first two bytes, and a
// coloured one by its first four: only lines that may begin a marked text
// are said to.
TEST(LineStarts, ColouredLinesAreToldByTheirFirstFourBytes) {
    LineStarts starts;
    starts.mark("\x1b[36mNEWS");
    starts.mark("新しく");
    starts.mark("X");
    LineStarts shortColour;
    shortColour.mark("\x1b[m");
    struct Case {
        const LineStarts& starts;
        std::string line;
        bool begins;
    } const cases[] = {
        {starts, "\x1b[36mNEWS : x", true},
        {starts, "\x1b[36mother", true},
        {starts, "\x1b[33mheader", false},
        {starts, "\x1b[m", false},
        {starts, "\x1b[", false},
        {starts, "X", true},
        {starts, "Xray", true},
        {starts, "新年", true},
        {starts, "plain", false},
        {starts, "", false},
        {shortColour, "\x1b[33mx", true},
        {shortColour, "\x1b[", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.starts.beginsLine(c.line), c.begins) << c.line;
        if (c.line.size() >= 4) {
            EXPECT_EQ(c.starts.begins(c.line.data()), c.begins) << c.line;
        }
    }
}
