// The capture pre-scan: the new-mail count, the host traits, the three
// temporary files and their duplicate checks, and the dots of the reads.
#include <set>
#include <string>
#include <vector>

#include "console/file_list.h"

#include "host/connection.h"
#include "host/pre_scan.h"
#include "tests/unit/host_reading_fixture.h"

namespace {

using capture::Capture;
using capture::Mode;
using reading_test::fileOf;
using reading_test::ReadingRun;

// The tests write the capture first and then call start(), which does the whole pre-scan;
// afterwards they look at the files in tmp/ and at the fields of connection.
struct PreScan : ReadingRun {
    // Runs the connection start up to the first main prompt.
    std::string start() {
        return screenOf([] { startConnection(); });
    }
};

TEST_F(PreScan, GatherEntriesAreKeptOnceByTheirHead) {
    Capture log;
    log.add(capture::login(Mode::plain, "AB001")).line(capture::mainStop(Mode::plain));
    // The entry with an empty first line is kept like the others: an empty line is a head too, and
    // it gives the "" in the expected file.
    log.add(capture::gatherScreen(Mode::plain, {{"AB002 hello", " and more"}, {"AB003 hi"}, {""}}));
    // The second screen repeats a head with another continuation line and
    // brings a new entry; a stray continuation line before it is dropped.
    log.add(capture::gatherScreen(Mode::colour,
                                  {{" stray"}, {"AB002 hello", " other text"}, {"AB004 new", " x"}}, true));
    log.line("the end");
    writeCapture(log);
    start();
    EXPECT_TRUE(sameBytes(file("tmp/GATHER.$$$"),
                          fileOf({"AB002 hello", " and more", "AB003 hi", "", "AB004 new", " x"})));
}

TEST_F(PreScan, GatherScreenWithoutItsRuleIsNotAnEntryList) {
    Capture log;
    log.line(capture::mainStop(Mode::plain)).add({"Gather world", "no rule here", "AB002 hello", "the end"});
    writeCapture(log);
    start();
    // A heading without the rule must not even create the file, though "AB002 hello" below it
    // looks like an entry.
    EXPECT_FALSE(exists("tmp/GATHER.$$$"));
}

// A rule among the continuation lines of an entry being taken is part of
// the entry, and the screen goes on below it; the logout question in a
// later entry is then an entry's text, not the host's. Outside a taken
// entry (a repeated head's lines) the rule closes the screen.
TEST_F(PreScan, GatherRuleInAContinuationLine) {
    const std::string rule(71, '-');
    // The question stands behind "AB003 ", away from byte 1, where the scan would take it for the
    // host's own if it met it outside an entry list. That makes logoutPrompt show whether the
    // screen was still open at this line.
    const std::string question = "AB003 ログアウトしますか？ と聞かれた";
    struct Case {
        const char* name;
        std::vector<capture::Lines> second;  // entries of a second screen
        capture::Lines gather;
        bool logoutPrompt;
    } const cases[] = {
        {"of a taken entry",
         {{"AB002 hello", " " + rule, " still hello"}, {question}, {"AB004 last"}},
         {"AB001 first", "AB002 hello", " " + rule, " still hello", question, "AB004 last"},
         false},
        {"of a repeated entry",
         {{"AB001 first", " " + rule}, {question}, {"AB004 last"}},
         {"AB001 first"},
         true},
    };
    // In the first case AB002 is new, so the rule is stored with it and the question becomes an
    // entry. In the second AB001 is a repeat, so the rule closes the screen: the question then
    // sets logoutPrompt and AB004 is not gathered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capture log;
        log.line(capture::mainStop(Mode::plain));
        log.add(capture::gatherScreen(Mode::plain, {{"AB001 first"}}));
        log.add(capture::gatherScreen(Mode::colour, c.second, true)).line("the end");
        writeCapture(log);
        // The pre-scan extends files it finds, so the entries gathered in the first case would
        // otherwise turn up in the second.
        eraseTemporaryFiles();
        start();
        EXPECT_TRUE(sameBytes(file("tmp/GATHER.$$$"), fileOf(c.gather)));
        EXPECT_EQ(connection.logoutPrompt, c.logoutPrompt);
    }
}

TEST_F(PreScan, LastWordLinesAreKeptOnce) {
    Capture log;
    log.line(capture::mainStop(Mode::plain));
    log.add(capture::logoutScreen({"AB002 bye", "AB003 see you"}));
    log.add(capture::logoutScreen({"AB003 see you", "AB004 later"}));
    writeCapture(log);
    start();
    EXPECT_TRUE(sameBytes(file("tmp/LAST.$$$"), fileOf({"AB002 bye", "AB003 see you", "AB004 later"})));
    EXPECT_TRUE(connection.logoutPrompt);
}

// A ruled block with a line in it follows the question, so there would be something to gather if
// the question were accepted; its place at byte 1 is what rules it out.
TEST_F(PreScan, LogoutQuestionAtByteOneIsNotTheHosts) {
    Capture log;
    log.line(capture::mainStop(Mode::plain))
        .add({"ログアウトしますか？", "", "", std::string(78, '-'), "AB002 x", std::string(78, '-'),
              "the end"});
    writeCapture(log);
    start();
    EXPECT_FALSE(connection.logoutPrompt);
    EXPECT_FALSE(exists("tmp/LAST.$$$"));
}

TEST_F(PreScan, BoardLinesAreTrimmedOfTheMarkerTheBlankAndTheDots) {
    Capture log;
    log.line(capture::mainStop(Mode::plain)).line(capture::newsHeading(Mode::plain));
    log.add(capture::searchedBoard(Mode::plain, {1, "INFO", true}));
    // The cut is made where the dots begin, so the three blanks after CHAT stay and the stored
    // line is "#002 CHAT   ".
    log.line("#002 CHAT   ･････ 新しい ﾒｯｾｰｼﾞはありません");
    // Nothing stands before this marker, so the trimmed line is empty, and it is still stored as a
    // line of its own. The ordinary line below has no marker and is ignored.
    log.line("検索中 ...");
    log.line("an ordinary line");
    log.line(capture::searchEnd());
    // A second search in the other mode repeats board 1 and adds board 7.
    log.line(capture::newsHeading(Mode::colour, true));
    log.add(capture::searchedBoard(Mode::plain, {1, "INFO", true}));
    log.add(capture::searchedBoard(Mode::colour, {7, "雑談", false}));
    log.line(capture::searchEnd()).line("the end");
    writeCapture(log);
    start();
    EXPECT_TRUE(sameBytes(file("tmp/BOARD.$$$"), fileOf({"#001 INFO      ", "#002 CHAT   ", "",
                                                         "\x1b[36m#007 \x1b[32m雑談      "})));
}

// Lines already in a file count as met and keep their place; new ones go after them. The
// comparison is made on the trimmed line, padding included, so the "#001 INFO" put here has to
// carry the same blanks as the scan leaves.
TEST_F(PreScan, FilesLeftByAnEarlierRunAreExtendedWithoutRepeats) {
    put("tmp/BOARD.$$$", fileOf({"#001 INFO      ", "#009 OLD       "}));
    put("tmp/LAST.$$$", fileOf({"AB002 bye"}));
    Capture log;
    log.line(capture::mainStop(Mode::plain)).line(capture::newsHeading(Mode::plain));
    log.add(capture::searchedBoard(Mode::plain, {1, "INFO", true}));
    log.add(capture::searchedBoard(Mode::plain, {2, "CHAT", true}));
    log.line(capture::searchEnd());
    log.add(capture::logoutScreen({"AB002 bye", "AB005 new"}));
    writeCapture(log);
    start();
    EXPECT_TRUE(
        sameBytes(file("tmp/BOARD.$$$"), fileOf({"#001 INFO      ", "#009 OLD       ", "#002 CHAT      "})));
    EXPECT_TRUE(sameBytes(file("tmp/LAST.$$$"), fileOf({"AB002 bye", "AB005 new"})));
}

// Entries far past the memory budget of the duplicate checks: the kept
// entries are still the first of each head, in capture order.
std::vector<std::string> firstOfEachHead(const std::vector<capture::Lines>& entries) {
    // The expected result, worked out with a plain set in memory: an entry whose head was met
    // before is dropped together with its continuation lines. Entries must have at least one line,
    // since front() is called on them.
    std::set<std::string> seen;
    std::vector<std::string> kept;
    for (const capture::Lines& entry : entries) {
        if (seen.insert(entry.front()).second) {
            kept.insert(kept.end(), entry.begin(), entry.end());
        }
    }
    return kept;
}

// The head depends on n alone and more goes into the continuation line, which exists when n is
// divisible by 3. Two calls with the same n and different more therefore give a repeat whose
// second line differs.
capture::Lines chatEntry(int n, const std::string& more) {
    capture::Lines entry{"AB" + std::to_string(100000 + n) + " : 発言その" + std::to_string(n)};
    if (n % 3 == 0) {
        entry.push_back("         " + more + std::to_string(n));
    }
    return entry;
}

TEST_F(PreScan, GatherEntriesPastTheMemoryBudgetAreStillKeptOnce) {
    std::vector<capture::Lines> first;
    std::vector<capture::Lines> second;
    for (int n = 0; n < 9000; ++n) {
        first.push_back(chatEntry(n, "続き"));
    }
    // A second look: early and late entries again, with other continuation
    // lines, new ones, and a new one twice.
    for (int n : {5, 6, 8990, 8995, 9001, 9002, 9001, 7, 9003}) {
        second.push_back(chatEntry(n, "別の続き"));
    }
    Capture log;
    log.line(capture::mainStop(Mode::plain));
    log.add(capture::gatherScreen(Mode::plain, first)).add(capture::gatherScreen(Mode::colour, second, true));
    log.line("the end");
    writeCapture(log);
    start();
    std::vector<capture::Lines> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_TRUE(sameBytes(file("tmp/GATHER.$$$"), fileOf(firstOfEachHead(all))));
    // GATHER.$$$ is the one file allowed to remain; whatever else the duplicate check wrote to the
    // directory must be gone by now.
    EXPECT_EQ(countFiles(dir + "/tmp/*"), 1);
}

TEST_F(PreScan, LastWordsPastTheMemoryBudgetAreStillKeptOnce) {
    capture::Lines first;
    capture::Lines second;
    for (int n = 0; n < 6000; ++n) {
        first.push_back("AB" + std::to_string(100000 + n) + " : また来ます" + std::to_string(n));
    }
    second = {first[3], "AB9 : new", first[5999], "AB9 : new", "AB8 : newer"};
    Capture log;
    log.line(capture::mainStop(Mode::plain))
        .add(capture::logoutScreen(first))
        .add(capture::logoutScreen(second));
    writeCapture(log);
    start();
    // Last words have no continuation lines, so each line becomes an entry of its own and is
    // compared whole. The second screen adds "AB9 : new" once and "AB8 : newer", giving 6002
    // lines.
    std::vector<capture::Lines> all;
    for (const capture::Lines& screen : {first, second}) {
        for (const std::string& line : screen) {
            all.push_back({line});
        }
    }
    EXPECT_TRUE(sameBytes(file("tmp/LAST.$$$"), fileOf(firstOfEachHead(all))));
}

struct MailCountCase {
    // It becomes part of the test's name, so it may hold letters, digits and underscores and must
    // differ between the cases.
    const char* name;
    std::vector<std::string> lines;
    int expected;
};

class NewMailCount : public PreScan, public ::testing::WithParamInterface<MailCountCase> {};

TEST_P(NewMailCount, SumsTheHostsNewMailLines) {
    Capture log;
    log.add(capture::login(Mode::plain, "AB001")).add(GetParam().lines).line(capture::mainStop(Mode::plain));
    log.line("the end");
    writeCapture(log);
    start();
    // In the case at byte one, 4 + 4 = 8 is halved to 4; if the coloured or the plain line were
    // missed, the result would be 2.
    EXPECT_EQ(connection.newMailCount, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewMailCount,
                         ::testing::Values(
                             // Without the chat host's ID line the sum is halved, the fraction dropped.
                             MailCountCase{"HalvedWithoutChatHost",
                                           {capture::newMailLine(Mode::plain, 3),
                                            capture::newMailLine(Mode::colour, 2)},
                                           2},
                             MailCountCase{"WholeWithChatHost",
                                           {capture::chatHostLine(), capture::newMailLine(Mode::plain, 3),
                                            capture::newMailLine(Mode::colour, 2)},
                                           5},
                             MailCountCase{"AtByteOneInBothModes",
                                           {"新しく届いたメールが 4 通あります。",
                                            "\x1b[36m新しく届いたメールが 4 通あります。\x1b[m"},
                                           4},
                             MailCountCase{"NumberWithoutBlankAfterItAddsNothing",
                                           {capture::chatHostLine(), " 新しく届いたメールが 3通あります。"},
                                           0},
                             MailCountCase{"NoMailLines", {"新しく届いたメールはありません。"}, 0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PreScan, PrintsADotForEveryFiftiethRead) {
    Capture log;
    log.line(capture::mainStop(Mode::plain));
    // With the main prompt this makes 120 lines, enough for the dots at reads 50 and 100 and too
    // few for one at 150; hence the two dots expected below.
    for (int n = 1; n < 120; ++n) {
        log.line("line " + std::to_string(n));
    }
    writeCapture(log);
    std::string screen = start();
    EXPECT_TRUE(screen.starts_with("\x1b[33m只今、接続中 ..\n\n\x1b[mCONNECT 115200/V.42bis\n"))
        << toUtf8(screen);
}

TEST_F(PreScan, HostPagePromptsHideTheLineAfterThem) {
    Capture log;
    log.line(capture::mainStop(Mode::plain)).line(capture::newsHeading(Mode::plain));
    log.add(capture::pagePrompt());
    log.add(capture::searchedBoard(Mode::plain, {3, "SEEN", true}));
    // The prompt swallows the line straight below it, so #004 never reaches the board file
    // although it carries the marker. #003, which comes after pagePrompt(), is still listed.
    log.add(capture::Lines{"--改行:[RET]--  0:中止", "#004 HIDDEN    ･･ 検索中 ..."});
    log.add(capture::searchedBoard(Mode::plain, {5, "AFTER", true}));
    log.line(capture::searchEnd());
    writeCapture(log);
    start();
    EXPECT_TRUE(sameBytes(file("tmp/BOARD.$$$"), fileOf({"#003 SEEN      ", "#005 AFTER     "})));
}

}  // namespace
