// The message store of a scan: every message comes back as it was kept,
// from memory or from its file, also one too long to hold in memory.
#include <string>
#include <vector>

#include "console/file_list.h"
#include "host/message_store.h"
#include "host/reader.h"
#include "tests/unit/host_reading_fixture.h"

namespace {

using reading_test::ReadingRun;

struct MessageStore : ReadingRun {
    void SetUp() override {
        ReadingRun::SetUp();
        forgetMessages();
    }
    void TearDown() override {
        forgetMessages();
        ReadingRun::TearDown();
    }

    static void keep(const std::vector<std::string>& lines) {
        startMessage();
        for (const std::string& line : lines) {
            addMessageLine(">>>", line);
        }
    }

    static std::vector<std::string> linesOf(int n) {
        std::vector<std::string> lines;
        EXPECT_TRUE(forEachMessageLine(n, 0, [&lines](std::string_view line) { lines.emplace_back(line); }));
        return lines;
    }
};

// Lines as a text-file read gives them: the quote string in front, cut to
// 255 bytes.
std::vector<std::string> asRead(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const std::string& line : lines) {
        result.push_back((">>>" + line).substr(0, 255));
    }
    return result;
}

std::string asText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += ">>>" + line + "\r\n";
    }
    return text;
}

TEST_F(MessageStore, EveryMessageComesBackAsKeptFromMemoryOrItsFile) {
    std::vector<std::string> small = {"Read subjects: 1", "", "本文", std::string(255, 'x')};
    // Far longer than the store holds in memory.
    std::vector<std::string> huge;
    for (int n = 0; n < 6000; ++n) {
        huge.push_back("長い本文の行です。" + std::to_string(n) + std::string(40, '-'));
    }
    std::vector<std::string> last = {"Mail stacks: 1", "最後"};
    for (const auto& message : {small, huge, last}) {
        keep(message);
    }
    EXPECT_EQ(keptMessages(), 3);
    // The newest first (from memory), then the older ones from the file.
    for (int n : {3, 2, 1, 2, 3}) {
        const std::vector<std::string>& expected = n == 1 ? small : n == 2 ? huge : last;
        EXPECT_EQ(linesOf(n), asRead(expected)) << n;
        std::string text;
        EXPECT_TRUE(messageText(n, text));
        EXPECT_TRUE(sameBytes(text, asText(expected))) << n;
    }
    std::string text;
    EXPECT_FALSE(messageText(0, text));
    EXPECT_FALSE(messageText(4, text));
    EXPECT_FALSE(forEachMessageLine(4, 0, [](std::string_view) {}));
}

TEST_F(MessageStore, NewestTooLongForMemoryIsReadBackWhole) {
    std::vector<std::string> huge;
    for (int n = 0; n < 6000; ++n) {
        huge.push_back(std::to_string(n) + std::string(60, 'y'));
    }
    keep(huge);
    EXPECT_EQ(linesOf(1), asRead(huge));
}

TEST_F(MessageStore, ForgettingRemovesItsFiles) {
    keep({"a"});
    keep({"b"});
    linesOf(1);
    EXPECT_GT(countFiles(dir + "/tmp/*"), 0);
    forgetMessages();
    EXPECT_EQ(keptMessages(), 0);
    EXPECT_EQ(countFiles(dir + "/tmp/*"), 0);
}

}  // namespace
