// The text-file layer: file operations with I/O results, CR LF lines, the
// input-file error and the capture-log line reader.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_mark_types.h"

using IoResult = uint16_t;

struct CaptureReading;

// One text file and the path bound to it. Reads are buffered; writes are
// collected and reach the disk at closeFile (or when the buffer is full), so
// a record written between an open and a close lands whole or not at all.
struct TextFile {
    std::string path;
    int handle = -1;
    bool reading = false;
    bool writing = false;
    std::string buffer;  // pending output
    // The block read, made once at the read block's size and never filled
    // beforehand: a small file's read touches a page of it, not all.
    std::unique_ptr<char[]> block;
    size_t blockSize = 0;     // bytes read into the block
    size_t position = 0;      // read position in the block
    int64_t bufferStart = 0;  // offset in the file of the block's first byte
    bool atPhysicalEnd = false;
    bool sawEndMark = false;    // 0x1A met
    int64_t sizeAtOpen = 0;     // for cutting back a failed write
    size_t writeLimit = 65536;  // pending output written once it holds this much
    // Marks of the read buffer (console/line_marks.h): its line ends, the
    // LFs of its CR LF pairs, the places that may begin a page prompt's stop
    // mark and the bytes a scan watches for, the pair it named last; and
    // whether it holds an end mark 0x1A.
    std::vector<uint64_t> endMarks;
    std::vector<uint64_t> pairMarks;
    std::vector<uint64_t> stopMarks;
    std::vector<uint64_t> watchMarks;
    BytePair watchedFirst{};
    BytePair watchedSecond{};
    bool holdsEndMark = false;
    // A capture log read in another set than Shift-JIS (or with CR CR LF
    // line ends) is converted a block at a time as it is read; the offsets
    // above are then those of the converted text. raw holds the bytes read,
    // carried of them the start of a character the next read completes.
    // A UTF-8 capture read where it stands (CaptureReading::inPlace) is
    // read as a plain file instead, each line converted as it is taken:
    // lineText holds the line a scan looks at where it stands, converted
    // from the line at offset lineTextAt (lineTextSize bytes, in room made
    // at first use), lineBytes the bytes of a line read across blocks, and
    // watchesEveryLine tells that no pair in UTF-8 stands for a watched one.
    CaptureReading* conversion = nullptr;
    std::unique_ptr<char[]> lineText;
    size_t lineTextSize = 0;
    int64_t lineTextAt = -1;
    std::string lineBytes;
    bool watchesEveryLine = false;
    std::unique_ptr<char[]> raw;
    size_t carried = 0;
    int64_t rawOffset = 0;  // offset in the file of the next byte read
    size_t blockRoom = 0;   // bytes the block was made for
};

IoResult assignFile(TextFile& file, const std::string& path);
IoResult openRead(TextFile& file);
// Fails when the file does not exist.
IoResult openAppend(TextFile& file);
// Binds the path and opens the file for appending, creating it when it
// cannot be appended to (as a rule: it does not exist yet).
void openAppendOrCreate(TextFile& file, const std::string& path,
                        std::source_location where = std::source_location::current());
// Binds the path and creates the file, which must not exist yet, never
// through a symbolic link (body files); a failure is a run-time error.
void createNewFile(TextFile& file, const std::string& path,
                   std::source_location where = std::source_location::current());
// Binds the path and appends to the file, never through a symbolic link;
// a missing file is created as by createNewFile (body files).
void openBodyAppend(TextFile& file, const std::string& path,
                    std::source_location where = std::source_location::current());
// Creates or empties the file; a failure is a run-time error.
IoResult createFile(TextFile& file, std::source_location where = std::source_location::current());
// Creates the file only when nothing of that name exists (80 when it
// does); other failures are returned too, for the caller to report.
IoResult createNewFile(TextFile& file, std::source_location where = std::source_location::current());
// A failure is a run-time error.
IoResult closeFile(TextFile& file, std::source_location where = std::source_location::current());
// Writes the pending output of a file open for writing.
void flushWrites(TextFile& file, std::source_location where = std::source_location::current());
// Reads on from the offset (from the file's start); 104 when not open for
// reading.
IoResult seekRead(TextFile& file, int64_t offset);
// The offset in the file of the next byte to read.
inline int64_t readOffset(const TextFile& file) {
    return file.bufferStart + static_cast<int64_t>(file.position);
}
// Reads the next line (at most 255 bytes, the rest skipped); at the end the
// empty line and result 0.
IoResult readLine(TextFile& file, std::string& line);
// Writes the text and CR LF; a failure is a run-time error.
void writeLine(TextFile& file, std::string_view text,
               std::source_location where = std::source_location::current());
// endOfFile where the next byte is not in the buffer: reads the next block.
bool endOfFileAfterBuffer(TextFile& file, std::source_location where);
// True at the physical end and at a 0x1A byte; 104 when not open for reading.
// A scan asks this before every line, so the usual answer, from the byte
// waiting in the buffer, is given without a call.
inline bool endOfFile(TextFile& file, std::source_location where = std::source_location::current()) {
    if (file.reading && !file.sawEndMark && file.position < file.blockSize) {
        return file.block[file.position] == '\x1a';
    }
    return endOfFileAfterBuffer(file, where);
}
inline bool isOpen(const TextFile& file) {
    return file.handle >= 0;
}

// Shows the input-file error naming the capture log when result is not 0.
void reportInputError(IoResult result);

// Appends count bytes. The count's bound is hidden from the compiler, which
// would inline the copy of a count known to be short as a rep movs, slow on
// the short lines of a capture; memcpy copies them faster.
inline void appendBytes(std::string& to, const char* from, size_t count) {
    asm("" : "+r"(count));
    to.append(from, count);
}

// The capture log being replayed.
extern TextFile captureLog;
// The first two bytes of the texts a scan tests line starts against, as
// marks of all 65536 pairs: a line whose first two bytes (or its first and
// its line end) begin none of them can start with none, and a scan passes
// it by. Most lines of Japanese text share their first byte with some text.
// Coloured lines all begin with ESC '[': for a text that does, its third
// and fourth bytes are marked too, and a line that begins so is told by its
// first four.
class LineStarts {
  public:
    constexpr void mark(std::string_view text) {
        if (text.empty()) {
            return;
        }
        const auto first = static_cast<uint8_t>(text[0]);
        if (text.size() == 1) {
            for (unsigned second = 0; second < 256; ++second) {
                set(marks_, first, static_cast<uint8_t>(second));
            }
            return;
        }
        set(marks_, first, static_cast<uint8_t>(text[1]));
        if (pairOf(text[0], text[1]) == kColourPair) {
            if (text.size() < 4) {
                anyColoured_ = true;
            } else {
                set(colouredMarks_, static_cast<uint8_t>(text[2]), static_cast<uint8_t>(text[3]));
            }
        }
    }
    // Whether any text is marked.
    [[nodiscard]] constexpr bool marksAny() const { return marksAny_; }
    // Whether the bytes from data[0] on begin a marked text; data[0] to
    // data[3] are read.
    [[nodiscard]] bool begins(const char* data) const {
        // A scan that keeps no start is spared the look into the marks.
        if (!marksAny_) {
            return false;
        }
        const size_t pair = pairOf(data[0], data[1]);
        if (!isSet(marks_, pair)) {
            return false;
        }
        if (shiftJisForm_ != nullptr) {
            // Most lines of Japanese text in UTF-8 begin with a character of
            // three bytes, told by its code point.
            const auto lead = static_cast<uint8_t>(data[0]);
            const auto second = static_cast<uint8_t>(data[1]);
            const auto third = static_cast<uint8_t>(data[2]);
            if ((lead & 0xF0U) == 0xE0 && (second & 0xC0U) == 0x80 && (third & 0xC0U) == 0x80) {
                return isSet(firstCodes_, (lead & 0x0FU) << 12 | (second & 0x3FU) << 6 | (third & 0x3FU));
            }
            return beginsInUtf8(data);
        }
        return pair != kColourPair || anyColoured_ || isSet(colouredMarks_, pairOf(data[2], data[3]));
    }
    // The same for a whole line, however short.
    [[nodiscard]] bool beginsLine(const std::string& line) const {
        if (line.size() >= 4) {
            return begins(line.data());
        }
        // The string's closing NUL stands for the second byte of a line of
        // one; a coloured text of four bytes or more is longer than the line.
        if (line.empty()) {
            return false;
        }
        const size_t pair = pairOf(line[0], line[1]);
        return isSet(marks_, pair) && (pair != kColourPair || anyColoured_);
    }

  private:
    friend LineStarts utf8FormOfStarts(const LineStarts& starts);
    using Marks = std::array<uint64_t, 1024>;
    // begins past a marked pair for the UTF-8 form of shiftJisForm_ where
    // the line begins with no character of three bytes: the one after a
    // byte of ASCII told by the Shift-JIS it converts to.
    [[nodiscard]] bool beginsInUtf8(const char* data) const;
    static constexpr size_t pairOf(char first, char second) {
        return static_cast<size_t>(static_cast<uint8_t>(first)) << 8 | static_cast<uint8_t>(second);
    }
    static constexpr size_t kColourPair = size_t{0x1B} << 8 | '[';
    static constexpr bool isSet(const Marks& marks, size_t pair) {
        return ((marks[pair / 64] >> (pair % 64)) & 1U) != 0;
    }
    constexpr void set(Marks& marks, uint8_t first, uint8_t second) {
        const size_t pair = pairOf(static_cast<char>(first), static_cast<char>(second));
        marks[pair / 64] |= uint64_t{1} << (pair % 64);
        marksAny_ = true;
    }
    // The flags first, in the cache line every test reads.
    bool anyColoured_ = false;
    bool marksAny_ = false;
    Marks marks_{};
    Marks colouredMarks_{};
    // The starts this is the UTF-8 form of (console/utf8_line_forms.h), and
    // the marks of the code points of three UTF-8 bytes that may begin a
    // line whose Shift-JIS begins a marked text.
    const LineStarts* shiftJisForm_ = nullptr;
    Marks firstCodes_{};
};

// Starts that mark no text, for a scan that keeps no line for its start.
inline constexpr LineStarts kNoLineStarts{};

// True when the line is a page prompt the host printed during the visit,
// which the capture reader passes over with the line after it.
bool isPagePrompt(std::string_view line);
// Next capture line, passing over the host's own page prompts.
void readCaptureLine(std::string& line);
// The same from another reading of a capture log.
void readCaptureLineFrom(TextFile& file, std::string& line);
// The offset in the capture log where the line read last by readCaptureLine
// or takePlainCaptureLine begins.
int64_t captureLineStart();
// Forgets the capture log as if it had never been bound, and where its last
// line began; the handle is left to closeEveryFileHandle (for a process that
// runs many connections).
void forgetCaptureLog();
// The same, telling whether the line holds the pair of bytes first or
// second: the test rides on the marks of the line ends, so a caller that
// looks at every line for two rare pairs pays no second pass.
bool readCaptureLineHolding(std::string& line, BytePair first, BytePair second);

// Passes over the capture lines a scan has no use for, each as one read of
// readCaptureLine would take it, without copying them: those that stand
// whole in the read buffer, begin with no text marked in keptStarts, hold
// neither pair first nor second and are no page prompt. It stops before the
// first other line and before the last line of the buffer; returns the
// number of lines passed. Every set of starts given to the scans is a
// constant of the program: a capture in UTF-8 keeps their UTF-8 forms by
// their addresses.
size_t passCaptureLines(const LineStarts& keptStarts, BytePair first, BytePair second);
// The next capture line as readCaptureLine would give it, seen where it
// stands in the read buffer, when it is whole there, is not the buffer's
// last line, begins with no text marked in keptStarts and is no page prompt;
// false, with nothing read, otherwise. The view lasts until the next read.
bool takePlainCaptureLine(const LineStarts& keptStarts, std::string_view& line);
// Takes every line that follows as takePlainCaptureLine would, one after
// the other, and appends each to into (unless null), cut to limit bytes and
// ended by "\n"; returns the number of lines taken. One call for the run of
// a message's body lines.
size_t takePlainCaptureLines(const LineStarts& keptStarts, std::string* into, size_t limit);
// The same, handing each line to take, which tells whether to go on: the
// line it refuses is taken all the same, and is the last. One call for the
// run of a scan's lines that are only looked at; take reads no capture.
size_t takePlainCaptureLines(const LineStarts& keptStarts, const std::function<bool(std::string_view)>& take);
// Reads all lines of a file (for small files); false when it cannot be opened.
bool readAllLines(const std::string& path, std::vector<std::string>& lines);
// Deletes the file when it exists (a failed delete is a run-time error).
void eraseIfExists(const std::string& path);
