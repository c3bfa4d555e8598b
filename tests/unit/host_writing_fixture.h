// A scratch run for the writing commands: directories of their own, an
// editor script, keys typed through a pipe on standard input, and the
// screen output captured.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "console/run_config.h"
#include "platform/platform.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/system.h"

namespace writing_test {

// Editor scripts: the body file path is the last argument.
inline constexpr const char* kEditorWrites = "printf 'Hello\\r\\nWorld\\r\\n' > \"$1\"\n";
inline constexpr const char* kEditorAppends = "printf 'my answer\\r\\n' >> \"$1\"\n";
inline constexpr const char* kEditorLeaves = "exit 0\n";

// Standard input is replaced once by a pipe whose writing end stays open,
// so the keys of every test reach the program and the input never ends.
inline int keyPipe() {
    static int writer = [] {
        int ends[2];
        if (!makeTestPipe(ends)) {
            std::abort();
        }
        dup2(ends[0], STDIN_FILENO);
        followStandardDescriptors();
        close(ends[0]);
        return ends[1];
    }();
    return writer;
}

// Types the keys (LF is the Return key).
inline void typeKeys(const std::string& keys) {
    size_t done = 0;
    while (done < keys.size()) {
        ssize_t put = write(keyPipe(), keys.data() + done, keys.size() - done);
        if (put <= 0) {
            std::abort();
        }
        done += static_cast<size_t>(put);
    }
}

struct WritingRun : ::testing::Test {
    ScratchDirectory scratch{"writing"};
    std::string dir = scratch.path;

    void SetUp() override {
        for (const char* sub : {"txt", "tmp", "up"}) {
            std::filesystem::create_directory(dir + "/" + sub);
        }
        run = RunConfig{};
        run.textDirectory = dir + "/txt/";
        run.tmpDirectory = dir + "/tmp/";
        run.uploadDirectory = dir + "/up/";
        run.idPrefix = "AB";
        run.pageLength = 0;
        run.outputEnabled = true;
        run.editorName = "sh " + dir + "/editor.sh";
        editor(kEditorWrites);
    }

    void editor(const std::string& script) const { put("editor.sh", script); }

    void put(const std::string& relative, const std::string& bytes) const { scratch.write(relative, bytes); }
    std::string file(const std::string& relative) const { return scratch.read(relative); }
    bool exists(const std::string& relative) const { return scratch.exists(relative); }

    // Runs the step with the keys typed and returns what it printed.
    static std::string screenOf(const std::string& keys, const std::function<void()>& step) {
        typeKeys(keys);
        ::testing::internal::CaptureStdout();
        step();
        consoleFlush();
        return ::testing::internal::GetCapturedStdout();
    }
};

// One request record as the request file holds it.
inline std::string record(const std::string& title, const std::string& board, const std::string& res,
                          const std::string& kind, const std::string& file) {
    return crlfLines(
        {"TITLE:" + title, "BOARD:" + board, "RES  :" + res, "TYPE :" + kind, "FILE :" + file, ""});
}

}  // namespace writing_test
