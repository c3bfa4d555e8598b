// A capture log read through the conversion to Shift-JIS: its set found
// once, each line as the Shift-JIS capture gives it whatever block boundary
// cuts a character or a line end, and a seek to the start of a line read
// before giving that line again.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>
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
// NUL and long runs of each. The same with CR CR LF line ends, converted a
// block at a time, and with LF, each line converted as it is taken.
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
    std::string returns;
    for (char c : bytes) {
        returns += c == '\n' ? std::string("\r\r\n") : std::string(1, c);
    }
    ScratchDirectory scratch("capture-utf8-ways");
    std::vector<std::vector<std::string>> read;
    for (const auto& [text, widest] : {std::pair{&bytes, true}, std::pair{&bytes, false},
                                       std::pair{&returns, true}, std::pair{&returns, false}}) {
        const std::string path = scratch.write("cap.log", *text);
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
    EXPECT_EQ(read[0], read[2]);
    EXPECT_EQ(read[0], read[3]);
    // And as one conversion of the whole text.
    std::string whole(2 * bytes.size(), '\0');
    size_t taken = 0;
    bool refused = false;
    whole.resize(convertToShiftJis(TextEncoding::utf8, bytes, true, "〓", whole.data(), taken, refused));
    EXPECT_EQ(taken, bytes.size());
    EXPECT_EQ(joined(read[0], "\n"), whole + (whole.ends_with("\n") ? "" : "\n"));
}

namespace {

// The lines readCaptureLine gives for the capture at path, read in the set
// learnt from its bytes.
std::vector<std::string> captureLinesIn(const std::string& path) {
    learnCaptureEncoding(path, "");
    captureLog = TextFile{};
    assignFile(captureLog, path);
    EXPECT_EQ(openCaptureRead(captureLog), 0);
    std::vector<std::string> lines;
    std::string line;
    while (!endOfFile(captureLog)) {
        readCaptureLine(line);
        lines.push_back(line);
    }
    closeFile(captureLog);
    return lines;
}

bool holdsPair(const std::string& line, BytePair pair) {
    return line.find(std::string{pair.before, pair.byte}) != std::string::npos;
}

}  // namespace

// The scans of a UTF-8 capture, which look for the UTF-8 forms of the line
// starts and pairs they are given, pass, take and read the lines of its
// Shift-JIS twin: lines that begin a kept text, hold a watched pair or are
// a page prompt (told in UTF-8 by its own bytes where they are few enough)
// are read as in the twin, whichever byte of them a read block ends at, with a byte-order mark, with the
// other form of a two-way character (in a kept start, and watched) and with CR CR LF line ends; and a line
// read is found again at the offset where it began.
TEST(CaptureEncoding, ScansOfAUtf8CaptureMeetTheLinesOfItsShiftJisTwin) {
    static constexpr LineStarts kStarts = [] {
        LineStarts starts;
        starts.mark("\x1b[36mNEWS");
        starts.mark("新しく");
        starts.mark(" 新しく");
        starts.mark("～案内");
        starts.mark("X");
        return starts;
    }();
    const BytePair search{'\x8D', '\xF5'};  // the trail pair of "索"
    const BytePair kana{' ', '\xD2'};       // " ﾒ"
    const BytePair dash{'\x81', '\x60'};    // "～", from either of two code points
    // The lines a block's end falls in, each at its start, its end and
    // around its watched character.
    const std::vector<std::string> cut = {
        "\x1b[36mNEWS : x",
        " 新しく届いたメールが 2 通",
        "～案内～",
        "新しく届いた",
        "検索中 ...",
        "新しい ﾒｯｾｰｼﾞはありません",
        "---More--- (0:中止)",
        "--改行:[RET]-- 0:中止",
        "X",
        "前の行 ～ 次の行",
    };
    const std::vector<std::string> others = {
        "plain text",
        "  本文の行です。",
        "\x1b[33mheader\x1b[m",
        "\x1b[36mother",
        "新年",
        "～その他",
        "Xray",
        "",
        "ﾒﾓ",
        "索引",
        "10:05 0:中",
        // Page prompts and lines near one: a prompt told by its bytes, one
        // too long for that, one whose last text is cut off when read, and
        // stop marks without a prompt's other text.
        "ﾃｽﾄ 0:中止 --- More ---",
        std::string(130, 'p') + "---More--- (0:中止)",
        std::string(250, 'q') + " 0:中止 ---More---",
        "10:05 0:中止 です",
        "0:中止 ---Mor",
        std::string(300, 'w'),
        std::string(200, 'x') + "検索",
        "ｶﾀｶﾅ ﾃｷｽﾄ",
        "〓",
    };
    constexpr size_t kBlock = 65536;
    std::mt19937 random(2026);
    std::string shiftJis;
    std::string utf8;
    const auto add = [&](const std::string& line) {
        shiftJis += line + "\r\n";
        utf8 += sjisInSet(line, "UTF-8") + "\r\n";
    };
    for (const std::string& line : cut) {
        const std::string inUtf8 = sjisInSet(line, "UTF-8");
        const size_t length = inUtf8.size() + 2;
        const size_t marked = std::min({inUtf8.find("\xe7\xb4\xa2"), inUtf8.find("\xef\xbe\x92"),
                                        inUtf8.find("\xef\xbd\x9e"), inUtf8.find(":")});
        std::vector<size_t> before = {1, 2, 3, 4, length - 3, length - 2, length - 1, length};
        for (size_t near = 0; marked != std::string::npos && near < 4; ++near) {
            before.push_back(marked + near);
        }
        for (size_t bytes : before) {
            // Other lines, then filler up to where the block's end leaves
            // bytes of the line before it.
            for (int n = 0; n < 20; ++n) {
                add(others[random() % others.size()]);
            }
            const size_t end = (utf8.size() / kBlock + 1) * kBlock;
            size_t gap = end - bytes - utf8.size();
            while (gap > 0) {
                const size_t filler = gap < 104 ? gap - 2 : 100;
                add(std::string(filler, 'f'));
                gap -= filler + 2;
            }
            add(line);
        }
    }
    std::string waveDash = utf8;
    for (size_t at = 0; (at = waveDash.find("\xef\xbd\x9e", at)) != std::string::npos;) {
        waveDash.replace(at, 3, "\xe3\x80\x9c");
    }
    std::string returns;
    for (char c : utf8) {
        returns += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    ScratchDirectory scratch("capture-utf8-scans");
    const std::vector<std::string> expected = captureLinesIn(scratch.write("sjis.log", shiftJis));
    struct Saving {
        const char* name;
        std::string bytes;
    } const savings[] = {
        {"shift-jis", shiftJis},
        {"utf8", utf8},
        {"utf8 with BOM", "\xef\xbb\xbf" + utf8},
        {"utf8 with WAVE DASH", waveDash},
        {"utf8 CR CR LF", returns},
    };
    enum class Way { pass, take, takeAll, takeUntil };
    for (const Saving& saving : savings) {
        const std::string path = scratch.write("cap.log", saving.bytes);
        ASSERT_EQ(captureLinesIn(path), expected) << saving.name;
        for (const auto& [first, second] : {std::pair{search, kana}, std::pair{search, dash}}) {
            for (Way way : {Way::pass, Way::take, Way::takeAll, Way::takeUntil}) {
                const std::string what = std::string(saving.name) + " way " +
                                         std::to_string(static_cast<int>(way)) +
                                         (second.byte == dash.byte ? " dash" : "");
                learnCaptureEncoding(path, "");
                captureLog = TextFile{};
                assignFile(captureLog, path);
                ASSERT_EQ(openCaptureRead(captureLog), 0);
                std::vector<std::pair<int64_t, std::string>> starts;
                size_t at = 0;
                std::string line;
                while (!endOfFile(captureLog) && at < expected.size()) {
                    size_t passed = 0;
                    std::vector<std::string> taken;
                    if (way == Way::take) {
                        for (std::string_view each; takePlainCaptureLine(kStarts, each);) {
                            taken.emplace_back(each);
                        }
                        passed = taken.size();
                    } else if (way == Way::takeAll) {
                        std::string all;
                        passed = takePlainCaptureLines(kStarts, &all, 400);
                        for (size_t from = 0, end = 0; (end = all.find('\n', from)) != std::string::npos;
                             from = end + 1) {
                            taken.push_back(all.substr(from, end - from));
                        }
                    } else if (way == Way::takeUntil) {
                        passed = takePlainCaptureLines(kNoLineStarts, [&taken](std::string_view each) {
                            taken.emplace_back(each);
                            return true;
                        });
                    } else {
                        passed = passCaptureLines(kStarts, first, second);
                    }
                    ASSERT_LE(at + passed, expected.size()) << what;
                    if (way != Way::pass) {
                        ASSERT_EQ(taken.size(), passed) << what;
                    }
                    for (size_t n = 0; n < passed; ++n) {
                        const std::string& shouldBe = expected[at + n];
                        if (way != Way::pass) {
                            ASSERT_EQ(taken[n], shouldBe) << what << " line " << at + n;
                        }
                        if (way != Way::takeUntil) {
                            EXPECT_FALSE(kStarts.beginsLine(shouldBe)) << what << " line " << at + n;
                        }
                        if (way == Way::pass) {
                            EXPECT_FALSE(holdsPair(shouldBe, first) || holdsPair(shouldBe, second))
                                << what << " line " << at + n;
                        }
                    }
                    at += passed;
                    if (endOfFile(captureLog)) {
                        break;
                    }
                    const bool held = readCaptureLineHolding(line, first, second);
                    ASSERT_LT(at, expected.size()) << what;
                    ASSERT_EQ(line, expected[at]) << what << " line " << at;
                    EXPECT_EQ(held, holdsPair(line, first) || holdsPair(line, second))
                        << what << " line " << at;
                    if (at % 97 == 0) {
                        starts.emplace_back(captureLineStart(), line);
                    }
                    ++at;
                }
                EXPECT_EQ(at, expected.size()) << what;
                for (const auto& [start, shouldBe] : starts) {
                    ASSERT_EQ(seekRead(captureLog, start), 0) << what;
                    readLine(captureLog, line);
                    EXPECT_EQ(line, shouldBe) << what << " at " << start;
                }
                closeFile(captureLog);
            }
        }
    }
}
