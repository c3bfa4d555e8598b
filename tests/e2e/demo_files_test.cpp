// The Shift-JIS files of the demo net (capture logs, QLM.DEF, capability
// file) are what the readable UTF-8 sources in demo/src/ convert to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/demo_fixture.h"

namespace {

// Source text with every LF turned into CR LF.
std::string crlf(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

TEST(DemoFiles, ShiftJisFilesMatchTheirUtf8Sources) {
    const std::filesystem::path demoDir = demo::sourceDirectory() / "demo";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(demoDir / "src")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".sh")
            continue;
        const std::filesystem::path target =
            entry.path().extension() == ".LOG" ? demoDir / "logs" / name : demoDir / name;
        SCOPED_TRACE(target.string());
        ASSERT_TRUE(std::filesystem::exists(target));
        EXPECT_TRUE(sameBytes(demo::readFile(target), crlf(toSjis(demo::readFile(entry.path())))));
        ++compared;
    }
    EXPECT_EQ(compared, 4);  // two capture logs, QLM.DEF, democnv.DAT
}

}  // namespace
