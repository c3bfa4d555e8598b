// Faults from outside while the program writes or reads: a file size limit
// or a full disk while a record, a body file, a message file or a temporary
// file is written, a text directory that turns read-only, and a capture log
// removed while it is replayed. Each run must end as a fatal error with the
// right code (or with the input-file error), without a hang, and the request
// file must hold every record written before the fault and no partial one.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/files_session_fixture.h"
#include "tests/support/system.h"

namespace {

using session_test::captureLog;
using session_test::requestRecord;
using session_test::SessionOptions;
using session_test::sessionScenario;

// The questions before the first connection: keep the old work files'
// answer at its default, extend the kept request file.
const std::string kKeepRequestFile = "\n\n";
const std::string kLogout = "O\nY\n";

// A new-file search with one board of three files.
const std::vector<std::string> kFileNews = {
    "FILE NEWS :",
    "#001 TOOLS     ････ 検索中 ...",
    "",
    "No.  ファイル名",
    "----",
    "  1  A QLMTOOL .LZH   123      tool",
    "  2  A MODEM   .TXT    45      notes",
    "  3  B GAME    .LZH   678      game",
    "----",
    "合計 3 個の新しいファイルがあります。",
    "検索が終了しました。",
};

const std::string kFirstDownload = requestRecord("", "1", "", "DOWN", "QLMTOOL .LZH");

// Kept records of exactly the given size (titles padded), so that a test can
// place the file size limit between two records.
std::string keptRecords(size_t size) {
    const std::string empty = requestRecord("", "", "", "MAIL", "txt/AB_0.TXT");
    const size_t title = 50;
    std::string records;
    while (records.size() + 2 * (empty.size() + title) <= size) {
        records += requestRecord(std::string(title, 'x'), "", "", "MAIL", "txt/AB_0.TXT");
    }
    return records + requestRecord(std::string(size - records.size() - empty.size(), 'y'), "", "", "MAIL",
                                   "txt/AB_0.TXT");
}

std::string errorCodeLine(int code) {
    return "    エラーコード   : " + std::to_string(code);
}

// Expects the end through the fatal-error handler with the code.
void expectFatalError(const RunResult& result, int code) {
    EXPECT_FALSE(result.timedOut) << toUtf8(result.output);
    EXPECT_EQ(result.exitStatus, code) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(result.output, {errorCodeLine(code)}));
}

// Two downloads typed after a kept request file of the given size.
Scenario downloadScenario(size_t keptSize) {
    Scenario scenario =
        sessionScenario({captureLog(kFileNews)}, kKeepRequestFile + "FN\nD\nD\nD\nQ\n\n" + kLogout);
    scenario.files["txt/AB.SIM"] = keptRecords(keptSize);
    return scenario;
}

// A board message whose message file is larger than the limit below.
std::vector<std::string> longMessage() {
    std::vector<std::string> lines = {"NEWS",
                                      "#001 GENERAL   ････ 検索中 ...",
                                      "",
                                      "",
                                      "Read subjects:",
                                      "",
                                      "(#001) No.0001",
                                      "Name : AB00002 佐藤",
                                      "",
                                      "Title : 長い話"};
    for (int n = 0; n < 40; ++n) {
        lines.push_back("長い本文の行です。長い本文の行です。長い本文の行です。" + std::to_string(n));
    }
    lines.push_back("[RET]:next 0:quit >");
    lines.push_back("検索が終了しました。");
    return lines;
}

constexpr long kSmallLimit = 1024;

TEST(FileSizeLimit, RecordThatDoesNotFitEndsWith101AndLeavesEarlierRecordsWhole) {
    SKIP_ON_WINDOWS("no file size limit is set on Windows");
    // The limit lies inside the second new record: the first is written
    // whole, the second not at all.
    const size_t kept = 2000;
    Scenario scenario = downloadScenario(kept);
    scenario.fileSizeLimitBytes = static_cast<long>(kept + kFirstDownload.size() + kFirstDownload.size() / 2);
    RunResult result = runScenario(scenario);
    expectFatalError(result, 101);
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRecords(kept) + kFirstDownload));
}

TEST(FileSizeLimit, MessageStoreThatDoesNotFitEndsWith101) {
    SKIP_ON_WINDOWS("no file size limit is set on Windows");
    // A hundred messages; going back from the last reads the one before it
    // through the store's index, whose file cannot take them all.
    const std::vector<std::string> search = longMessage();
    std::vector<std::string> lines(search.begin(), search.begin() + 4);
    for (int n = 1; n <= 100; ++n) {
        for (const std::string& line :
             {std::string("Read subjects:"), std::string(), "(#001) No." + std::to_string(1000 + n),
              std::string("Name : AB00002 佐藤"), std::string(), std::string("Title : 話"),
              std::string("本文"), std::string("[RET]:next 0:quit >")}) {
            lines.push_back(line);
        }
    }
    lines.push_back("検索が終了しました。");
    Scenario scenario =
        sessionScenario({captureLog(lines)}, "BN\n" + std::string(99, '\n') + "-\n\n\n" + kLogout);
    scenario.fileSizeLimitBytes = kSmallLimit;
    RunResult result = runScenario(scenario);
    expectFatalError(result, 101);
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
}

TEST(FileSizeLimit, TemporaryFileOfThePreScanThatDoesNotFitEndsWith101) {
    SKIP_ON_WINDOWS("no file size limit is set on Windows");
    std::vector<std::string> lines = {"Gather world", std::string(71, '-')};
    for (int n = 0; n < 40; ++n) {
        lines.push_back("AB" + std::to_string(10000 + n) + " : ひとこと書きます。ひとこと書きます。");
    }
    lines.push_back(std::string(71, '-'));
    Scenario scenario = sessionScenario({captureLog(lines)}, kLogout);
    scenario.fileSizeLimitBytes = kSmallLimit;
    RunResult result = runScenario(scenario);
    expectFatalError(result, 101);
}

TEST(FileSizeLimit, BodyFileThatDoesNotFitEndsWith101WithoutARecord) {
    SKIP_ON_WINDOWS("no file size limit is set on Windows");
    // The message-board style writes each line to the body file at once;
    // the fifth line of 70 bytes passes the limit.
    std::string keys = "G\n";
    for (int n = 0; n < 8; ++n) {
        keys += std::string(70, static_cast<char>('a' + n)) + "\n";
    }
    Scenario scenario = sessionScenario({captureLog({})}, keys + "\n" + kLogout);
    scenario.fileSizeLimitBytes = 300;
    RunResult result = runScenario(scenario);
    expectFatalError(result, 101);
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
    // Only whole lines are left in the body file.
    EXPECT_EQ(result.file("txt/AB_0.TXT").size() % 72, 0u);
}

// A small file system of the test's own mounted on the text directory;
// mounting needs root, so the tests that use it skip where it is refused.
struct MountedTextDirectory {
    std::string directory;
    ~MountedTextDirectory() {
        if (!directory.empty() && std::system(("umount '" + directory + "/txt' 2>/dev/null").c_str()) != 0) {
            // Not mounted: nothing to undo.
        }
    }
};

// Setup that mounts a tmpfs of 64 KiB on txt/, copies the kept request file
// into it and then runs the extra commands; "mounted" is left when it worked.
std::string mountSetup(const std::string& extra) {
    return "mkdir -p txt && if mount -t tmpfs -o size=64k qlmtest txt 2>/dev/null; then "
           "cp kept.SIM txt/AB.SIM && " +
           extra + " && touch mounted; fi";
}

TEST(FullDisk, RecordThatDoesNotFitEndsWith101AndLeavesEarlierRecordsWhole) {
    SKIP_ON_WINDOWS("the full disk is a small tmpfs mounted on the text directory, which only Linux mounts");
    // The kept file fills its page but for one record and a half; a filler
    // takes the rest of the file system.
    const size_t kept = 4096 - kFirstDownload.size() - kFirstDownload.size() / 2;
    Scenario scenario =
        sessionScenario({captureLog(kFileNews)}, kKeepRequestFile + "FN\nD\nD\nD\nQ\n\n" + kLogout);
    scenario.files["kept.SIM"] = keptRecords(kept);
    scenario.setupCommand = mountSetup("{ cat /dev/zero > txt/fill 2>/dev/null; true; }");
    RunResult result = runScenario(scenario);
    MountedTextDirectory mount{result.directory};
    if (!result.exists("mounted")) {
        GTEST_SKIP() << "mounting a small file system is not permitted here";
    }
    expectFatalError(result, 101);
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRecords(kept) + kFirstDownload));
}

TEST(ReadOnlyTextDirectory, RecordEndsWith5AndLeavesTheRequestFileAsItWas) {
    SKIP_ON_WINDOWS("the text directory is a tmpfs remounted read-only, which only Linux mounts");
    Scenario scenario =
        sessionScenario({captureLog(kFileNews)}, kKeepRequestFile + "FN\nD\nD\nQ\n\n" + kLogout);
    scenario.files["kept.SIM"] = keptRecords(500);
    scenario.setupCommand = mountSetup("mount -o remount,ro txt");
    RunResult result = runScenario(scenario);
    MountedTextDirectory mount{result.directory};
    if (!result.exists("mounted")) {
        GTEST_SKIP() << "mounting a small file system is not permitted here";
    }
    expectFatalError(result, 5);
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), keptRecords(500)));
}

TEST(CaptureRemoved, WhileRepliedToReportsTheInputFileErrorAndEndsInOrder) {
    // The editor removes the capture log during a reply: the open capture
    // reads on, the return to the start position cannot reopen it, and the
    // commands after it find an empty capture. On Windows the editor moves
    // it away instead: a file deleted while open keeps its name there until
    // its last handle closes (under Wine, and on Windows before its POSIX
    // semantics for deletion), so its name would still open.
    SessionOptions options;
    options.installLines = {onThisSystem("ｴﾃﾞｨﾀ名→sh editor.sh", "ｴﾃﾞｨﾀ名→editor.bat")};
    Scenario scenario =
        sessionScenario({captureLog(longMessage())}, "BN\nR\n\nw\n\n\nBN\n\n" + kLogout, options);
    addScript(scenario, onThisSystem("editor.sh", "editor"),
              {"rm -f logs/1.LOG\nprintf 'answer\\r\\n' >> \"$1\"\n",
               "@move logs\\1.LOG removed.LOG >nul\n@>>%1 echo answer\n"});
    RunResult result = runScenario(scenario);
    session_test::expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {"入力ファイルエラー。［ logs/1.LOG ］"}));
    EXPECT_TRUE(containsInOrder(result.file("txt/AB.SIM"), {"TYPE :RES"}));
}

}  // namespace
