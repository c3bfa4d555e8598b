// demo.sh: runs the demo net in a scratch copy inside the build folder,
// leaves the repository's demo/ as it was, and a second run finds the
// request file of the first and asks about it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/e2e/demo_fixture.h"

namespace fs = std::filesystem;

namespace {

// Every path under the folder, with its size.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.insert(fs::relative(entry.path(), folder).string() + " " +
                       (entry.is_regular_file() ? std::to_string(entry.file_size()) : "dir"));
    return entries;
}

class DemoScript : public ::testing::Test {
  protected:
    fs::path scratch;
    fs::path build;

    // A build folder of links to the built programs (QLM finds its help
    // document beside the real executable).
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qlm-demo-script.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        build = scratch / "build";
        fs::create_directory(build);
        fs::create_symlink(qlmBinary(), build / "qlm");
        fs::create_symlink(demo::buildDirectory() / "qlm-edit", build / "qlm-edit");
        std::ofstream(scratch / "editor") << "#!/bin/sh\nprintf 'profile\\n' >>\"$1\"\n";
        fs::permissions(scratch / "editor", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(scratch); }

    // Runs demo.sh (with the option given, if any) with the keys on its
    // input; returns what it printed.
    std::string runDemo(const std::string& keys, const std::string& option = "") {
        std::ofstream(scratch / "keys", std::ios::binary) << keys;
        std::string command = "cd '" + scratch.string() + "' && env -u VISUAL LANG=C EDITOR='" +
                              (scratch / "editor").string() + "' sh '" +
                              (demo::sourceDirectory() / "demo.sh").string() + "' " + option + " '" +
                              build.string() + "' <keys >output 2>&1";
        int status = std::system(command.c_str());
        std::string output = demo::readFile(scratch / "output");
        EXPECT_EQ(status, 0) << toUtf8(output);
        return output;
    }
};

TEST_F(DemoScript, RunsInAScratchCopyAndTheSecondRunFindsTheRequestFile) {
    const fs::path demoDir = demo::sourceDirectory() / "demo";
    const std::set<std::string> before = listing(demoDir);

    // First run: write the profile, then end.
    std::string first = runDemo("P\nY\n@\nY\n");
    EXPECT_TRUE(containsInOrder(first, {"ログインします。", "\x1b[36mﾒｲﾝ\x1b[m", "書き込みました。"}));
    EXPECT_TRUE(lacks(first, "SIMﾌｧｲﾙ"));
    const fs::path run = build / "demo-run";
    EXPECT_TRUE(
        sameBytes(demo::readFile(run / "txt/QLM.SIM"),
                  crlfLines({"TITLE:", "BOARD:", "RES  :", "TYPE :PROF", "FILE :txt/QLM_0.TXT", ""})));

    // Second run: no old-work-files question (only the request file and the
    // lock file match), then the request file is kept and extended.
    std::string second = runDemo("\n@\nY\n");
    EXPECT_TRUE(lacks(second, "を削除しますか？"));
    EXPECT_TRUE(containsInOrder(second, {"SIMﾌｧｲﾙ(txt/QLM.SIM)が存在します。上書きしますか？", "追加します。",
                                         "ログインします。", "\x1b[36mﾒｲﾝ\x1b[m"}));
    EXPECT_EQ(listing(demoDir), before);
}

// "./demo.sh -R" reviews the demo's requests, and its E n reaches the
// editor through qlm-edit beside the program, as composing does.
TEST_F(DemoScript, ReviewOptionShowsTheRequestsAndEditsABody) {
    runDemo("P\nY\n@\nY\n");
    std::string review = runDemo("E 1\nQ\n", "-R");
    EXPECT_TRUE(containsInOrder(review, {"1 件の依頼があります", "PROF", "txt/QLM_0.TXT を編集しました。"}));
    EXPECT_TRUE(lacks(review, "エディタ異常終了"));
    const std::string body = demo::readFile(build / "demo-run/txt/QLM_0.TXT");
    // The profile, its sign-up, then the line the review's editor added.
    EXPECT_TRUE(containsInOrder(body, {"profile", "//", "profile"}));
}

}  // namespace
