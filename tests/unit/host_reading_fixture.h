// A scratch connection for the reading tests: a TMP directory of its own, a
// capture log written from the capture builders, and the screen output of
// a step collected.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/run_config.h"
#include "console/text_file.h"
#include "host/connection.h"
#include "platform/platform.h"
#include "tests/support/capture_fixtures.h"
#include "tests/support/scenario.h"

namespace reading_test {

struct ReadingRun : ::testing::Test {
    std::string dir;

    void SetUp() override {
        char pattern[] = "/tmp/qlm-reading-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::create_directory(dir + "/tmp");
        run = RunConfig{};
        run.tmpDirectory = dir + "/tmp/";
        run.captureLogPath = dir + "/TEST.LOG";
        run.idPrefix = "AB";
        run.pageLength = 0;
        run.outputEnabled = true;
    }

    void TearDown() override {
        closeFile(captureLog);
        std::filesystem::remove_all(dir);
    }

    void writeCapture(const capture::Capture& log) const { put("TEST.LOG", log.text()); }

    void put(const std::string& relative, const std::string& bytes) const {
        std::ofstream out(dir + "/" + relative, std::ios::binary);
        out << bytes;
    }

    std::string file(const std::string& relative) const {
        std::ifstream in(dir + "/" + relative, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    bool exists(const std::string& relative) const { return std::filesystem::exists(dir + "/" + relative); }

    // Runs the step and returns what it printed.
    static std::string screenOf(const std::function<void()>& step) {
        consoleFlush();
        ::testing::internal::CaptureStdout();
        step();
        consoleFlush();
        return ::testing::internal::GetCapturedStdout();
    }
};

// The lines as a file of CR LF lines holds them.
inline std::string fileOf(const std::vector<std::string>& lines) {
    return crlfLines(lines);
}

}  // namespace reading_test
