// A scratch run for the file board commands: a capture log of the test's
// own opened as the connection's capture, keys through the shared pipe and
// the screen output captured.
#pragma once

#include <string>
#include <vector>

#include "console/text_file.h"
#include "host/connection.h"
#include "host/reader.h"
#include "tests/unit/host_writing_fixture.h"

namespace files_test {

struct FilesRun : writing_test::WritingRun {
    void SetUp() override {
        WritingRun::SetUp();
        scan = ScanState{};
        connection = ConnectionState{};
    }

    void TearDown() override {
        if (isOpen(captureLog)) {
            closeFile(captureLog);
        }
        WritingRun::TearDown();
    }

    // Lays out the capture and opens it; the start position is after the
    // first startLines lines.
    void capture(const std::vector<std::string>& lines, int startLines = 0) {
        if (isOpen(captureLog)) {
            closeFile(captureLog);
        }
        put("capture.log", crlfLines(lines));
        run.captureLogPath = dir + "/capture.log";
        assignFile(captureLog, run.captureLogPath);
        openRead(captureLog);
        connection = ConnectionState{};
        connection.lineCounter = startLines;
        for (int n = 0; n < startLines; ++n) {
            readCaptureLine(connection.currentLine);
        }
    }

    // The next line of the capture after the current one.
    static std::string nextCaptureLine() {
        std::string line;
        readCaptureLine(line);
        return line;
    }
};

// A file entry in the narrow layout: "A" in the sixth byte, the name at 8,
// the block count at 21 and the comment at 32.
inline std::string narrowEntry(const std::string& name12, const std::string& blocks6,
                               const std::string& comment) {
    return "  1  A " + name12 + " " + blocks6 + "     " + comment;
}

// A file entry in the wide layout: the name at 21, the block count at 39 and
// the comment at 58.
inline std::string wideEntry(const std::string& name12, const std::string& blocks6,
                             const std::string& comment) {
    return "   1 2026/12/20     " + name12 + "      " + blocks6 + "             " + comment;
}

}  // namespace files_test
