// The message store of a scan: every message comes back as it was kept,
// from memory or from the capture, also one too long to hold in memory.
#include <filesystem>
#include <string>
#include <vector>

#include "console/file_list.h"
#include "host/message_store.h"
#include "host/reader.h"
#include "tests/unit/host_reading_fixture.h"
#include "tests/unit/kept_messages.h"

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

    void keep(const std::vector<std::vector<std::string>>& messages) const {
        keepMessages(dir + "/TEST.LOG", messages, ">>>");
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

TEST_F(MessageStore, EveryMessageComesBackAsKeptFromMemoryOrTheCapture) {
    std::vector<std::string> small = {"Read subjects: 1", "", "本文", std::string(255, 'x')};
    // Far longer than the store holds in memory.
    std::vector<std::string> huge;
    for (int n = 0; n < 6000; ++n) {
        huge.push_back("長い本文の行です。" + std::to_string(n) + std::string(40, '-'));
    }
    std::vector<std::string> last = {"Mail stacks: 1", "最後"};
    keep({small, huge, last});
    EXPECT_EQ(keptMessages(), 3);
    // The newest first (from memory), then the older ones from the capture.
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

// An older message read again from the capture is what the scan read: the
// host's page prompts passed over as then, also one right before its first
// line.
TEST_F(MessageStore, AnOlderMessageIsReadAgainPastThePagePrompts) {
    const std::string prompt = "\x1b[7m---More---\x1b[m (0:中止)";
    put("TEST.LOG", reading_test::fileOf({"first", prompt, "skipped", "heading", "body 1", prompt,
                                          "skipped too", "body 2", "next"}));
    assignFile(captureLog, dir + "/TEST.LOG");
    ASSERT_EQ(openRead(captureLog), 0);
    std::vector<std::vector<std::string>> read;
    for (size_t count : {1, 3, 1}) {
        std::vector<std::string> lines(count);
        for (size_t k = 0; k < count; ++k) {
            readCaptureLine(lines[k]);
            if (k == 0) {
                startMessage(captureLineStart());
            }
            addMessageLine(">>>", lines[k]);
        }
        read.push_back(lines);
    }
    EXPECT_EQ(read[1], (std::vector<std::string>{"heading", "body 1", "body 2"}));
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(linesOf(n), asRead(read[static_cast<size_t>(n - 1)])) << n;
    }
}

// The capture is held open from the scan's first message on: an older
// message still comes back after the capture's name is gone.
TEST_F(MessageStore, OlderMessagesComeBackAfterTheCaptureIsRemoved) {
    keep({{"Read subjects: 1", "一通目"}, {"Read subjects: 2", "二通目"}});
    closeFile(captureLog);
    std::filesystem::remove(dir + "/TEST.LOG");
    EXPECT_EQ(linesOf(1), asRead({"Read subjects: 1", "一通目"}));
}

// The newest message as shown is its lines as read without the quote
// string, a line longer than 255 bytes with the quote cut as a read cuts
// it; an older message, another length to drop or one too long to hold has
// none.
TEST_F(MessageStore, TheNewestIsAtHandAsShown) {
    const std::vector<std::string> newest = {"Read subjects: 2", "", std::string(300, 'z'), "最後"};
    keep({{"Read subjects: 1"}, newest});
    std::string shown;
    ASSERT_TRUE(forEachMessageLine(2, 3, [&shown](std::string_view line) {
        shown.append(line);
        shown += '\n';
    }));
    std::string_view lines;
    ASSERT_TRUE(newestLinesShown(2, 3, lines));
    EXPECT_TRUE(sameBytes(std::string(lines), shown));
    EXPECT_EQ(lines.substr(0, 18), "Read subjects: 2\n\n");
    EXPECT_FALSE(newestLinesShown(1, 3, lines));
    EXPECT_FALSE(newestLinesShown(2, 0, lines));
    std::vector<std::string> huge;
    for (int n = 0; n < 6000; ++n) {
        huge.push_back(std::to_string(n) + std::string(60, 'y'));
    }
    keep({huge});
    EXPECT_EQ(keptMessages(), 3);
    EXPECT_FALSE(newestLinesShown(3, 3, lines));
}

TEST_F(MessageStore, NewestTooLongForMemoryIsReadBackWhole) {
    std::vector<std::string> huge;
    for (int n = 0; n < 6000; ++n) {
        huge.push_back(std::to_string(n) + std::string(60, 'y'));
    }
    keep({huge});
    EXPECT_EQ(linesOf(1), asRead(huge));
}

TEST_F(MessageStore, ForgettingRemovesItsFiles) {
    keep({{"a"}, {"b"}});
    linesOf(1);
    EXPECT_GT(countFiles(dir + "/tmp/*"), 0);
    forgetMessages();
    EXPECT_EQ(keptMessages(), 0);
    EXPECT_EQ(countFiles(dir + "/tmp/*"), 0);
}

}  // namespace
