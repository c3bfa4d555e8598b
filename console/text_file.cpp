// Text files: buffered reads of CR LF (or LF) lines up to a 0x1A end mark,
// writes collected until the close, the input-file error and the reader of
// capture-log lines.
#include "console/text_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    file.bufferStart += static_cast<int64_t>(file.buffer.size());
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

// Two bytes the line scan also looks for when a caller asks, and whether
// the line just read holds either of them.
struct ByteWatch {
    char first = 0;
    char second = 0;
    bool held = false;
};

// Whether either watched byte stands in data[0, size).
bool holdsWatched(const char* data, size_t size, const ByteWatch& watch) {
    return std::memchr(data, watch.first, size) != nullptr ||
           std::memchr(data, watch.second, size) != nullptr;
}

// Position of the first CR, LF or 0x1A in data[start, end), or end;
// stopMark tells whether "0:" stands before it, the start of the stop mark
// "0:中止" that every page prompt of the host holds (a ':' alone is in many
// lines). With kWatch, watch.held tells the same of the two watched bytes,
// so a caller that tests every line for them needs no second pass over it.
// Every capture line passes through this scan, so where SSE2 is at hand it
// tests sixteen bytes at a time for all the bytes in one pass. Inlined by
// force, like the two readers below, since a call per line costs as much as
// the scan of a short line.
template <bool kWatch>
[[gnu::always_inline]] inline size_t findLineEnd(const char* data, size_t start, size_t end, bool& stopMark,
                                                 ByteWatch& watch) {
    size_t at = start;
    // Collected in locals, not through the references, so the loop carries
    // no store from one step to the next.
    bool markSeen = false;
    bool watchedSeen = false;
    char previous = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i endMark = _mm_set1_epi8('\x1a');
    const __m128i colonByte = _mm_set1_epi8(':');
    const __m128i zeroByte = _mm_set1_epi8('0');
    const __m128i firstByte = _mm_set1_epi8(watch.first);
    const __m128i secondByte = _mm_set1_epi8(watch.second);
    unsigned marks = 0;
    unsigned watched = 0;
    // Whether the last byte of the block before was a '0'.
    unsigned zeroBefore = 0;
    for (; at + sizeof(__m128i) <= end; at += sizeof(__m128i)) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                                    _mm_cmpeq_epi8(bytes, endMark));
        auto found = static_cast<unsigned>(_mm_movemask_epi8(ends));
        auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zeroByte)));
        // Each ':' with a '0' right before it, marked at the ':'.
        auto here = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, colonByte))) &
                    ((zeros << 1) | zeroBefore);
        unsigned watchedHere = 0;
        if constexpr (kWatch) {
            watchedHere = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, firstByte), _mm_cmpeq_epi8(bytes, secondByte))));
        }
        if (found != 0) {
            // Only the bytes before the line end count.
            int offset = std::countr_zero(found);
            const unsigned before = (1U << offset) - 1;
            stopMark = (marks | (here & before)) != 0;
            if constexpr (kWatch) {
                watch.held = (watched | (watchedHere & before)) != 0;
            }
            return at + static_cast<size_t>(offset);
        }
        marks |= here;
        watched |= watchedHere;
        zeroBefore = (zeros >> 15) & 1U;
    }
    markSeen = marks != 0;
    watchedSeen = watched != 0;
    previous = zeroBefore != 0 ? '0' : 0;
#endif
    for (; at < end && data[at] != '\r' && data[at] != '\n' && data[at] != '\x1a'; ++at) {
        markSeen = markSeen || (data[at] == ':' && previous == '0');
        previous = data[at];
        if constexpr (kWatch) {
            watchedSeen = watchedSeen || data[at] == watch.first || data[at] == watch.second;
        }
    }
    stopMark = markSeen;
    if constexpr (kWatch) {
        watch.held = watchedSeen;
    }
    return at;
}

// Takes the next line in one step when it lies whole in the buffer, its
// line end and the byte after it included, as most lines do; false leaves
// the file and the line as they were. stopMark tells whether the line holds
// "0:", and with kWatch watch.held whether the line as kept holds a watched
// byte.
template <bool kWatch>
[[gnu::always_inline]] inline bool takeWholeLine(TextFile& file, std::string& line, bool& stopMark,
                                                 ByteWatch& watch) {
    size_t start = file.position;
    if (start >= file.buffer.size()) {
        return false;
    }
    const char* data = file.buffer.data();
    size_t stop = findLineEnd<kWatch>(data, start, file.buffer.size(), stopMark, watch);
    if (stop + 1 >= file.buffer.size() || data[stop] == '\x1a') {
        return false;
    }
    // A clear and an append copy a short line faster than an assign; a
    // branch, not std::min, since with the length clamped the compiler
    // inlines the copy as a rep movs that is slow on short lines.
    line.clear();
    if (size_t length = stop - start; length <= kMaxLine) {
        line.append(data + start, length);
    } else {
        line.append(data + start, kMaxLine);
        if constexpr (kWatch) {
            // The bytes cut off do not count.
            watch.held = holdsWatched(line.data(), line.size(), watch);
        }
    }
    file.position = stop + (data[stop] == '\r' && data[stop + 1] == '\n' ? 2 : 1);
    return true;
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
    file.bufferStart = 0;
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
// Its stop mark "0:中止" is looked for at each ':' (few in a line), since a
// search on its first byte stops at every digit.
bool isPagePrompt(std::string_view line) {
    constexpr std::string_view kStop = "0:中止";
    bool stop = false;
    for (size_t colon = line.find(':', 1); colon != std::string_view::npos && !stop;
         colon = line.find(':', colon + 1)) {
        stop = line.substr(colon - 1).starts_with(kStop);
    }
    return stop && (line.find("---More---") != std::string_view::npos ||
                    line.find("--- More ---") != std::string_view::npos ||
                    line.find("--改行:[RET]--") != std::string_view::npos);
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

namespace {

// Opens the bound file for writing in the mode; a failure is a run-time error.
void openForWriting(TextFile& file, OpenMode mode, const std::source_location& where) {
    closeIfOpen(file, where);
    int handle = -1;
    IoResult result = openFileHandle(file.path, mode, handle);
    if (result != 0) {
        runTimeError(result, where);
    }
    startOpen(file, handle, false);
    file.sizeAtOpen = std::max<int64_t>(fileHandleSize(handle), 0);
}

}  // namespace

void openAppendOrCreate(TextFile& file, const std::string& path, std::source_location where) {
    reportInputError(assignFile(file, path));
    // One open that appends or creates: an existing file is never emptied,
    // even when another process made it a moment ago.
    openForWriting(file, OpenMode::appendOrCreate, where);
}

void createNewFile(TextFile& file, const std::string& path, std::source_location where) {
    reportInputError(assignFile(file, path));
    openForWriting(file, OpenMode::createNew, where);
}

void openBodyAppend(TextFile& file, const std::string& path, std::source_location where) {
    reportInputError(assignFile(file, path));
    const bool present = pathIsTaken(path);
    openForWriting(file, present ? OpenMode::appendNoFollow : OpenMode::createNew, where);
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

IoResult createNewFile(TextFile& file, std::source_location where) {
    closeIfOpen(file, where);
    int handle = -1;
    IoResult result = openFileHandle(file.path, OpenMode::createNew, handle);
    if (result == 0) {
        startOpen(file, handle, false);
    }
    return result;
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

IoResult seekRead(TextFile& file, int64_t offset) {
    if (!isOpen(file) || !file.reading) {
        return 104;
    }
    if (IoResult result = seekFileHandle(file.handle, offset); result != 0) {
        return result;
    }
    file.buffer.clear();
    file.position = 0;
    file.bufferStart = offset;
    file.atPhysicalEnd = false;
    file.sawEndMark = false;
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
    ByteWatch unwatched;
    if (bool stopMark = false; takeWholeLine<false>(file, line, stopMark, unwatched)) {
        return 0;
    }
    for (;;) {
        if (!fillBuffer(file, result)) {
            return result;
        }
        // Take the run of ordinary bytes at once.
        const char* data = file.buffer.data();
        size_t end = file.buffer.size();
        size_t start = file.position;
        bool stopMark = false;
        size_t stop = findLineEnd<false>(data, start, end, stopMark, unwatched);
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

bool endOfFileAfterBuffer(TextFile& file, std::source_location where) {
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

void reportInputError(IoResult result) {
    if (result == 0) {
        return;
    }
    printLine("");
    printLine("");
    printLine("  \x1b[31m\a入力ファイルエラー。［ " + run.captureLogPath + " ］" + "\x1b[m");
}

namespace {

// One line of the capture log; true when it holds "0:", without which it
// cannot be a page prompt (few lines do, so the full test is seldom run).
// With kWatch, watch.held tells whether the line holds a watched byte.
// Every line of the capture comes through here, so the usual case, a whole
// line in the buffer of the open log, is taken without the checks of
// readLine.
int64_t lastCaptureLineStart = 0;

template <bool kWatch>
[[gnu::always_inline]] inline bool readCaptureLogLine(TextFile& file, std::string& line, ByteWatch& watch) {
    if (bool stopMark = false;
        file.reading && !file.sawEndMark && takeWholeLine<kWatch>(file, line, stopMark, watch)) {
        return stopMark;
    }
    if (IoResult result = readLine(file, line); result != 0) {
        reportInputError(result);
    }
    if constexpr (kWatch) {
        watch.held = holdsWatched(line.data(), line.size(), watch);
    }
    return line.find("0:") != std::string::npos;
}

}  // namespace

// One read of the capture reader: the next line, or, after a page prompt,
// the line after the one that follows it; start is where the line given
// begins in the file. With kWatch, the result tells whether that line holds
// a watched byte.
template <bool kWatch>
[[gnu::always_inline]] inline bool readCaptureLineOf(TextFile& file, std::string& line, ByteWatch& watch,
                                                     int64_t& start) {
    start = readOffset(file);
    if (readCaptureLogLine<kWatch>(file, line, watch) && isPagePrompt(line)) {
        readCaptureLogLine<false>(file, line, watch);
        start = readOffset(file);
        readCaptureLogLine<kWatch>(file, line, watch);
    }
    return watch.held;
}

void readCaptureLineFrom(TextFile& file, std::string& line) {
    ByteWatch unwatched;
    int64_t start = 0;
    readCaptureLineOf<false>(file, line, unwatched, start);
}

void readCaptureLine(std::string& line) {
    ByteWatch unwatched;
    readCaptureLineOf<false>(captureLog, line, unwatched, lastCaptureLineStart);
}

bool readCaptureLineHolding(std::string& line, char first, char second) {
    ByteWatch watch{first, second};
    return readCaptureLineOf<true>(captureLog, line, watch, lastCaptureLineStart);
}

int64_t captureLineStart() {
    return lastCaptureLineStart;
}

namespace {

// Whether the capture line from at on can be taken where it stands in the
// read buffer, as readCaptureLine would give it: whole there with the byte
// after it, which is not the end mark (so it is never the last line and the
// end is seen as before), beginning with no text marked in keptStarts,
// holding no watched byte (with kWatch) and no page prompt. next is where
// the line after it begins.
template <bool kWatch>
[[gnu::always_inline]] inline bool plainLineAt(const LineStarts& keptStarts, ByteWatch& watch, size_t at,
                                               std::string_view& line, size_t& next) {
    const char* data = captureLog.buffer.data();
    const size_t size = captureLog.buffer.size();
    // The line's second byte, or its line end, is at hand whenever the line
    // can be taken; one at the buffer's end stops in any case.
    if (at + 1 >= size || keptStarts.begins(data + at)) {
        return false;
    }
    bool stopMark = false;
    const size_t stop = findLineEnd<kWatch>(data, at, size, stopMark, watch);
    if (stop + 1 >= size || data[stop] == '\x1a' || watch.held) {
        return false;
    }
    next = stop + (data[stop] == '\r' && data[stop + 1] == '\n' ? 2 : 1);
    line = std::string_view(data + at, std::min(stop - at, kMaxLine));
    return next < size && data[next] != '\x1a' && !(stopMark && isPagePrompt(line));
}

}  // namespace

size_t passCaptureLines(const LineStarts& keptStarts, char first, char second) {
    if (!captureLog.reading || captureLog.sawEndMark) {
        return 0;
    }
    ByteWatch watch{first, second};
    size_t passed = 0;
    std::string_view line;
    for (size_t next = 0; plainLineAt<true>(keptStarts, watch, captureLog.position, line, next); ++passed) {
        captureLog.position = next;
    }
    return passed;
}

bool takePlainCaptureLine(const LineStarts& keptStarts, std::string_view& line) {
    if (!captureLog.reading || captureLog.sawEndMark) {
        return false;
    }
    ByteWatch unwatched;
    size_t next = 0;
    std::string_view taken;
    if (!plainLineAt<false>(keptStarts, unwatched, captureLog.position, taken, next)) {
        return false;
    }
    lastCaptureLineStart = readOffset(captureLog);
    captureLog.position = next;
    line = taken;
    return true;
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
