// Text files: buffered reads of CR LF (or LF) lines up to a 0x1A end mark,
// writes collected until the close, the input-file error and the reader of
// capture-log lines.
#include "console/text_file.h"

#include <algorithm>
#include <cstring>

#include "console/pager.h"
#include "console/run_config.h"
#include "platform/platform.h"

TextFile captureLog;

namespace {

constexpr size_t kReadBlock = 65536;
constexpr size_t kWriteLimit = 65536;

// Refills the read buffer when it is used up; false at the physical end.
// A read error is returned in result.
bool fillBuffer(TextFile& file, IoResult& result) {
    result = 0;
    if (file.position < file.buffer.size()) {
        return true;
    }
    file.buffer.resize(kReadBlock);
    file.position = 0;
    size_t count = 0;
    result = file.atPhysicalEnd ? 0 : readFileHandle(file.handle, file.buffer.data(), kReadBlock, count);
    file.buffer.resize(count);
    if (count == 0) {
        file.atPhysicalEnd = true;
    }
    return count > 0;
}

// Position of the first CR, LF or 0x1A in data[start, end), or end. The
// capture is read line by line and this scan is most of the time a pre-scan
// of a large capture takes, so it uses the library's vectorised memchr, each
// search bounded by the one before it; a window of 1024 bytes keeps a file
// without one of the bytes from being searched to its end on every line.
size_t findLineEnd(const char* data, size_t start, size_t end) {
    while (start < end) {
        size_t limit = std::min(end, start + 1024);
        const char* from = data + start;
        size_t length = limit - start;
        for (char mark : {'\r', '\n', '\x1a'}) {
            if (const void* found = std::memchr(from, mark, length)) {
                length = static_cast<size_t>(static_cast<const char*>(found) - from);
            }
        }
        if (start + length < limit || limit == end) {
            return start + length;
        }
        start = limit;
    }
    return end;
}

// Writes the collected output; on failure the file is cut back to its size
// at open, so no part of the records since then is left.
void flushOutput(TextFile& file, const std::source_location& where) {
    if (file.buffer.empty()) {
        return;
    }
    IoResult result = writeFileHandle(file.handle, file.buffer.data(), file.buffer.size());
    file.buffer.clear();
    if (result != 0) {
        truncateFileHandle(file.handle, file.sizeAtOpen);
        closeFileHandle(file.handle);
        file.handle = -1;
        file.writing = false;
        runTimeError(result, where);
    }
}

// Resets the handle's state for a freshly opened file.
void startOpen(TextFile& file, int handle, bool reading) {
    file.handle = handle;
    file.reading = reading;
    file.writing = !reading;
    file.buffer.clear();
    file.position = 0;
    file.atPhysicalEnd = false;
    file.sawEndMark = false;
    file.sizeAtOpen = 0;
}

// Closes a file that is still open before it is opened again.
void closeIfOpen(TextFile& file, const std::source_location& where) {
    if (isOpen(file)) {
        closeFile(file, where);
    }
}

// True when the line is a page prompt the host printed during the visit.
bool isPagePrompt(const std::string& line) {
    bool stop = line.find("0:中止") != std::string::npos;
    return stop &&
           (line.find("---More---") != std::string::npos || line.find("--- More ---") != std::string::npos ||
            line.find("--改行:[RET]--") != std::string::npos);
}

}  // namespace

IoResult assignFile(TextFile& file, const std::string& path) {
    closeIfOpen(file, std::source_location::current());
    file.path = path;
    return 0;
}

IoResult openRead(TextFile& file) {
    closeIfOpen(file, std::source_location::current());
    int handle = -1;
    IoResult result = openFileHandle(file.path, OpenMode::read, handle);
    if (result == 0) {
        startOpen(file, handle, true);
    }
    return result;
}

IoResult openAppend(TextFile& file) {
    closeIfOpen(file, std::source_location::current());
    int handle = -1;
    IoResult result = openFileHandle(file.path, OpenMode::append, handle);
    if (result == 0) {
        startOpen(file, handle, false);
        file.sizeAtOpen = fileHandleSize(handle);
        if (file.sizeAtOpen < 0) {
            file.sizeAtOpen = 0;
        }
    }
    return result;
}

IoResult createFile(TextFile& file, std::source_location where) {
    closeIfOpen(file, where);
    int handle = -1;
    IoResult result = openFileHandle(file.path, OpenMode::create, handle);
    if (result != 0) {
        runTimeError(result, where);
    }
    startOpen(file, handle, false);
    return 0;
}

IoResult closeFile(TextFile& file, std::source_location where) {
    if (!isOpen(file)) {
        return 0;
    }
    if (file.writing) {
        flushOutput(file, where);
    }
    IoResult result = closeFileHandle(file.handle);
    file.handle = -1;
    file.reading = false;
    file.writing = false;
    file.buffer.clear();
    file.position = 0;
    if (result != 0) {
        runTimeError(result, where);
    }
    return 0;
}

IoResult readLine(TextFile& file, std::string& line) {
    line.clear();
    if (!isOpen(file) || !file.reading) {
        return 104;
    }
    IoResult result = 0;
    if (file.sawEndMark) {
        return 0;
    }
    // Most lines lie whole in the buffer, their line end and the byte after
    // it included: take them in one step. The loop below handles the rest.
    if (size_t start = file.position; start < file.buffer.size()) {
        const char* data = file.buffer.data();
        size_t stop = findLineEnd(data, start, file.buffer.size());
        if (stop + 1 < file.buffer.size() && data[stop] != '\x1a') {
            line.assign(data + start, std::min(stop - start, kMaxLine));
            file.position = stop + (data[stop] == '\r' && data[stop + 1] == '\n' ? 2 : 1);
            return 0;
        }
    }
    for (;;) {
        if (!fillBuffer(file, result)) {
            return result;
        }
        // Take the run of ordinary bytes at once.
        const char* data = file.buffer.data();
        size_t end = file.buffer.size();
        size_t start = file.position;
        size_t stop = findLineEnd(data, start, end);
        if (line.size() < kMaxLine) {
            line.append(data + start, std::min(stop - start, kMaxLine - line.size()));
        }
        file.position = stop;
        if (stop == end) {
            continue;
        }
        char mark = data[stop];
        if (mark == '\x1a') {
            file.sawEndMark = true;
            return 0;
        }
        ++file.position;
        if (mark == '\r') {
            // An LF right after the CR belongs to the line end.
            if (!fillBuffer(file, result)) {
                return result;
            }
            if (file.buffer[file.position] == '\n') {
                ++file.position;
            }
        }
        return 0;
    }
}

void writeLine(TextFile& file, const std::string& text, std::source_location where) {
    if (!isOpen(file) || !file.writing) {
        runTimeError(isOpen(file) ? 105 : 103, where);
    }
    file.buffer += text;
    file.buffer += "\r\n";
    if (file.buffer.size() >= kWriteLimit) {
        flushOutput(file, where);
    }
}

bool endOfFile(TextFile& file, std::source_location where) {
    if (!isOpen(file) || !file.reading) {
        runTimeError(104, where);
    }
    if (file.sawEndMark) {
        return true;
    }
    IoResult result = 0;
    if (!fillBuffer(file, result)) {
        return true;
    }
    return file.buffer[file.position] == '\x1a';
}

bool isOpen(const TextFile& file) {
    return file.handle >= 0;
}

void reportInputError(IoResult result) {
    if (result == 0) {
        return;
    }
    printLine("");
    printLine("");
    printLine("  \x1b[31m\a入力ファイルエラー。［ " + run.captureLogPath + " ］" + "\x1b[m");
}

void readCaptureLine(std::string& line) {
    reportInputError(readLine(captureLog, line));
    if (isPagePrompt(line)) {
        reportInputError(readLine(captureLog, line));
        reportInputError(readLine(captureLog, line));
    }
}

bool readAllLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    TextFile file;
    assignFile(file, path);
    if (openRead(file) != 0) {
        return false;
    }
    std::string line;
    while (!endOfFile(file)) {
        if (readLine(file, line) != 0) {
            break;
        }
        lines.push_back(line);
    }
    closeFile(file);
    return true;
}

void eraseIfExists(const std::string& path) {
    if (fileSize(path) >= 0) {
        deleteFile(path);
    }
}
