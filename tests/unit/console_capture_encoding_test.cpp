// A capture log read through the conversion to Shift-JIS: its set found
// once, each line as the Shift-JIS capture gives it whatever block boundary
// cuts a character or a line end, and a seek to the start of a line read
// before giving that line again.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/capture_encoding.h"
#include "console/text_file.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/system.h"

namespace {

// Lines of every length, of Japanese characters of one and two bytes and
// ASCII, many enough that the blocks of the reader cut characters and line
// ends in every way.
std::vector<std::string> shiftJisLines() {
    const std::vector<std::string> pieces = {"漢字", "ｶﾀｶﾅ",     "ascii ",   "～",
                                             "－",   "ひらがな", "\x1b[33m", "①"};
    std::mt19937 random(26);
    std::vector<std::string> lines;
    for (int n = 0; n < 9000; ++n) {
        std::string line;
        const size_t count = random() % 12;
        for (size_t k = 0; k < count; ++k) {
            line += pieces[random() % pieces.size()];
        }
        lines.push_back(line);
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& lineEnd) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + lineEnd;
    }
    return text;
}

}  // namespace

TEST(CaptureEncoding, EachSavingReadsAsTheShiftJisLines) {
    const std::vector<std::string> lines = shiftJisLines();
    struct Saving {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
    } const savings[] = {
        {"utf8 CR CR LF", sjisInSet(joined(lines, "\r\r\n"), "UTF-8"), TextEncoding::utf8},
        {"utf8 with BOM, LF", "\xef\xbb\xbf" + sjisInSet(joined(lines, "\n"), "UTF-8"), TextEncoding::utf8},
        {"eucjp CR LF", sjisInSet(joined(lines, "\r\n"), "EUC-JP-MS"), TextEncoding::eucJp},
        {"shift-jis CR CR LF", joined(lines, "\r\r\n"), TextEncoding::shiftJis},
    };
    ScratchDirectory scratch("capture-encoding");
    for (const Saving& saving : savings) {
        // The Windows code page of EUC-JP lacks characters of the test's
        // text, which it cannot then be written in there.
        if (runningOnWindows() && saving.encoding == TextEncoding::eucJp) {
            continue;
        }
        const std::string path = scratch.write("cap.log", saving.bytes);
        learnCaptureEncoding(path, "");
        EXPECT_EQ(captureReading.encoding, saving.encoding) << saving.name;
        TextFile file;
        assignFile(file, path);
        ASSERT_EQ(openCaptureRead(file), 0) << saving.name;
        std::vector<int64_t> starts;
        std::string line;
        size_t n = 0;
        for (; !endOfFile(file) && n < lines.size(); ++n) {
            starts.push_back(readOffset(file));
            readLine(file, line);
            ASSERT_EQ(line, lines[n]) << saving.name << " line " << n + 1;
        }
        EXPECT_EQ(n, lines.size()) << saving.name;
        EXPECT_TRUE(endOfFile(file)) << saving.name;
        // A line read before is found again from where it began.
        for (size_t k : {size_t{8999}, size_t{0}, size_t{4321}, size_t{1234}}) {
            ASSERT_EQ(seekRead(file, starts[k]), 0) << saving.name;
            readLine(file, line);
            EXPECT_EQ(line, lines[k]) << saving.name << " line " << k + 1;
        }
        closeFile(file);
        EXPECT_EQ(scratch.read("cap.log"), saving.bytes) << saving.name;
    }
}
