// The output stage's escape filter: which sequences reach the screen, with
// NO_COLOR and TERM=dumb, the same whichever way the bytes are split over
// writes; and the locale's character set both ways.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/line_marks.h"
#include "console/screen_output.h"
#include "platform/platform.h"
#include "tests/support/scenario.h"
#include "tests/support/system.h"
#include "tests/unit/console_output.h"

namespace {

struct FilterCase {
    const char* name;
    std::string written;
    std::string shown;
};

// Plain: colours on. The texts are the program's own or a capture's.
const FilterCase kFilterCases[] = {
    {"text", "plain ｶﾅ 漢字", "plain ｶﾅ 漢字"},
    {"colours", "\x1b[31mred\x1b[m \x1b[30;47mx\x1b[33;5my\x1b[0m",
     "\x1b[31mred\x1b[m \x1b[30;47mx\x1b[33;5my\x1b[0m"},
    {"erase and cursor", "\x1b[2J\x1b[1;1H\x1b[K\x1b[0J\x1b[10;5f\x1b[3A\x1b[B\x1b[2C\x1b[D",
     "\x1b[2J\x1b[1;1H\x1b[K\x1b[0J\x1b[10;5f\x1b[3A\x1b[B\x1b[2C\x1b[D"},
    {"screen controls", "a\a\b\t\r\nb", "a\a\b\t\r\nb"},
    {"title with BEL",
     "\x1b]0;title\x07"
     "after",
     "after"},
    {"title with ST", "\x1b]2;t\x1b\\after", "after"},
    {"device status", "a\x1b[6nb\x1b[c", "ab"},
    {"private modes", "\x1b[?25l\x1b[?1049hx", "x"},
    {"device control", "\x1bPq#0;1\x1b\\x\x1b_apc\x1b\\y", "xy"},
    {"charset shifts", "\x1b(B\x1b$Bx\x1b(J\x0e\x0fy", "xy"},
    {"plain escapes",
     "\x1b"
     "c\x1b"
     "7\x1bMx",
     "x"},
    {"other controls",
     std::string("a\0b\x01\x1a\x7f\x80"
                 "c",
                 8),
     "abc"},
    {"intermediate byte", "\x1b[1 qx", "x"},
    {"overlong sequence", "\x1b[" + std::string(40, '1') + "mx", "x"},
    {"sequence broken by line end", "\x1b[31\nx", "\nx"},
    {"open title ends at line end", "\x1b]0;never ends\nnext", "\nnext"},
    // A trail byte may be "[" or "m"; the pair is shown whole.
    {"trail bytes", "ー[m\x83\x5b", "ー[m\x83\x5b"},
    // A lead byte without its trail shows alone, unless it is an 8-bit
    // control (0x81 to 0x9F), which is dropped; the escape after it counts.
    // 0x80 alone is dropped, but as a trail byte it belongs to its pair.
    {"trail 0x80", "\x81\x80x\x80", "\x81\x80x"},
    {"broken pair", "\xe0\x1b[31mx\xfc\x1b]0;t\x07y", "\xe0\x1b[31mx\xfcy"},
    {"broken pair of a control lead", "\x83\x1b[31mx\x83\x1b]0;t\x07y", "\x1b[31mxy"},
    {"8-bit title and queries",
     "\x9d"
     "0;t\x07\x9b"
     "0c\x9b>c\x9b"
     "6n.",
     "0;t\x07"
     "0c>c6n."},
    {"control lead before controls", "\x81\r\x9f\n\x90\t\x85\x7f\x9b\xfd.", "\r\n\t\xfd."},
    // As a trail or the lead of a whole pair a byte of 0x81 to 0x9F shows.
    {"control leads in pairs",
     "\x9b\x63\x88\x9f"
     "0\x9d\x80\x9f\xfc",
     "\x9b\x63\x88\x9f"
     "0\x9d\x80\x9f\xfc"},
    {"escape after escape", "\x1b\x1b[31mx", "\x1b[31mx"},
};

std::string filtered(ScreenFilter filter, const std::string& text) {
    std::string shown;
    filterScreenText(filter, text, shown);
    return shown;
}

// Whether the text filtered whole shows as it does a byte at a time, and
// leaves the filter in the same state.
::testing::AssertionResult sameWholeAsByteByByte(const std::string& text) {
    ScreenFilter whole;
    std::string wholeShown;
    filterScreenText(whole, text, wholeShown);
    ScreenFilter single;
    std::string singleShown;
    for (char c : text) {
        filterScreenText(single, std::string_view(&c, 1), singleShown);
    }
    if (!sameBytes(wholeShown, singleShown)) {
        return ::testing::AssertionFailure() << "shown differently";
    }
    if (whole.state != single.state ||
        (whole.state == ScreenFilter::State::trail && whole.lead != single.lead)) {
        return ::testing::AssertionFailure() << "left in another state";
    }
    return ::testing::AssertionSuccess();
}

// A terminal that shows colours, in the C locale.
void useColourTerminal() {
    setTestEnvironment("LC_ALL", "C");
    setTestEnvironment("TERM", "xterm");
    setTestEnvironment("NO_COLOR", nullptr);
    forgetConsoleCharacterSet();
}

// What the screen gets from the writes through the output stage, which is
// then taken away again.
std::string screenOfWrites(const std::vector<std::string>& writes) {
    // Taken as bytes: a capture read back as text would fold a CR LF.
    std::string screen = outputOf([&writes] {
        for (const std::string& text : writes) {
            consoleWrite(text);
        }
    });
    setConsoleOutputStage(nullptr);
    return screen;
}

std::string joined(const std::vector<std::string>& writes) {
    std::string all;
    for (const std::string& text : writes) {
        all += text;
    }
    return all;
}

}  // namespace

TEST(ScreenFilter, PassesOnlyWhatAHostScreenNeeds) {
    for (const FilterCase& c : kFilterCases) {
        EXPECT_TRUE(sameBytes(filtered(ScreenFilter{}, c.written), c.shown)) << c.name;
    }
}

// Every split of every case over two writes shows the same bytes: a
// sequence or a double-byte character may arrive in two parts.
TEST(ScreenFilter, SameOverTwoWritesAtAnyPoint) {
    for (const FilterCase& c : kFilterCases) {
        for (size_t cut = 0; cut <= c.written.size(); ++cut) {
            ScreenFilter filter;
            std::string shown;
            filterScreenText(filter, c.written.substr(0, cut), shown);
            filterScreenText(filter, c.written.substr(cut), shown);
            EXPECT_TRUE(sameBytes(shown, c.shown)) << c.name << " cut at " << cut;
        }
    }
}

// Random texts of the bytes the filter tells apart (lead, trail and single
// bytes, held controls, sequence bytes) show the same whole as one byte at
// a time, where no run of plain text can be taken at once.
TEST(ScreenFilter, SameWholeAsOneByteAtATime) {
    const std::string alphabet =
        std::string("\x1b[]m;1A \a\n\r\0\x7f\x80\x81\x9f\xe0\xfc\xfd\xa1\x40\x5b\x3f\\P\t", 26);
    std::mt19937 random(20261220);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<size_t> length(0, 64);
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        for (size_t i = length(random); i > 0; --i) {
            text += alphabet[pick(random)];
        }
        ASSERT_TRUE(sameWholeAsByteByByte(text)) << "case " << n;
    }
}

// The ways of the wide scan: 64 bytes a step, 32, and none; a way the
// processor lacks falls back to the next.
struct ScanWay {
    const char* name;
    bool wide, widest;
};
constexpr ScanWay kScanWays[] = {
    {"64 bytes a step ", true, true}, {"32 bytes a step ", true, false}, {"narrow ", false, false}};

// Long texts, mostly of bytes that pass, with the few that do not anywhere
// around the blocks of the wide scan; with each way of it.
TEST(ScreenFilter, LongTextsSameWholeAsOneByteAtATime) {
    const std::string rare = std::string("\x1b[m\a\r\0\x7f\x80\x81\x9f\xe0\x01\x1f", 13);
    const std::string plain = "abc \x82\xa0\x8a\xbf\n\t";
    std::mt19937 random(1220);
    for (const ScanWay& way : kScanWays) {
        useWideLineMarks(way.wide);
        useWidestLineMarks(way.widest);
        for (int n = 0; n < 400; ++n) {
            std::string text;
            for (size_t i = 128 + random() % 600; i > 0; --i) {
                text += random() % 40 == 0 ? rare[random() % rare.size()] : plain[random() % plain.size()];
            }
            ASSERT_TRUE(sameWholeAsByteByByte(text)) << way.name << n;
        }
    }
    useWideLineMarks(true);
    useWidestLineMarks(true);
}

// Long runs of lead-range bytes, odd and even, across the blocks of the
// wide scan, each followed by a 0x80 that is a trail or stands alone: the
// pairs are counted from the text's start, whatever block a run begins in.
TEST(ScreenFilter, TrailsAfterLongLeadRunsSameWholeAsOneByteAtATime) {
    const std::string leads = "\x81\x88\x9f\xe0\xfc";
    const std::vector<std::string> others = {"\x80", "\x80\x80", "a", "\xa1", "\x40"};
    std::mt19937 random(20270101);
    for (const ScanWay& way : kScanWays) {
        useWideLineMarks(way.wide);
        useWidestLineMarks(way.widest);
        for (int n = 0; n < 400; ++n) {
            std::string text;
            while (text.size() < 200 + random() % 400) {
                for (size_t run = random() % 140; run > 0; --run) {
                    text += leads[random() % leads.size()];
                }
                text += others[random() % others.size()];
            }
            ASSERT_TRUE(sameWholeAsByteByByte(text)) << way.name << n;
        }
    }
    useWideLineMarks(true);
    useWidestLineMarks(true);
}

// Through the output stage, coloured texts as a host writes them (with now
// and then a sequence that does not pass, a lone lead byte, a 0x80, a line
// end) show as the filter makes them of all the writes in one, with and
// without the wide scan.
TEST(ScreenFilter, TheStageShowsColouredTextsAsTheFilterDoes) {
    useColourTerminal();
    const std::vector<std::string> pieces = {
        "\x1b[33m",
        "\x1b[m",
        "\x1b[32;1m",
        "ボード",
        "#001",
        " No.0001  1998/01/26 ",
        "\r",
        "\n",
        "\x1b[2J",
        "\x1b[6n",
        "\x1b]0;t\x07",
        "\x83",
        "ム",
        std::string(150, 'x'),
        "\x80",
        "\x1b[1 q",
        "\x1b[" + std::string(40, '1') + "m",
    };
    std::mt19937 random(20261220);
    for (const ScanWay& way : kScanWays) {
        useWideLineMarks(way.wide);
        useWidestLineMarks(way.widest);
        startScreenOutput();
        std::vector<std::string> writes;
        for (int n = 0; n < 300; ++n) {
            std::string text;
            for (size_t i = 1 + random() % 30; i > 0; --i) {
                // Mostly the pieces that pass.
                text += pieces[random() % (random() % 4 == 0 ? pieces.size() : 8)];
            }
            writes.push_back(text);
        }
        EXPECT_TRUE(sameBytes(screenOfWrites(writes), filtered(screenFilterForEnvironment(), joined(writes))))
            << way.name;
    }
    useWideLineMarks(true);
    useWidestLineMarks(true);
}

// Through the output stage a text written again shows again as it did,
// also after a write that left a sequence open: what the screen gets is
// what the filter makes of all the writes in one.
TEST(ScreenFilter, TheStageShowsARepeatedTextAsTheFirstTime) {
    useColourTerminal();
    startScreenOutput();
    const std::string prompt = "\x1b[36m[RET]\x1b[m:\x1b[32m次読 \x1b]0;t\x07\x1b[6n>";
    const std::vector<std::string> writes = {prompt, "\x1b[2J", prompt, "\x1b[3",  prompt, "\n",
                                             prompt, "\x83",    prompt, "\x1b[2J", prompt};
    EXPECT_TRUE(sameBytes(screenOfWrites(writes), filtered(screenFilterForEnvironment(), joined(writes))));
}

TEST(ScreenFilter, NoColourDropsSgrAndDumbDropsEveryEscape) {
    const std::string written = "\x1b[31mred\x1b[m\x1b[2J\x1b[1;1H\a漢\x1b]0;t\x07.";
    ScreenFilter noColour;
    noColour.colours = false;
    EXPECT_TRUE(sameBytes(filtered(noColour, written), "red\x1b[2J\x1b[1;1H\a漢."));
    ScreenFilter dumb;
    dumb.escapes = false;
    EXPECT_TRUE(sameBytes(filtered(dumb, written), "red\a漢."));
}

TEST(ScreenFilter, TakesNoColourAndDumbFromTheEnvironment) {
    struct Case {
        const char* noColour;  // nullptr: unset
        const char* term;
        bool colours, escapes;
    } const cases[] = {
        {nullptr, "xterm", true, true},
        {"", "xterm", true, true},  // set but empty: colours stay
        {"1", "xterm", false, true},
        {nullptr, "dumb", true, false},
    };
    const char* term = std::getenv("TERM");
    const std::string savedTerm = term != nullptr ? term : "";
    for (const Case& c : cases) {
        if (c.noColour != nullptr) {
            setTestEnvironment("NO_COLOR", c.noColour);
        } else {
            setTestEnvironment("NO_COLOR", nullptr);
        }
        setTestEnvironment("TERM", c.term);
        ScreenFilter filter = screenFilterForEnvironment();
        EXPECT_EQ(filter.colours, c.colours) << c.term;
        EXPECT_EQ(filter.escapes, c.escapes) << c.term;
    }
    setTestEnvironment("NO_COLOR", nullptr);
    setTestEnvironment("TERM", savedTerm.c_str());
}

// The console's set follows the locale; the test's own locale is put back.
class ConsoleCharacterSetTest : public ::testing::Test {
  protected:
    void TearDown() override {
        setTestEnvironment("LC_ALL", "C");
        forgetConsoleCharacterSet();
    }
    // False when the system has no such locale.
    static bool useLocale(const char* name) {
        setTestEnvironment("LC_ALL", name);
        forgetConsoleCharacterSet();
        return std::setlocale(LC_CTYPE, name) != nullptr && std::setlocale(LC_CTYPE, "C") != nullptr;
    }
};

TEST_F(ConsoleCharacterSetTest, CAndShiftJisPassBytesUnchanged) {
    ASSERT_TRUE(useLocale("C"));
    EXPECT_EQ(consoleCharacterSet(), ConsoleCharacterSet::shiftJis);
    bool refused = true;
    EXPECT_EQ(shiftJisToConsole("漢\x83"), "漢\x83");
    EXPECT_EQ(consoleToShiftJis("\xe6\xbc\xa2", refused), "\xe6\xbc\xa2");
    EXPECT_FALSE(refused);
}

TEST_F(ConsoleCharacterSetTest, Utf8IsConvertedBothWays) {
    if (runningOnWindows()) {
        GTEST_SKIP() << "the Windows console takes code page 932 itself; no locale converts it";
    }
    ASSERT_TRUE(useLocale("C.UTF-8"));
    EXPECT_EQ(consoleCharacterSet(), ConsoleCharacterSet::utf8);
    EXPECT_EQ(shiftJisToConsole("ﾒｲﾝ 漢字"), toUtf8("ﾒｲﾝ 漢字"));
    bool refused = true;
    EXPECT_EQ(consoleToShiftJis(toUtf8("件名ｱ"), refused), "件名ｱ");
    EXPECT_FALSE(refused);
    // A character Shift-JIS cannot hold is left out, the rest kept.
    EXPECT_EQ(consoleToShiftJis("a\xf0\x9f\x98\x80"
                                "b",
                                refused),
              "ab");
    EXPECT_TRUE(refused);
}

// What iconv makes of the text through the program's own whole-text
// conversion, each sequence it refuses as "?": the way the console's
// conversion must agree with.
std::string convertedByIconv(const char* to, const std::string& text) {
    std::string converted;
    convertCharacterSet(text, "CP932", to, converted);
    return converted;
}

// Every byte and every pair of a lead byte with any byte, and random texts
// of lead, trail, kana, ASCII and refused bytes, come to the console as
// iconv makes them.
TEST_F(ConsoleCharacterSetTest, ConsoleTextIsWhatIconvMakesOfIt) {
    struct Set {
        const char* locale;
        const char* iconvName;
    } const sets[] = {{"C.UTF-8", "UTF-8"}, {"ja_JP.eucJP", "EUC-JP"}};
    for (const Set& set : sets) {
        if (!useLocale(set.locale)) {
            continue;
        }
        std::string every;
        for (int first = 0; first < 256; ++first) {
            every += static_cast<char>(first);
            every += "A";
            for (int second = 0; second < 256; ++second) {
                if ((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC)) {
                    every += static_cast<char>(first);
                    every += static_cast<char>(second);
                    every += "\n";
                }
            }
        }
        EXPECT_EQ(shiftJisToConsole(every), convertedByIconv(set.iconvName, every)) << set.locale;
        const std::string alphabet(
            "\x81\x82\x88\x9f\xe0\xea\xfc\x40\x7e\x7f\x80\xa0\xa1\xdf\xfd\xff\x00"
            "a \x1b",
            20);
        std::mt19937 random(20261220);
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        for (int n = 0; n < 2000; ++n) {
            std::string text;
            for (int i = 0; i < 12; ++i) {
                text += alphabet[pick(random)];
            }
            ASSERT_EQ(shiftJisToConsole(text), convertedByIconv(set.iconvName, text))
                << set.locale << " " << n;
        }
    }
}

TEST_F(ConsoleCharacterSetTest, EucJpIsConvertedBothWays) {
    if (runningOnWindows()) {
        GTEST_SKIP() << "the Windows console takes code page 932 itself; no locale converts it";
    }
    if (!useLocale("ja_JP.eucJP")) {
        GTEST_SKIP() << "no ja_JP.eucJP locale";
    }
    EXPECT_EQ(consoleCharacterSet(), ConsoleCharacterSet::eucJp);
    EXPECT_EQ(shiftJisToConsole("漢ｱ"), "\xb4\xc1\x8e\xb1");
    bool refused = true;
    EXPECT_EQ(consoleToShiftJis("\xb4\xc1\x8e\xb1", refused), "漢ｱ");
    EXPECT_FALSE(refused);
}

// In UTF-8 the screen converts long texts 64 bytes a step where the
// processor has the way: what it shows is what the table makes of the
// filtered text of each write, and the same with each way of the scans, over every pair
// of a lead byte with any byte at every place of a block, and random texts
// of pairs, kana, ASCII, broken pairs, bytes that are no character,
// controls and sequences, written in pieces that end anywhere.
TEST_F(ConsoleCharacterSetTest, ScreenInUtf8IsTheSameEveryWay) {
    if (runningOnWindows()) {
        GTEST_SKIP() << "the Windows console takes code page 932 itself; no locale converts it";
    }
    ASSERT_TRUE(useLocale("C.UTF-8"));
    setTestEnvironment("TERM", "xterm");
    setTestEnvironment("NO_COLOR", nullptr);
    std::vector<std::string> writes;
    // Each pair after 0 to 70 bytes of Japanese, so that it stands at every
    // place of a block and across two.
    const std::string kana = "ひらがなカタカナ漢字ｶﾅ　、。";
    for (int first = 0x81; first <= 0xFC; ++first) {
        if (first > 0x9F && first < 0xE0) {
            continue;
        }
        std::string text;
        for (int second = 0; second < 256; ++second) {
            text += kana.substr(0, static_cast<size_t>(second % 71) / 2 * 2);
            text += std::string(static_cast<size_t>(second % 3), 'a');
            text += static_cast<char>(first);
            text += static_cast<char>(second);
        }
        writes.push_back(text);
    }
    const std::vector<std::string> pieces = {
        "漢字かなカナ",
        "ｶﾀｶﾅｰ",
        "ascii text ",
        "ー～－①㈱",
        "\xf0\x40\xf9\xfc",
        "\x81",
        "\x9f",
        "\xe0",
        "\xfc",
        "\x80",
        "\xa0",
        "\xfd\xfe\xff",
        "\x85\x40",
        "\x82\x7f",
        "\x83\xfd",
        "\r\n",
        "\t\a\b",
        "\x1b[33m",
        "\x1b[m",
        "\x1b]0;t\x07",
        std::string(1, '\0'),
        "\x7f",
        "\x1b[6n",
        "α√◇",
    };
    std::mt19937 random(64);
    for (int n = 0; n < 600; ++n) {
        std::string text;
        const size_t size = random() % 1500;
        while (text.size() < size) {
            // Mostly the Japanese and the ASCII, in runs long enough for
            // whole blocks.
            const std::string& piece = pieces[random() % (random() % 3 == 0 ? pieces.size() : 4)];
            for (size_t k = random() % 2 == 0 ? 1 + random() % 30 : 1; k > 0; --k) {
                text += piece;
            }
        }
        // Cut anywhere, a pair or a sequence too.
        const size_t cut = random() % (text.size() + 1);
        writes.push_back(text.substr(0, cut));
        writes.push_back(text.substr(cut));
    }
    // Coloured lines as a capture's messages hold them: runs of Japanese
    // between sequences whole and broken, some of them after a lone lead
    // byte, a held byte or a broken pair, whose bytes the filter may join
    // to those after the sequence when it drops it.
    const std::vector<std::string> sequences = {
        "\x1b[m",          "\x1b[1;33m",
        "\x1b[0;1;37;44m", "\x1b[2J",
        "\x1b[12;40H",     "\x1b[K",
        "\x1b[6n",         "\x1b[?25l",
        "\x1b[3",          "\x1b[",
        "\x1b(B",          "\x1b]2;t\x07",
        "\x1b[1;33\x81m",  std::string("\x1b[") + std::string(40, '1') + "m",
    };
    const std::vector<std::string> before = {"",     "",     "",     "\xe0", "\x81",     "\x9f",
                                             "\xfc", "\x80", "\x7f", "\x01", "\x82\x7f", "\x85\x40"};
    for (int n = 0; n < 400; ++n) {
        std::string text;
        const size_t size = random() % 2000;
        while (text.size() < size) {
            const std::string& piece = pieces[random() % 4];
            for (size_t k = random() % 40; k > 0; --k) {
                text += piece;
            }
            text += before[random() % before.size()];
            text += sequences[random() % (random() % 2 == 0 ? 3 : sequences.size())];
        }
        const size_t cut = random() % (text.size() + 1);
        writes.push_back(text.substr(0, cut));
        writes.push_back(text.substr(cut));
    }
    // A reader's prompt between the messages, the same every time, as the
    // screen keeps it once converted, and one after a pair cut off.
    const std::string prompt =
        "\x1b[36m[RET]\x1b[m:\x1b[32m次読 \x1b[36mR\x1b[m:\x1b[32m返信 ｶﾅ\x1b[m\xe0\x1b[6n>";
    for (int n = 0; n < 12; ++n) {
        writes.push_back(prompt);
        writes.push_back(n % 3 == 0 ? "漢字\x82" : "\x1b[33m漢字\x1b[m ｶﾅ\r\n");
    }
    // More of them than the screen keeps, each twice in a row, in turn.
    for (int round = 0; round < 3; ++round) {
        for (int k = 1; k <= 6; ++k) {
            const std::string text =
                "\x1b[3" + std::to_string(k) + "m" + kana.substr(0, 4 * k) + "\x1b[m\x1b[6n";
            writes.push_back(text);
            writes.push_back(text);
        }
    }
    // In batches whose screen the capture of the output holds whole.
    std::vector<std::vector<std::string>> batches(1);
    size_t batchBytes = 0;
    for (const std::string& text : writes) {
        if (batchBytes + text.size() > 30000) {
            batches.emplace_back();
            batchBytes = 0;
        }
        batches.back().push_back(text);
        batchBytes += text.size();
    }
    // With colours, without them, and with no sequence at all.
    struct Terminal {
        const char* term;
        const char* noColour;
    };
    for (const Terminal terminal :
         {Terminal{"xterm", nullptr}, Terminal{"xterm", "1"}, Terminal{"dumb", nullptr}}) {
        setTestEnvironment("TERM", terminal.term);
        setTestEnvironment("NO_COLOR", terminal.noColour);
        for (const ScanWay& way : kScanWays) {
            useWideLineMarks(way.wide);
            useWidestLineMarks(way.widest);
            for (size_t n = 0; n < batches.size(); ++n) {
                startScreenOutput();
                const std::string screen = screenOfWrites(batches[n]);
                // Each write's filtered text is converted on its own, the
                // filter going on from write to write.
                ScreenFilter filter = screenFilterForEnvironment();
                std::string expected;
                for (const std::string& text : batches[n]) {
                    std::string shown;
                    filterScreenText(filter, text, shown);
                    expected += shiftJisToConsole(shown);
                }
                ASSERT_TRUE(sameBytes(screen, expected))
                    << terminal.term << (terminal.noColour != nullptr ? " NO_COLOR " : " ") << way.name << n;
            }
        }
    }
    useWideLineMarks(true);
    useWidestLineMarks(true);
}
