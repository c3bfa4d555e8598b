// A capture log read through the conversion to Shift-JIS: its set found
// once, each line as the Shift-JIS capture gives it whatever block boundary
// cuts a character or a line end, and a seek to the start of a line read
// before giving that line again.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/capture_encoding.h"
#include "console/line_marks.h"
#include "console/text_file.h"
#include "platform/platform.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_directory.h"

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

// UTF-8 read 64 bytes a step gives the lines the table gives a character at
// a time, also about bytes the wide way leaves to it: broken and cut
// sequences, characters of two and four bytes, characters Shift-JIS lacks,
// NUL and long runs of each.
TEST(CaptureEncoding, Utf8ReadsTheSameEveryWay) {
    const auto utf8 = [](const std::string& shiftJis) { return sjisInSet(shiftJis, "UTF-8"); };
    const std::vector<std::string> pieces = {
        utf8("漢字、かな。カナ　"),
        utf8("ｶﾀｶﾅ"),
        utf8("ぁんァミムヴヶ"),
        utf8("｡ﾟ"),
        utf8("～－①"),
        "ascii text ",
        "\n",
        "\xe3\x81",
        "\xbf",
        "\xc3\xa9",
        "\xce\xb1",
        "\xf0\x9f\x98\x80",
        "\xe0\xa4\x85",
        "\xed\x9f\xbf",
        "\xef\xbf\xbd",
        std::string(1, '\0'),
        "\xe4\xb8\x82",
        "\xe3\x82\x94",
        "\xff",
        "\xe3\x81\x82\xe3",
    };
    std::mt19937 random(64);
    std::string bytes;
    size_t lineStart = 0;
    while (bytes.size() < 400000) {
        // Long runs of one piece let whole blocks be taken; short ones mix
        // them. The lines stay within what a line read holds.
        const std::string& piece = pieces[random() % pieces.size()];
        for (size_t k = random() % 3 == 0 ? 40 : 1; k > 0; --k) {
            if (bytes.size() - lineStart > 120) {
                bytes += '\n';
            }
            bytes += piece;
            if (const size_t end = bytes.rfind('\n'); end != std::string::npos && end >= lineStart) {
                lineStart = end + 1;
            }
        }
    }
    ScratchDirectory scratch("capture-utf8-ways");
    const std::string path = scratch.write("cap.log", bytes);
    std::vector<std::vector<std::string>> read;
    for (bool widest : {true, false}) {
        useWidestLineMarks(widest);
        learnCaptureEncoding(path, "UTF-8");
        TextFile file;
        assignFile(file, path);
        ASSERT_EQ(openCaptureRead(file), 0);
        std::vector<std::string> lines;
        std::string line;
        while (!endOfFile(file)) {
            readLine(file, line);
            lines.push_back(line);
        }
        closeFile(file);
        read.push_back(lines);
    }
    useWidestLineMarks(true);
    EXPECT_EQ(read[0], read[1]);
    // And as one conversion of the whole text.
    std::string whole(2 * bytes.size(), '\0');
    size_t taken = 0;
    bool refused = false;
    whole.resize(convertToShiftJis(TextEncoding::utf8, bytes, true, "〓", whole.data(), taken, refused));
    EXPECT_EQ(taken, bytes.size());
    EXPECT_EQ(joined(read[0], "\n"), whole + (whole.ends_with("\n") ? "" : "\n"));
}
