// One run per request file: two runs on the same net started together, and a
// second run started while the first holds its lock in a read-only text
// directory. The run that holds the lock writes every record whole; the
// other says so in one line, ends with exit status 1 and changes nothing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "tests/e2e/files_session_fixture.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/system.h"

using namespace session_test;

namespace {

// On standard error, a file here: without colours.
const std::string kBusyLine = "  txt/AB.SIM は別のQLMが使用中です。\n";
// Keep the request file, write two profiles, end.
const std::string kTwoProfiles = "\nP\nY\nP\nY\n@\nY\n";

// The profile record naming a body file.
std::string profileRecord(const std::string& body) {
    return requestRecord("", "", "", "PROF", body);
}

// Net "abc" whose editor writes the tag of its run into the body.
Scenario lockScenario() {
    SessionOptions options;
    options.installLines = {onThisSystem("ｴﾃﾞｨﾀ名→sh ./ed.sh", "ｴﾃﾞｨﾀ名→ed.bat")};
    Scenario scenario = sessionScenario({captureLog({})}, "P\nY\n@\nY\n", options);
    scenario.files[onThisSystem("ed.sh", "ed.bat")] = scriptText(
        {"printf 'written by %s\\r\\n' \"$QLM_TAG\" > \"$1\"\n", "@>%1 echo written by %QLM_TAG%\n"});
    scenario.env["QLM_TAG"] = "first";
    scenario.keep = true;
    return scenario;
}

// The body files of the text directory and their contents.
std::map<std::string, std::string> bodyFiles(const RunResult& result) {
    std::map<std::string, std::string> bodies;
    for (const std::string& name : result.listDirectory("txt")) {
        if (name.starts_with("AB_")) {
            bodies["txt/" + name] = result.file("txt/" + name);
        }
    }
    return bodies;
}

struct PairRun {
    int status[2] = {-1, -1};
    std::string output[2];
};

// Starts two runs of the net at once in the directory and waits for both:
// from the shell on POSIX systems, from a thread each on Windows.
PairRun runTogether(const RunResult& where) {
    const std::string& dir = where.directory;
    PairRun pair;
    if (runningOnWindows()) {
        std::thread runs[2];
        for (int n = 0; n < 2; ++n) {
            runs[n] = std::thread([&dir, &pair, n] {
                ProgramStart start;
                start.program = dir + "/" + programFileName("bin/qlm");
                start.args = {"abc"};
                start.environment = baseEnvironment(dir);
                start.environment["QLM_TAG"] = n == 0 ? "A" : "B";
                start.directory = dir;
                start.keys = kTwoProfiles;
                ProgramRun run = runProgram(start);
                pair.status[n] = run.exitStatus;
                pair.output[n] = std::move(run.output);
            });
        }
        for (std::thread& run : runs) {
            run.join();
        }
        return pair;
    }
    std::ofstream(dir + "/keys", std::ios::binary) << kTwoProfiles;
    std::string command = "cd '" + dir + "' && { ";
    for (const char* tag : {"A", "B"}) {
        command += std::string("(env -i PATH=/usr/bin:/bin LANG=C HOME='") + dir + "' QLM_TAG=" + tag +
                   " bin/qlm abc < keys > out" + tag + " 2>&1; echo $? > status" + tag + ") & ";
    }
    command += "wait; }";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "cannot start the two runs";
        return pair;
    }
    for (int n = 0; n < 2; ++n) {
        const std::string tag = n == 0 ? "A" : "B";
        pair.status[n] = std::atoi(where.file("status" + tag).c_str());
        pair.output[n] = where.file("out" + tag);
    }
    return pair;
}

// Another process holding the lock, on any system: the run says so in one
// line, ends with exit status 1 and changes nothing, and runs once the lock
// is given back.
TEST(RunLock, RunIsRefusedWhileAnotherProcessHoldsTheLock) {
    Scenario scenario = sessionScenario({captureLog({})}, "P\nY\n@\nY\n");
    scenario.files["txt/AB.SIM"] = profileRecord("txt/AB_0.TXT");
    scenario.files["txt/AB_0.TXT"] = crlfLines({"kept"});
    scenario.keep = true;
    scenario.directory = makeScratchDirectory("lock");
    ASSERT_FALSE(scenario.directory.empty());
    std::filesystem::create_directories(scenario.directory + "/txt");
    {
        HeldRunLock lock(scenario.directory + "/txt/AB.LCK");
        ASSERT_TRUE(lock.held);
        RunResult refused = runScenario(scenario);
        EXPECT_FALSE(refused.timedOut);
        EXPECT_EQ(refused.exitStatus, 1) << toUtf8(refused.output);
        EXPECT_TRUE(containsInOrder(refused.output, {kBusyLine}));
        EXPECT_TRUE(sameBytes(refused.file("txt/AB.SIM"), profileRecord("txt/AB_0.TXT")));
        EXPECT_EQ(refused.listDirectory("txt"), (std::vector<std::string>{"AB.LCK", "AB.SIM", "AB_0.TXT"}));
    }
    scenario.keep = false;
    RunResult taken = runScenario(scenario);
    EXPECT_EQ(taken.exitStatus, 0) << toUtf8(taken.output);
    EXPECT_TRUE(lacks(taken.output, kBusyLine));
}

TEST(RunLock, TwoRunsTogetherFiftyTimesLoseNoRecord) {
    RunResult first = runScenario(lockScenario());
    expectOrderlyEnd(first);
    ASSERT_TRUE(sameBytes(first.file("txt/AB.SIM"), profileRecord("txt/AB_0.TXT")));
    int refused = 0;
    for (int trial = 0; trial < 50; ++trial) {
        const std::string requestsBefore = first.file("txt/AB.SIM");
        const std::map<std::string, std::string> bodiesBefore = bodyFiles(first);
        PairRun pair = runTogether(first);
        std::map<std::string, std::string> expectedBodies = bodiesBefore;
        std::set<std::string> holders;
        for (int n = 0; n < 2; ++n) {
            const std::string tag = n == 0 ? "A" : "B";
            if (pair.status[n] == 1) {
                ++refused;
                EXPECT_TRUE(containsInOrder(pair.output[n], {kBusyLine})) << toUtf8(pair.output[n]);
                EXPECT_TRUE(lacks(pair.output[n], "書き込みました"));
            } else {
                EXPECT_EQ(pair.status[n], 0) << toUtf8(pair.output[n]);
                holders.insert(tag);
            }
        }
        ASSERT_FALSE(holders.empty()) << "trial " << trial;
        // The records added are the holders' own, each whole, one run's after
        // the other's, each naming a new body file with its run's text.
        const std::string requestsAfter = first.file("txt/AB.SIM");
        ASSERT_TRUE(requestsAfter.starts_with(requestsBefore)) << "trial " << trial;
        const std::map<std::string, std::string> bodiesAfter = bodyFiles(first);
        std::string lastTag;
        std::map<std::string, int> perRun;
        for (const auto& [path, content] : bodiesAfter) {
            if (bodiesBefore.count(path) != 0) {
                EXPECT_EQ(content, bodiesBefore.at(path)) << path << " was changed";
            }
        }
        size_t at = requestsBefore.size();
        while (at < requestsAfter.size()) {
            const std::string prefix = "TITLE:\r\nBOARD:\r\nRES  :\r\nTYPE :PROF\r\nFILE :";
            ASSERT_EQ(requestsAfter.compare(at, prefix.size(), prefix), 0) << "trial " << trial;
            size_t end = requestsAfter.find("\r\n\r\n", at + prefix.size());
            ASSERT_NE(end, std::string::npos);
            const std::string body = requestsAfter.substr(at + prefix.size(), end - at - prefix.size());
            EXPECT_EQ(bodiesBefore.count(body), 0u) << body << " named twice";
            const std::string content = bodiesAfter.count(body) != 0 ? bodiesAfter.at(body) : "";
            const std::string tag = content.substr(std::string("written by ").size(), 1);
            EXPECT_TRUE(holders.count(tag) != 0) << content;
            if (tag != lastTag) {
                EXPECT_EQ(perRun[tag], 0) << "records of run " << tag << " are interleaved";
            }
            ++perRun[tag];
            lastTag = tag;
            expectedBodies[body] = "written by " + tag + "\r\n";
            at = end + 4;
        }
        for (const std::string& tag : holders) {
            EXPECT_EQ(perRun[tag], 2) << "trial " << trial << " run " << tag;
        }
        EXPECT_EQ(bodiesAfter, expectedBodies) << "trial " << trial;
    }
    // The figures of the trials, for the record.
    std::printf("two-run trials: 50, refused runs: %d\n", refused);
    first.keep = false;
}

// A new-file search with one file; "D" at its download screen asks for it.
const std::vector<std::string> kOneNewFile = {
    "FILE NEWS :", "#001 TOOLS     ････ 検索中 ...",      "",     "No.  ファイル名",
    "----",        "  1  A QLMTOOL .LZH   123      tool", "----", "検索が終了しました。"};

// Keep the request file, ask for the file, log out; keep it and log out.
const std::string kOneDownload = "\n\nFN\nD\nD\nQ\n\nO\nY\n";
const std::string kNoRequest = "\n\nO\nY\n";

struct ReadOnlyCase {
    const char* name;
    const char* requestFileMode;
    std::string keys;  // of the first run
    std::string secondStatus;
    bool added;  // the first run's download is recorded
};

class LockInReadOnlyTextDirectory : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(LockInReadOnlyTextDirectory, LocksTheRequestFileItselfWhenItCanBeWritten) {
    SKIP_ON_WINDOWS(
        "the text directory is made read-only by its permission bits for an unprivileged user, "
        "and Windows has neither: its read-only attribute does not keep files out of a directory");
    // No lock file can be made in the text directory. The first run's
    // pre-launch command starts a second run on the same net while the first
    // holds its lock. As an unprivileged user, whom the modes bind.
    const ReadOnlyCase& c = GetParam();
    Scenario scenario = sessionScenario({captureLog(kOneNewFile)}, c.keys);
    std::string& definition = scenario.files["QLM.DEF"];
    const std::string logLine = "LOG名→*.LOG\r\n";
    definition.insert(definition.find(logLine) + logLine.size(), "前起動ｿﾌﾄ1→sh ./second.sh\r\n");
    scenario.files["second.sh"] =
        "[ -n \"$SECOND\" ] && exit 0\n"
        "SECOND=1 bin/qlm abc < keys > out 2>&1; echo $? > status\n";
    scenario.files["keys"] = kNoRequest;
    const std::string kept = requestRecord("", "1", "", "DOWN", "OLD     .LZH");
    scenario.files["txt/AB.SIM"] = kept;
    scenario.setupCommand += std::string(" && chmod ") + c.requestFileMode + " txt/AB.SIM && chmod 555 txt";
    scenario.unprivileged = true;
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_EQ(result.file("status"), c.secondStatus) << toUtf8(result.file("out"));
    if (c.secondStatus == "1\n") {
        EXPECT_TRUE(containsInOrder(result.file("out"), {kBusyLine}));
    }
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"),
                          kept + (c.added ? requestRecord("", "1", "", "DOWN", "QLMTOOL .LZH") : "")));
    EXPECT_FALSE(result.exists("txt/AB.LCK"));
}

INSTANTIATE_TEST_SUITE_P(Cases, LockInReadOnlyTextDirectory,
                         ::testing::Values(
                             // Records can still be appended: the second run is refused.
                             ReadOnlyCase{"WritableRequestFile", "644", kOneDownload, "1\n", true},
                             // Nothing can be written there: both run, without a lock.
                             ReadOnlyCase{"ReadOnlyRequestFile", "444", kNoRequest, "0\n", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
