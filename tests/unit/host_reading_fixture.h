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
#include "tests/support/scratch_directory.h"

namespace reading_test {

struct ReadingRun : ::testing::Test {
    ScratchDirectory scratch{"reading"};
    std::string dir = scratch.path;

    void SetUp() override {
        std::filesystem::create_directory(dir + "/tmp");
        run = RunConfig{};
        run.tmpDirectory = dir + "/tmp/";
        run.captureLogPath = dir + "/TEST.LOG";
        run.idPrefix = "AB";
        run.pageLength = 0;
        run.outputEnabled = true;
    }

    void TearDown() override { closeFile(captureLog); }

    void writeCapture(const capture::Capture& log) const { put("TEST.LOG", log.text()); }

    void put(const std::string& relative, const std::string& bytes) const { scratch.write(relative, bytes); }
    std::string file(const std::string& relative) const { return scratch.read(relative); }
    bool exists(const std::string& relative) const { return scratch.exists(relative); }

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
