// A TMP directory that other users may write to: refused without the
// sticky bit, and the run's private directory kept its own against another
// user's swaps and links swapped in, also by the stale-directory sweep.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "tests/e2e/files_session_fixture.h"
#include "tests/e2e/temporary_files_fixture.h"
#include "tests/support/system.h"

using namespace session_test;
using namespace temporary_files_test;

namespace {

// The refusal of a TMP directory whose entries other users may replace: an
// error line, on standard error, a pipe here, so without colours.
std::string sharedTmpLine(const std::string& directory) {
    return "  TMPﾃﾞｨﾚｸﾄﾘ " + directory +
           " は他のユーザーも書き込めるため使えません。スティッキービットを付けるか、"
           "別のディレクトリにしてください。\n";
}

// A directory of the user's own with files and a folder, which nothing of
// a run may touch.
void addVictim(Scenario& scenario) {
    scenario.files["victim/notes.txt"] = "mine";
    scenario.files["victim/folder/deep.txt"] = "mine too";
}

void expectVictimUntouched(const RunResult& result) {
    EXPECT_EQ(result.listDirectory("victim"), (std::vector<std::string>{"folder", "notes.txt"}));
    EXPECT_EQ(result.file("victim/notes.txt"), "mine");
    EXPECT_EQ(result.file("victim/folder/deep.txt"), "mine too");
}

// A run whose TMP directory is shared/, made with the mode, and whose editor
// runs the command given.
Scenario sharedTmpScenario(const std::string& mode, const std::string& editor) {
    SessionOptions options;
    options.installLines = {"ｴﾃﾞｨﾀ名→sh ./ed.sh"};
    Scenario scenario =
        sessionScenario({captureLog(busyCapture("こんにちは"))}, "P\nY\nBN\n\n\nO\nY\n\n", options);
    std::string& definition = scenario.files["QLM.DEF"];
    definition.replace(definition.find("TMPﾃﾞｨﾚｸﾄﾘ→tmp/"), std::string("TMPﾃﾞｨﾚｸﾄﾘ→tmp/").size(),
                       "TMPﾃﾞｨﾚｸﾄﾘ→shared/");
    scenario.files["ed.sh"] = editor + "printf 'body\\r\\n' > \"$1\"\n";
    scenario.setupCommand += " && mkdir shared && chmod " + mode + " shared";
    addVictim(scenario);
    return scenario;
}

struct SharedTmpCase {
    const char* name;
    const char* mode;
    bool refused;
    bool othersGroup = false;  // the directory's group is another user's (needs root)
};

class SharedTmpDirectory : public ::testing::TestWithParam<SharedTmpCase> {};

TEST_P(SharedTmpDirectory, IsRefusedWhenOthersMayWriteWithoutTheStickyBit) {
    const SharedTmpCase& c = GetParam();
    Scenario scenario = sharedTmpScenario(c.mode, "");
    if (c.othersGroup) {
        if (geteuid() != 0) {
            GTEST_SKIP() << "only root can give the directory another user's group";
        }
        scenario.setupCommand += " && chgrp " + std::to_string(kNeighbourUser) + " shared";
    }
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut);
    if (c.refused) {
        EXPECT_EQ(result.exitStatus, 1) << toUtf8(result.output);
        EXPECT_TRUE(containsInOrder(result.output, {sharedTmpLine("shared/")}));
        EXPECT_TRUE(lacks(result.output, "ログインします"));
        EXPECT_FALSE(result.exists("txt/AB.SIM"));
    } else {
        expectOrderlyEnd(result);
        EXPECT_TRUE(lacks(result.output, "他のユーザー"));
    }
    EXPECT_EQ(result.listDirectory("shared"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Modes, SharedTmpDirectory,
                         ::testing::Values(SharedTmpCase{"WorldWritable", "777", true},
                                           SharedTmpCase{"WorldWritableSticky", "1777", false},
                                           SharedTmpCase{"OwnersAlone", "755", false},
                                           SharedTmpCase{"GroupWritableOfAnotherGroup", "775", true, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The editor's command that, as another user where the tests run as root,
// moves the run's private directory aside and puts a link to victim/ in its
// place.
std::string swapPrivateDirectory(const std::string& tmp, bool asNeighbour) {
    const std::string neighbour = std::to_string(kNeighbourUser);
    const std::string as =
        asNeighbour ? "setpriv --reuid=" + neighbour + " --regid=" + neighbour + " --clear-groups" : "";
    return "as=; [ \"$(id -u)\" = 0 ] && as='" + as + "'\n$as sh -c 'for d in " + tmp +
           "/qlm-*; do mv \"$d\" " + tmp + "/moved && ln -s \"$PWD/victim\" \"$d\"; done'\n";
}

TEST(PrivateTemporaryFiles, AnotherUserCannotSwapTheDirectoryOfASharedTmpDirectory) {
    // Another user, in a TMP directory anyone may write to without the
    // sticky bit, would put a link to the user's own folder in the place of
    // the private directory while the editor runs: the run is refused first.
    Scenario scenario = sharedTmpScenario("777", swapPrivateDirectory("shared", true));
    scenario.setupCommand += " && chmod 711 .";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(result.output, {sharedTmpLine("shared/")}));
    expectVictimUntouched(result);
    EXPECT_EQ(result.listDirectory("shared"), std::vector<std::string>{});
}

TEST(PrivateTemporaryFiles, DirectorySwappedForALinkIsStillTheOneWorkedInAndRemoved) {
    // The same swap in a TMP directory of the user's own (a process of the
    // user's, or the race forced): the message files after it are made in
    // the directory moved aside, which is emptied at the end, and nothing
    // goes through the link.
    Scenario scenario = sharedTmpScenario("755", swapPrivateDirectory("shared", false));
    RunResult result = runScenario(scenario);
    expectOrderlyEnd(result);
    EXPECT_TRUE(containsInOrder(result.output, {"本文の行です。"}));
    expectVictimUntouched(result);
    ASSERT_TRUE(result.exists("shared/moved"));
    EXPECT_EQ(result.listDirectory("shared/moved"), std::vector<std::string>{});
}

// Swaps a stale private directory of the user's (its run long gone) with a
// link to victim/ under the same name, over and over, until stopped; makes
// the directory again whenever a run has removed it.
class StaleDirectorySwapper {
  public:
    explicit StaleDirectorySwapper(const std::string& root)
        : stale_(root + "/tmp/qlm-999999999-AAAAAA"), link_(root + "/tmp/swap") {
        symlink((root + "/victim").c_str(), link_.c_str());
        thread_ = std::thread([this] { swapUntilStopped(); });
    }
    ~StaleDirectorySwapper() {
        stop_ = true;
        thread_.join();
    }

  private:
    void makeStale(const std::string& path) {
        if (mkdir(path.c_str(), 0700) == 0) {
            std::ofstream(path + "/.lock");
            std::ofstream(path + "/GATHER.$$$") << "left by a run that was killed";
        }
    }
    void swapUntilStopped() {
        while (!stop_) {
            if (renameat2(AT_FDCWD, stale_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE) != 0) {
                // One of the two names is gone: a run removed the directory.
                struct stat info {};
                makeStale(lstat(stale_.c_str(), &info) != 0 ? stale_ : link_);
            }
        }
    }
    std::string stale_, link_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(PrivateTemporaryFiles, StaleDirectorySweepNeverRemovesThroughALinkSwappedIn) {
    // The race of a link put in the place of a stale directory between the
    // sweep's look at it and its removal, forced: one run after another
    // while the two names are swapped all the time.
    Scenario first = sessionScenario({captureLog({})}, "O\nY\n");
    addVictim(first);
    first.keep = true;
    RunResult result = runScenario(first);
    expectOrderlyEnd(result);
    {
        StaleDirectorySwapper swapper(result.directory);
        for (int n = 0; n < 40; ++n) {
            Scenario again = sessionScenario({}, "O\nY\n");
            again.directory = result.directory;
            again.keep = true;
            RunResult next = runScenario(again);
            EXPECT_EQ(next.exitStatus, 0) << toUtf8(next.output);
        }
    }
    expectVictimUntouched(result);
    result.keep = false;
}

}  // namespace
