// Paged output, prompts, keyboard lines and the typeahead queue, the key
// rules of a piped console and the ways a waiting read ends the program;
// standard input and output are replaced by files for each case.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "platform/platform.h"

namespace {

// Standard input reads the given keys; standard output is collected.
class ConsoleRedirect {
  public:
    explicit ConsoleRedirect(const std::string& keys) {
        consoleFlush();
        input_ = std::tmpfile();
        output_ = std::tmpfile();
        std::fwrite(keys.data(), 1, keys.size(), input_);
        std::fflush(input_);
        std::rewind(input_);
        savedInput_ = dup(STDIN_FILENO);
        savedOutput_ = dup(STDOUT_FILENO);
        dup2(fileno(input_), STDIN_FILENO);
        dup2(fileno(output_), STDOUT_FILENO);
        resetConsoleState();
    }
    ~ConsoleRedirect() {
        consoleFlush();
        dup2(savedInput_, STDIN_FILENO);
        dup2(savedOutput_, STDOUT_FILENO);
        close(savedInput_);
        close(savedOutput_);
        std::fclose(input_);
        std::fclose(output_);
        resetConsoleState();
    }
    ConsoleRedirect(const ConsoleRedirect&) = delete;
    ConsoleRedirect& operator=(const ConsoleRedirect&) = delete;

    // Everything written so far.
    std::string output() {
        consoleFlush();
        std::string text;
        off_t size = lseek(fileno(output_), 0, SEEK_END);
        text.resize(static_cast<size_t>(size));
        if (pread(fileno(output_), text.data(), text.size(), 0) != size) {
            text.clear();
        }
        return text;
    }

  private:
    FILE* input_;
    FILE* output_;
    int savedInput_;
    int savedOutput_;
};

const std::string kPagePrompt = "\x1b[30;47m--改行:[RET]--\x1b[m (\x1b[33m0:中止\x1b[m) >";
const std::string kPromptBlank = "\r                         \r";

void freshRun(int pageLength) {
    run = RunConfig{};
    run.pageLength = static_cast<int16_t>(pageLength);
    run.outputEnabled = true;
}

// Prints count paged lines "line 1", "line 2", ...
void printLines(int count) {
    for (int i = 1; i <= count; ++i) {
        printLine("line " + std::to_string(i));
    }
}

}  // namespace

TEST(PagedOutput, PromptsAfterAPageAndGoesOnAfterReturn) {
    freshRun(3);
    std::string output;
    {
        ConsoleRedirect console("\n");
        printLines(5);
        output = console.output();
    }
    EXPECT_EQ(output, "line 1\nline 2\nline 3\n" + kPagePrompt + kPromptBlank + "line 4\nline 5\n");
    EXPECT_EQ(run.pageLineCounter, 2);
}

// A block of lines shows as its lines one by one would, paged or not, also
// when "0" at the page prompt silences the rest of it.
TEST(PagedOutput, ABlockOfLinesShowsAsItsLinesOneByOne) {
    const std::vector<std::string> lines = {"ボード", "", "本文 1", "本文 2", "本文 3"};
    std::string block;
    for (const std::string& line : lines) {
        block += line + "\n";
    }
    for (int pageLength : {0, 3}) {
        for (const char* keys : {"\n", "0"}) {
            std::string oneByOne, atOnce;
            freshRun(pageLength);
            {
                ConsoleRedirect console(keys);
                for (const std::string& line : lines) {
                    printLine(line);
                }
                oneByOne = console.output();
            }
            freshRun(pageLength);
            {
                ConsoleRedirect console(keys);
                printLines(block);
                atOnce = console.output();
            }
            EXPECT_EQ(atOnce, oneByOne) << pageLength << " " << keys;
        }
    }
}

TEST(PagedOutput, ZeroSilencesTheRestUntilTheNextCommand) {
    freshRun(3);
    std::string output, after;
    {
        ConsoleRedirect console("0X\n");
        printLines(5);
        output = console.output();
        EXPECT_EQ(readCommand(), "X");
        printLine("shown again");
        after = console.output().substr(output.size());
    }
    EXPECT_EQ(output, "line 1\nline 2\nline 3\n" + kPagePrompt + kPromptBlank);
    EXPECT_EQ(after, "X\nshown again\n");
}

TEST(PagedOutput, OtherKeysAtThePromptDoNothingAndAreNotEchoed) {
    freshRun(3);
    std::string output;
    {
        ConsoleRedirect console("a\x1b\x08x\r\n");
        printLines(4);
        output = console.output();
    }
    EXPECT_EQ(output, "line 1\nline 2\nline 3\n" + kPagePrompt + kPromptBlank + "line 4\n");
}

// The keys of a pager answer as Return and "0" do; a cursor key whose scan
// code is a letter ("Q" of PgDn) is no answer.
TEST(PagedOutput, SpaceGoesOnAndQStopsAsReturnAndZero) {
    struct KeyCase {
        std::string keys;
        bool goesOn;
    };
    for (const KeyCase& c :
         {KeyCase{"\r", true}, KeyCase{" ", true}, KeyCase{"0", false}, KeyCase{"q", false},
          KeyCase{"Q", false}, KeyCase{std::string("\0Q ", 3), true}}) {
        freshRun(2);
        std::string output;
        {
            ConsoleRedirect console(c.keys);
            printLines(3);
            output = console.output();
        }
        EXPECT_EQ(output, "line 1\nline 2\n" + kPagePrompt + kPromptBlank + (c.goesOn ? "line 3\n" : ""))
            << c.keys;
        EXPECT_EQ(run.outputEnabled, c.goesOn) << c.keys;
    }
}

TEST(PagedOutput, CursorKeyAtThePromptIsIgnored) {
    freshRun(1);
    std::string output;
    {
        // Zero and a scan code arrive as two keys; neither answers the prompt.
        ConsoleRedirect console(std::string("\0H\n", 3));
        printLines(1);
        output = console.output();
    }
    EXPECT_EQ(output, "line 1\n" + kPagePrompt + kPromptBlank);
}

TEST(PagedOutput, PageLengthZeroOrNegativeNeverPrompts) {
    for (int length : {0, -1}) {
        freshRun(length);
        std::string output;
        {
            ConsoleRedirect console("");
            printLines(60);
            output = console.output();
        }
        EXPECT_EQ(output.find("--改行"), std::string::npos) << length;
        EXPECT_NE(output.find("line 60\n"), std::string::npos) << length;
    }
}

TEST(PagedOutput, DirectOutputIgnoresThePager) {
    freshRun(1);
    run.outputEnabled = false;
    std::string output;
    {
        ConsoleRedirect console("");
        printLine("hidden");
        printDirect("direct");
        printDirectText("prompt>");
        output = console.output();
    }
    EXPECT_EQ(output, "direct\nprompt>");
    EXPECT_EQ(run.pageLineCounter, 0);
}

TEST(Prompt, IsSilentWhileCommandsAreQueued) {
    freshRun(23);
    std::string output;
    std::string commands[4];
    {
        ConsoleRedirect console("B|5|R\nZ\n");
        printPrompt("p1>");
        commands[0] = readCommand();
        printPrompt("p2>");
        commands[1] = readCommand();
        printPrompt("p3>");
        commands[2] = readCommand();
        printPrompt("p4>");
        commands[3] = readCommand();
        output = console.output();
    }
    EXPECT_EQ(commands[0], "B");
    EXPECT_EQ(commands[1], "5");
    EXPECT_EQ(commands[2], "R");
    EXPECT_EQ(commands[3], "Z");
    // One keyboard read for the three commands: its echo, no queued prompts.
    EXPECT_EQ(output, "p1>B|5|R\np4>Z\n");
}

TEST(ReadCommand, SplitsAtBarsOutsideDoubleByteCharacters) {
    struct Case {
        std::string typed;
        std::vector<std::string> commands;
    } const cases[] = {
        {"|B\n", {"|B"}},
        {"A||B\n", {"A", "", "B"}},
        {"A|\n", {"A"}},
        {"A|||B\n", {"A", "", "", "B"}},
        {"\x83|x|y\n", {"\x83|x", "y"}},
        {"\n", {""}},
    };
    for (const Case& c : cases) {
        freshRun(23);
        std::vector<std::string> got;
        {
            ConsoleRedirect console(c.typed);
            got.push_back(readCommand());
            while (!run.typeaheadQueue.empty()) {
                got.push_back(readCommand());
            }
        }
        EXPECT_EQ(got, c.commands) << c.typed;
    }
}

TEST(ReadCommand, ResetsThePagerState) {
    freshRun(23);
    run.outputEnabled = false;
    run.pageLineCounter = 7;
    {
        ConsoleRedirect console("x\n");
        readCommand();
    }
    EXPECT_TRUE(run.outputEnabled);
    EXPECT_EQ(run.pageLineCounter, 0);
}

TEST(KeyboardLine, EditsAndEchoesShiftJisAware) {
    struct Case {
        std::string keys;
        std::string line;
        std::string echo;
    } const cases[] = {
        {"abc\r", "abc", "abc\n"},
        {"ab\x08"
         "c\r",
         "ac", "ab\b \bc\n"},
        {"\x08\x08x\r", "x", "x\n"},         // nothing to erase
        {"漢\x08\r", "", "漢\b \b\b \b\n"},  // both bytes, two erasures
        {"a漢b\x08\x08\r", "a", "a漢b\b \b\b \b\b \b\n"},
        {"a\x1b\tb\x01\r", "ab", "ab\n"},                 // control bytes ignored
        {std::string("a\0Hb\0Kc\r", 8), "abc", "abc\n"},  // cursor keys: ignored with their scan codes
        {"ｱｲ\x08\r", "ｱ", "ｱｲ\b \b\n"},                   // half-width: one byte
        // 件 ends in 0x8F, a lead byte's value: the X alone goes.
        {"件X\x08\r", "件", "件X\b \b\n"},
        {"件件\x08\r", "件", "件件\b \b\b \b\n"},
        {"x\n", "x", "x\n"},       // LF from a pipe is Return
        {"y\r\nz\r", "y", "y\n"},  // CR LF is one Return
        // Ctrl-U erases the line, two columns for each kanji.
        {"a漢\x15x\r", "x", "a漢\b \b\b \b\b \bx\n"},
        {"\x15\r", "", "\n"},
        // Ctrl-W erases the blanks before the cursor and the word before them.
        {"ab 漢字\x17\r", "ab ", "ab 漢字\b \b\b \b\b \b\b \b\n"},
        {"ab cd  \x17\r", "ab ", "ab cd  \b \b\b \b\b \b\b \b\n"},
        {"漢　件\x17\r", "漢　", "漢　件\b \b\b \b\n"},  // a full-width blank ends a word
        {"word\x17\x17\r", "", "word\b \b\b \b\b \b\b \b\n"},
    };
    for (const Case& c : cases) {
        freshRun(23);
        std::string line, echo;
        {
            ConsoleRedirect console(c.keys);
            line = readKeyboardLine();
            echo = console.output();
        }
        EXPECT_EQ(line, c.line) << c.keys;
        EXPECT_EQ(echo, c.echo) << c.keys;
    }
}

TEST(KeyboardLine, KeepsAtMost255BytesAndNoHalfCharacter) {
    freshRun(23);
    std::string line, line2;
    {
        ConsoleRedirect console(std::string(300, 'a') + "\r" + std::string(254, 'b') + "漢c\r");
        line = readKeyboardLine();
        line2 = readKeyboardLine();
    }
    EXPECT_EQ(line, std::string(255, 'a'));
    // A double-byte character that would be cut is left out whole.
    EXPECT_EQ(line2, std::string(254, 'b') + "c");
}

TEST(KeyboardLine, FieldStopsAtItsLimitWithTheBellAndKeepsItsRulerWhole) {
    struct Case {
        std::string keys;
        FieldRuler ruler;
        std::string line;
        std::string echo;
    } const cases[] = {
        {"abcdef\r", FieldRuler{}, "abcde", "abcde\a\n"},
        {"abcdef\r", FieldRuler{5}, "abcde", "abcde\a\n"},
        {"ab\r", FieldRuler{5}, "ab", "ab   \n"},  // what is left of the ruler is blanked
        // A kanji that would cross the limit is left out whole, with one bell.
        {"abcd漢字\r", FieldRuler{}, "abcd", "abcd\a\a\n"},
        {"ab漢字\r", FieldRuler{}, "ab漢", "ab漢\a\n"},
        // After an erasure the field takes bytes again.
        {"abcdef\x08g\r", FieldRuler{}, "abcdg", "abcde\a\b \bg\n"},
        // An erased column of the ruler gets its underscore back: BS, a
        // kanji's two columns, Ctrl-W, Ctrl-U; past the ruler a blank.
        {"ab\x08\r", FieldRuler{5}, "a", "ab\b_\b    \n"},
        {"a漢\x08\r", FieldRuler{5}, "a", "a漢\b_\b\b_\b    \n"},
        {"ab cd\x17\r", FieldRuler{5}, "ab ", "ab cd\b_\b\b_\b  \n"},
        {"abc\x15\r", FieldRuler{5}, "", "abc\b_\b\b_\b\b_\b     \n"},
        {"abcd\x08\x08\x08\r", FieldRuler{2}, "a", "abcd\b \b\b \b\b_\b \n"},
    };
    for (const Case& c : cases) {
        freshRun(23);
        std::string line, echo;
        {
            ConsoleRedirect console(c.keys);
            line = readKeyboardField(5, c.ruler);
            echo = console.output();
        }
        EXPECT_EQ(line, c.line) << c.keys;
        EXPECT_EQ(echo, c.echo) << c.keys;
    }
}

TEST(ReadCommand, FieldCommandFromTheQueueIsCutWithoutHalfACharacter) {
    freshRun(23);
    std::string first, queued;
    {
        ConsoleRedirect console("x|ab漢字\r");
        first = readCommand();
        queued = readFieldCommand(5, FieldRuler{});
    }
    EXPECT_EQ(first, "x");
    EXPECT_EQ(queued, "ab漢");
}

TEST(ConsoleLine, ReadsUpToAnyLineEndAndGivesEmptyAtTheEnd) {
    std::string lines[5];
    {
        ConsoleRedirect console("one\r\ntwo\rthree\nfour");
        for (std::string& line : lines) {
            line = readConsoleLine();
        }
    }
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[2], "three");
    EXPECT_EQ(lines[3], "four");
    EXPECT_EQ(lines[4], "");
}

TEST(ConsoleLine, SharesTheInputWithSingleKeys) {
    std::string line;
    uint8_t keys[3];
    {
        ConsoleRedirect console("k\r\nline\r\nm");
        keys[0] = readKey();
        keys[1] = readKey();
        line = readConsoleLine();
        keys[2] = readKey();
    }
    EXPECT_EQ(keys[0], 'k');
    EXPECT_EQ(keys[1], '\r');
    EXPECT_EQ(line, "line");  // the LF of the key's CR LF is not a line
    EXPECT_EQ(keys[2], 'm');
}

TEST(ConsoleLine, CutsLongLinesTo255Bytes) {
    std::string line;
    {
        ConsoleRedirect console(std::string(400, 'x') + "\n");
        line = readConsoleLine();
    }
    EXPECT_EQ(line, std::string(255, 'x'));
}

namespace {

// Reports how the run ended and its code on standard error, where the death
// test looks.
void reportExit(RunEnd how, int exitCode, uint32_t) {
    const char* names[] = {"orderly", "run-time error", "interrupted", "input ended"};
    std::fprintf(stderr, "exit handler %s %d\n", names[static_cast<int>(how)], exitCode);
}

// Waits for keys until the input runs out or a Ctrl-C byte arrives.
void readKeysUntilTheEnd(const std::string& keys) {
    ConsoleRedirect console(keys);
    setExitHandler(reportExit);
    for (;;) {
        readKey();
    }
}

}  // namespace

TEST(ReadKeyDeathTest, EndOfInputEndsWithStatus1AtOnce) {
    EXPECT_EXIT(readKeysUntilTheEnd("abc"), ::testing::ExitedWithCode(1), "exit handler input ended 1");
}

TEST(ReadKeyDeathTest, CtrlCByteEndsAsAnInterruption) {
    EXPECT_EXIT(readKeysUntilTheEnd("ab\x03"
                                    "cd"),
                ::testing::ExitedWithCode(130), "exit handler interrupted 130");
}

namespace {

// Reads keyboard lines, each written back with a line end, until the keys
// end the program.
void readLinesUntilTheEnd(const std::string& keys) {
    ConsoleRedirect console(keys);
    setExitHandler(reportExit);
    for (;;) {
        std::fprintf(stderr, "line [%s]\n", readKeyboardLine().c_str());
    }
}

}  // namespace

// Ctrl-D ends the input on an empty line (after a line taken, or one typed
// and erased) and the end of a page; inside a line it does nothing.
TEST(ReadKeyDeathTest, CtrlDOnAnEmptyLineEndsTheInput) {
    EXPECT_EXIT(readLinesUntilTheEnd("ab\x04"
                                     "c\r\x04never\r"),
                ::testing::ExitedWithCode(1), "line \\[abc\\]\nexit handler input ended 1");
    EXPECT_EXIT(readLinesUntilTheEnd("x\b\x04never\r"), ::testing::ExitedWithCode(1),
                "^exit handler input ended 1");
    auto atThePagePrompt = [] {
        ConsoleRedirect console("\x04\r");
        setExitHandler(reportExit);
        freshRun(1);
        printLines(2);
    };
    EXPECT_EXIT(atThePagePrompt(), ::testing::ExitedWithCode(1), "^exit handler input ended 1");
}

TEST(ConsoleLine, EndOfInputGivesTheEmptyDefaultEveryTime) {
    ConsoleRedirect console("last");
    EXPECT_EQ(readConsoleLine(), "last");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(readConsoleLine(), "");
    }
}

TEST(ReadKeyDeathTest, InterruptSignalEndsAsAnInterruption) {
    auto interrupted = [] {
        ConsoleRedirect console("");
        setExitHandler(reportExit);
        setCommandLine(0, nullptr);
        raise(SIGINT);
        // The handler only notes the signal; the next output ends the run.
        printDirect("after the signal");  // cppcheck-suppress unreachableCode
        std::fprintf(stderr, "not ended\n");
    };
    EXPECT_EXIT(interrupted(), ::testing::ExitedWithCode(130), "exit handler interrupted 130");
}

TEST(ReadKeyDeathTest, TerminateRunsTheHandlerWithTheCode) {
    auto ended = [] {
        setExitHandler(reportExit);
        runTimeError(101);
    };
    EXPECT_EXIT(ended(), ::testing::ExitedWithCode(101), "exit handler run-time error 101");
}

namespace {

template <typename Exception>
void throwIt(const Exception& exception) {
    throw exception;
}

// The exception leaves a noexcept function, as it would leave main.
template <typename Exception>
void escapeUncaught(const Exception& exception) noexcept {
    setCommandLine(0, nullptr);
    setExitHandler(reportExit);
    throwIt(exception);  // cppcheck-suppress throwInNoexceptFunction
}

}  // namespace

TEST(ReadKeyDeathTest, UncaughtExceptionsEndAsRunTimeErrors) {
    EXPECT_EXIT(escapeUncaught(std::out_of_range("index")), ::testing::ExitedWithCode(201),
                "exit handler run-time error 201");
    EXPECT_EXIT(escapeUncaught(std::bad_alloc()), ::testing::ExitedWithCode(203),
                "exit handler run-time error 203");
    EXPECT_EXIT(escapeUncaught(42), ::testing::ExitedWithCode(217), "exit handler run-time error 217");
}
