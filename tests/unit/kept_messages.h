// Messages kept in the scan's store as a scan keeps them: their lines
// written as a capture log, each message started where its first line
// begins, every line read by the capture reader.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_file.h"
#include "host/message_store.h"

inline void keepMessages(const std::string& capturePath,
                         const std::vector<std::vector<std::string>>& messages, std::string_view quote) {
    {
        std::ofstream log(capturePath, std::ios::binary | std::ios::trunc);
        for (const auto& lines : messages) {
            for (const std::string& line : lines) {
                log << line << "\r\n";
            }
        }
    }
    assignFile(captureLog, capturePath);
    openRead(captureLog);
    std::string line;
    for (const auto& lines : messages) {
        for (size_t n = 0; n < lines.size(); ++n) {
            readCaptureLine(line);
            if (n == 0) {
                startMessage(captureLineStart());
            }
            addMessageLine(quote, line);
        }
    }
}
