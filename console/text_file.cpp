// Text files: buffered reads of CR LF (or LF) lines up to a 0x1A end mark,
// writes collected until the close, the input-file error and the reader of
// capture-log lines.
#include "console/text_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "console/capture_encoding.h"
#include "console/line_marks.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/utf8_line_forms.h"
#include "console/wide_scans.h"
#include "platform/platform.h"

TextFile captureLog;

// A copy of a function for processors that count bits in one instruction,
// where the loader can choose the copy at start.
#if defined(QLM_HAS_TARGET_CLONES)
#define QLM_POPCOUNT_CLONES [[gnu::target_clones("popcnt", "default")]]
#else
#define QLM_POPCOUNT_CLONES
#endif

namespace {

constexpr size_t kReadBlock = 65536;
constexpr std::string_view kStandIn = "〓";

// Whether the file is a UTF-8 capture read where it stands, each line
// converted as it is taken.
bool convertsLines(const TextFile& file) {
    return file.conversion != nullptr && file.conversion->inPlace;
}

// Whether the file is a capture converted a block at a time.
bool convertsBlocks(const TextFile& file) {
    return file.conversion != nullptr && !file.conversion->inPlace;
}

// The starts a scan of the file tests its line starts against.
const LineStarts& startsIn(const TextFile& file, const LineStarts& starts) {
    return convertsLines(file) ? utf8StartsOf(starts) : starts;
}

// UTF-8 bytes of a line beyond these convert to more than kMaxLine bytes
// (three bytes give one at least), which a line read is cut to.
constexpr size_t kLineBytesMost = 4 * kMaxLine;

// Bytes a converted line is written in: twice the UTF-8 bytes converted.
constexpr size_t kConvertedLineRoom = 2 * kLineBytesMost;

// The UTF-8 line data[0, size) as the Shift-JIS line read, into the file's
// room for it, where nothing need be cleared first: a scan looks at it
// there, uncopied.
std::string_view convertLine(TextFile& file, const char* data, size_t size) {
    if (file.lineText == nullptr) {
        file.lineText = std::make_unique_for_overwrite<char[]>(kConvertedLineRoom);
    }
    size = std::min(size, kLineBytesMost);
    size_t taken = 0;
    bool refused = false;
    const size_t count = convertToShiftJis(TextEncoding::utf8, std::string_view(data, size), true, kStandIn,
                                           file.lineText.get(), taken, refused);
    file.lineTextSize = std::min(count, kMaxLine);
    return {file.lineText.get(), file.lineTextSize};
}

// Marks the read buffer; the blocks are marked for the pairs watched last,
// in a capture read where it stands for their UTF-8 forms. The marks grow
// to the largest block read, which for most files is their only one.
void markBuffer(TextFile& file) {
    for (std::vector<uint64_t>* marks :
         {&file.endMarks, &file.pairMarks, &file.stopMarks, &file.watchMarks}) {
        marks->resize(std::max(marks->size(), markWords(file.blockSize) + 1));
    }
    const LineMarks marks{file.endMarks.data(), file.pairMarks.data(), file.stopMarks.data(),
                          file.watchMarks.data()};
    if (!convertsLines(file)) {
        file.holdsEndMark =
            markLineEnds(file.block.get(), file.blockSize, file.watchedFirst, file.watchedSecond, marks);
        return;
    }
    const Utf8Pair first = utf8PairOf(file.watchedFirst);
    const Utf8Pair second = utf8PairOf(file.watchedSecond);
    file.watchesEveryLine = first.everyLine || second.everyLine;
    file.holdsEndMark = markLineEnds(file.block.get(), file.blockSize, first.pair, second.pair, marks,
                                     file.conversion->stopLead);
}

// A converted block holds at most two bytes for every byte read ("〓" for
// a broken one) and for the few carried from the block before (the start
// of a character and the CRs that wait for an LF).
constexpr size_t kCarriedMost = 8;
constexpr size_t kConvertedBlock = 2 * (kReadBlock + kCarriedMost);

// A run of CRs before an LF is one line end: the block's text with each such
// run cut to one CR; returns its new size.
size_t joinReturns(char* text, size_t size) {
    size_t kept = 0;
    for (size_t at = 0; at < size;) {
        if (text[at] != '\r') {
            text[kept++] = text[at++];
            continue;
        }
        size_t end = at;
        while (end < size && text[end] == '\r') {
            ++end;
        }
        if (end < size && text[end] == '\n') {
            at = end - 1;
        }
        while (at < end) {
            text[kept++] = text[at++];
        }
    }
    return kept;
}

// Whether the table holds the kana by the rule that orders them in both
// sets: the ideographic space, comma and full stop U+3000 to U+3002 from
// 0x8140 on, hiragana U+3041 to U+3093 from 0x829F on, katakana U+30A1 to
// U+30F6 from 0x8340 on past 0x837F, half-width U+FF61 to U+FF9F as 0xA1 to
// 0xDF.
bool kanaByRule(const uint16_t* table) {
    bool held = true;
    for (unsigned code = 0x3000; code <= 0x3002; ++code) {
        held = held && table[code] == 0x8140 + (code - 0x3000);
    }
    for (unsigned code = 0x3041; code <= 0x3093; ++code) {
        held = held && table[code] == 0x829F + (code - 0x3041);
    }
    for (unsigned code = 0x30A1; code <= 0x30F6; ++code) {
        const unsigned character = 0x8340 + (code - 0x30A1);
        held = held && table[code] == character + (character >= 0x837F ? 1 : 0);
    }
    for (unsigned code = 0xFF61; code <= 0xFF9F; ++code) {
        held = held && table[code] == 0xA1 + (code - 0xFF61);
    }
    return held;
}

// The block's text converted to Shift-JIS as convertToShiftJis does, UTF-8
// 64 bytes a step where the processor has the way and the block's bytes
// allow it, the rest a short piece at a time by the table.
size_t convertBlock(TextEncoding from, std::string_view text, bool atEnd, char* out, size_t& taken) {
    bool refused = false;
    if (from != TextEncoding::utf8 || !widestConversion()) {
        return convertToShiftJis(from, text, atEnd, kStandIn, out, taken, refused);
    }
    constexpr size_t kPiece = 64;
    const uint16_t* const table = shiftJisOfCodePoints();
    static const bool kana = kanaByRule(table);
    char* written = out;
    size_t at = 0;
    while (at < text.size()) {
        at = avx512_scans::utf8ToShiftJisBlocks(text.data(), at, text.size(), table, kana, written);
        // Near the end the rest is taken at once.
        const size_t rest = text.size() - at;
        const size_t piece = rest < 4 * kPiece ? rest : kPiece;
        size_t pieceTaken = 0;
        written += convertToShiftJis(from, text.substr(at, piece), atEnd && piece == rest, kStandIn, written,
                                     pieceTaken, refused);
        at += pieceTaken;
        if (piece == rest) {
            break;
        }
    }
    taken = at;
    return static_cast<size_t>(written - out);
}

// Reads the next block of a converted capture into the block: the bytes
// read after those carried, turned to Shift-JIS. Where the block begins the
// conversion can start afresh, which a later seek uses.
IoResult readConverted(TextFile& file, size_t& count) {
    CaptureReading& reading = *file.conversion;
    if (file.raw == nullptr) {
        file.raw = std::make_unique_for_overwrite<char[]>(kReadBlock + kCarriedMost);
    }
    if (reading.restarts.empty() || file.bufferStart > reading.restarts.back().first) {
        reading.restarts.emplace_back(file.bufferStart, file.rawOffset - static_cast<int64_t>(file.carried));
    }
    count = 0;
    while (count == 0) {
        size_t got = 0;
        if (IoResult result = readFileHandle(file.handle, file.raw.get() + file.carried, kReadBlock, got);
            result != 0) {
            return result;
        }
        file.rawOffset += static_cast<int64_t>(got);
        const bool atEnd = got == 0;
        const size_t size = file.carried + got;
        if (size == 0) {
            return 0;
        }
        const char* from = file.raw.get();
        size_t skip = 0;
        if (reading.byteOrderMark && file.rawOffset == static_cast<int64_t>(size) &&
            std::string_view(from, size).starts_with(kUtf8ByteOrderMark)) {
            skip = 3;
        }
        // Up to two CRs at the end wait for the LF that may follow them.
        size_t usable = size;
        while (reading.joinsReturns && !atEnd && usable > skip && usable + 2 > size &&
               from[usable - 1] == '\r') {
            --usable;
        }
        size_t taken = 0;
        count = convertBlock(reading.encoding, std::string_view(from + skip, usable - skip), atEnd,
                             file.block.get(), taken);
        if (reading.joinsReturns) {
            count = joinReturns(file.block.get(), count);
        }
        file.carried = size - skip - taken;
        std::memmove(file.raw.get(), from + skip + taken, file.carried);
        if (atEnd) {
            file.carried = 0;
            return 0;
        }
    }
    return 0;
}

// Refills the read buffer when it is used up; false at the physical end.
// A read error is returned in result.
bool fillBuffer(TextFile& file, IoResult& result) {
    result = 0;
    if (file.position < file.blockSize) {
        return true;
    }
    file.bufferStart += static_cast<int64_t>(file.blockSize);
    file.blockSize = 0;
    file.position = 0;
    const size_t room = convertsBlocks(file) ? kConvertedBlock : kReadBlock;
    if (file.block == nullptr || file.blockRoom < room) {
        file.block = std::make_unique_for_overwrite<char[]>(room);
        file.blockRoom = room;
    }
    size_t count = 0;
    if (file.atPhysicalEnd) {
        result = 0;
    } else if (convertsBlocks(file)) {
        result = readConverted(file, count);
    } else {
        result = readFileHandle(file.handle, file.block.get(), kReadBlock, count);
    }
    file.blockSize = count;
    if (count == 0) {
        file.atPhysicalEnd = true;
        return false;
    }
    markBuffer(file);
    // A UTF-8 capture read where it stands begins after its byte-order mark.
    if (file.bufferStart == 0 && convertsLines(file) && file.conversion->byteOrderMark &&
        std::string_view(file.block.get(), count).starts_with(kUtf8ByteOrderMark)) {
        file.position = kUtf8ByteOrderMark.size();
        return fillBuffer(file, result);
    }
    return true;
}

// Two pairs of bytes the line scan also looks for when a caller asks, and
// whether the line just read holds either of them.
struct ByteWatch {
    BytePair first{};
    BytePair second{};
    bool held = false;
};

bool samePair(BytePair one, BytePair other) {
    return one.before == other.before && one.byte == other.byte;
}

// Whether either watched pair stands in data[0, size).
bool holdsWatched(const char* data, size_t size, const ByteWatch& watch) {
    for (size_t at = 1; at < size; ++at) {
        if ((data[at] == watch.first.byte && data[at - 1] == watch.first.before) ||
            (data[at] == watch.second.byte && data[at - 1] == watch.second.before)) {
            return true;
        }
    }
    return false;
}

// The marks of the pairs watched in the read buffer, made again when the
// scan watches for others (which the blocks read next are marked for).
const uint64_t* watchMarksOf(TextFile& file, const ByteWatch& watch) {
    if (!samePair(file.watchedFirst, watch.first) || !samePair(file.watchedSecond, watch.second)) {
        file.watchedFirst = watch.first;
        file.watchedSecond = watch.second;
        if (file.blockSize != 0) {
            markBuffer(file);
        }
    }
    return file.watchMarks.data();
}

// What a line's bytes tell of its being a page prompt: none or certain, or
// possible where the line as read is to be asked (isPagePrompt).
enum class PromptSign { none, possible, certain };

// The read buffer with its marks, taken once by a scan of many lines. With
// kWatch, the marks of the watched pairs too.
template <bool kWatch>
struct MarkedBuffer {
    const char* data;
    size_t size;
    const uint64_t* ends;
    const uint64_t* pairs;
    const uint64_t* stops;
    const uint64_t* watched;
    bool holdsEndMark;
    bool watchesEveryLine;
    // A capture read where it stands, whose lines are converted.
    TextFile* converting;

    MarkedBuffer(TextFile& file, const ByteWatch& watch)
        : data(file.block.get()),
          size(file.blockSize),
          ends(file.endMarks.data()),
          pairs(file.pairMarks.data()),
          stops(file.stopMarks.data()),
          watched(kWatch ? watchMarksOf(file, watch) : nullptr),
          holdsEndMark(file.holdsEndMark),
          watchesEveryLine(kWatch && file.watchesEveryLine),
          converting(convertsLines(file) ? &file : nullptr) {}

    // Position of the first CR, LF or 0x1A from start on, or the size;
    // stopMark tells whether the ':' and the next byte of the stop mark
    // "0:中止" that every page prompt of the host holds stand before it (a
    // ':' alone, or "0:", is in many lines). With kWatch, watch.held tells
    // the same of the two watched pairs, so a caller that tests every line
    // for them needs no second pass over it. Every capture line passes
    // here, so its bytes are not looked at again: their marks were made as
    // the block was read.
    [[gnu::always_inline]] size_t lineEnd(size_t start, bool& stopMark, ByteWatch& watch) const {
        // Most lines end in the word they begin in.
        const uint64_t near = ends[start / kMarkedBytes] >> (start % kMarkedBytes);
        const size_t stop = near != 0 ? start + static_cast<size_t>(__builtin_ctzll(near))
                                      : nextMarked(ends, (start / kMarkedBytes + 1) * kMarkedBytes, size);
        stopMark = anyMarked(stops, start, stop);
        if constexpr (kWatch) {
            watch.held = watchesEveryLine || anyMarked(watched, start, stop);
        }
        return stop;
    }
    // The line from start to its line end at stop as a read gives it; a
    // line converted is kept for a read of it that follows (the page prompt
    // a scan stops before).
    [[nodiscard]] std::string_view text(size_t start, size_t stop) const {
        if (converting == nullptr) {
            return {data + start, std::min(stop - start, kMaxLine)};
        }
        if (const int64_t offset = converting->bufferStart + static_cast<int64_t>(start);
            converting->lineTextAt != offset) {
            convertLine(*converting, data + start, stop - start);
            converting->lineTextAt = offset;
        }
        return {converting->lineText.get(), converting->lineTextSize};
    }
    // Of a line from start to its line end at stop that holds the stop
    // mark: whether it is a page prompt, where its bytes tell it (a line
    // converted when read is told without the conversion), or that the
    // line as read is to be asked.
    [[nodiscard]] PromptSign promptSign(size_t start, size_t stop) const {
        if (converting == nullptr) {
            return PromptSign::possible;
        }
        switch (utf8PagePrompt({data + start, stop - start})) {
            case Utf8PagePrompt::yes:
                return PromptSign::certain;
            case Utf8PagePrompt::no:
                return PromptSign::none;
            case Utf8PagePrompt::unknown:
                break;
        }
        return PromptSign::possible;
    }
    [[nodiscard]] bool endMarkAt(size_t at) const { return holdsEndMark && data[at] == '\x1a'; }
    // The last byte of each line end in the word: every CR, LF or 0x1A but
    // a CR with an LF after it.
    [[nodiscard]] uint64_t lineEndsIn(size_t word) const {
        return ends[word] & ~(pairs[word] >> 1 | pairs[word + 1] << (kMarkedBytes - 1));
    }
    // Where the line after the line end at stop begins, stop + 1 being in
    // the buffer.
    [[nodiscard]] size_t after(size_t stop) const { return stop + (isMarked(pairs, stop + 1) ? 2 : 1); }
};

// Takes the next line in one step when it lies whole in the buffer, its
// line end and the byte after it included, as most lines do; false leaves
// the file and the line as they were. sign tells whether the line may be a
// page prompt (it holds the ':' and the byte after it of the stop mark),
// and with kWatch watch.held whether the line as kept holds a watched pair.
// Without kKeep the line is passed over and line left as it was; with
// kPromptsPassed a line certain to be a page prompt is not converted, line
// being left as it was, since the reader passes over it unseen.
template <bool kWatch, bool kKeep = true, bool kPromptsPassed = false>
[[gnu::always_inline]] inline bool takeWholeLine(TextFile& file, std::string& line, PromptSign& sign,
                                                 ByteWatch& watch) {
    size_t start = file.position;
    if (start >= file.blockSize) {
        return false;
    }
    const MarkedBuffer<kWatch> marked(file, watch);
    bool stopMark = false;
    size_t stop = marked.lineEnd(start, stopMark, watch);
    if (stop + 1 >= marked.size || marked.endMarkAt(stop)) {
        return false;
    }
    sign = PromptSign::none;
    if constexpr (!kKeep) {
        file.position = marked.after(stop);
        return true;
    }
    if (stopMark) {
        sign = marked.promptSign(start, stop);
    }
    if (kPromptsPassed && sign == PromptSign::certain) {
        file.position = marked.after(stop);
        return true;
    }
    if (marked.converting != nullptr) {
        line = marked.text(start, stop);
        if constexpr (kWatch) {
            // The pairs are told of the line as converted.
            watch.held = holdsWatched(line.data(), line.size(), watch);
        }
        file.position = marked.after(stop);
        return true;
    }
    // A clear and an append copy a short line faster than an assign.
    line.clear();
    if (size_t length = stop - start; length <= kMaxLine) {
        appendBytes(line, marked.data + start, length);
    } else {
        line.append(marked.data + start, kMaxLine);
        if constexpr (kWatch) {
            // The bytes cut off do not count.
            watch.held = holdsWatched(line.data(), line.size(), watch);
        }
    }
    file.position = marked.after(stop);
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
    file.blockSize = 0;
    file.position = 0;
    file.bufferStart = 0;
    file.atPhysicalEnd = false;
    file.sawEndMark = false;
    file.sizeAtOpen = 0;
    file.conversion = nullptr;
    file.carried = 0;
    file.rawOffset = 0;
    file.watchesEveryLine = false;
    file.lineTextAt = -1;
}

// Closes a file that is still open before it is opened again.
void closeIfOpen(TextFile& file, const std::source_location& where) {
    if (isOpen(file)) {
        closeFile(file, where);
    }
}

}  // namespace

// True when the line is a page prompt the host printed during the visit.
// Its stop mark "0:中止" is looked for at each ':' (few in a line), since a
// search on its first byte stops at every digit.
bool isPagePrompt(std::string_view line) {
    bool stop = false;
    for (size_t colon = line.find(':', 1); colon != std::string_view::npos && !stop;
         colon = line.find(':', colon + 1)) {
        stop = line.substr(colon - 1).starts_with(kPageStopMark);
    }
    return stop && std::ranges::any_of(kPageMoreMarks, [line](std::string_view more) {
               return line.find(more) != std::string_view::npos;
           });
}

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
    file.blockSize = 0;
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
    // A converted capture is read again from the last place before the
    // offset where its conversion can start afresh.
    int64_t start = offset;
    int64_t rawStart = offset;
    if (convertsBlocks(file)) {
        const auto& restarts = file.conversion->restarts;
        auto after = std::upper_bound(restarts.begin(), restarts.end(),
                                      std::pair<int64_t, int64_t>(offset, INT64_MAX));
        start = after == restarts.begin() ? 0 : std::prev(after)->first;
        rawStart = after == restarts.begin() ? 0 : std::prev(after)->second;
    }
    if (IoResult result = seekFileHandle(file.handle, rawStart); result != 0) {
        return result;
    }
    file.blockSize = 0;
    file.position = 0;
    file.bufferStart = start;
    file.atPhysicalEnd = false;
    file.sawEndMark = false;
    file.carried = 0;
    file.rawOffset = rawStart;
    for (auto skip = static_cast<size_t>(offset - start); skip > 0;) {
        IoResult result = 0;
        if (!fillBuffer(file, result)) {
            return result;
        }
        const size_t step = std::min(skip, file.blockSize - file.position);
        file.position += step;
        skip -= step;
    }
    return 0;
}

namespace {

// readLine of a line that does not lie whole in the buffer: its bytes up
// to limit, across the blocks it spans.
IoResult readLineOn(TextFile& file, std::string& line, size_t limit) {
    IoResult result = 0;
    ByteWatch unwatched;
    for (;;) {
        if (!fillBuffer(file, result)) {
            return result;
        }
        // Take the run of ordinary bytes at once.
        const char* data = file.block.get();
        size_t end = file.blockSize;
        size_t start = file.position;
        bool stopMark = false;
        size_t stop = MarkedBuffer<false>(file, unwatched).lineEnd(start, stopMark, unwatched);
        if (line.size() < limit) {
            line.append(data + start, std::min(stop - start, limit - line.size()));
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
            if (file.block[file.position] == '\n') {
                ++file.position;
            }
        }
        return 0;
    }
}

}  // namespace

IoResult readLine(TextFile& file, std::string& line) {
    line.clear();
    if (!isOpen(file) || !file.reading) {
        return 104;
    }
    if (file.sawEndMark) {
        return 0;
    }
    ByteWatch unwatched;
    if (PromptSign sign{}; takeWholeLine<false>(file, line, sign, unwatched)) {
        return 0;
    }
    if (!convertsLines(file)) {
        return readLineOn(file, line, kMaxLine);
    }
    std::string& bytes = file.lineBytes;
    bytes.clear();
    file.lineTextAt = -1;
    const IoResult result = readLineOn(file, bytes, kLineBytesMost);
    line = convertLine(file, bytes.data(), bytes.size());
    return result;
}

void writeLine(TextFile& file, std::string_view text, std::source_location where) {
    if (!isOpen(file) || !file.writing) {
        runTimeError(isOpen(file) ? 105 : 103, where);
    }
    // What waits is written before the line would take it past the limit,
    // so that the buffer, made at the limit's size, never grows.
    if (file.buffer.size() + text.size() + 2 > file.writeLimit) {
        flushOutput(file, where);
    }
    file.buffer.reserve(file.writeLimit);
    file.buffer += text;
    file.buffer += "\r\n";
}

void flushWrites(TextFile& file, std::source_location where) {
    if (isOpen(file) && file.writing) {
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
    return file.block[file.position] == '\x1a';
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

// One line of the capture log; true when it is a page prompt, which the
// full test tells only of a line that holds the ':' and the byte after it
// of the stop mark (few lines do). With kPromptsPassed, a line that its
// bytes tell a page prompt is not read into line: the reader passes over it
// unseen. With kWatch, watch.held tells whether the line holds a watched
// pair. Every line of the capture comes through here, so the usual case, a
// whole line in the buffer of the open log, is taken without the checks of
// readLine. Without kKeep, a line that lies whole in the buffer is passed
// over, and line left as it was.
int64_t lastCaptureLineStart = 0;

template <bool kWatch, bool kKeep = true, bool kPromptsPassed = false>
[[gnu::always_inline]] inline bool readCaptureLogLine(TextFile& file, std::string& line, ByteWatch& watch) {
    if (PromptSign sign{}; file.reading && !file.sawEndMark &&
                           takeWholeLine<kWatch, kKeep, kPromptsPassed>(file, line, sign, watch)) {
        return sign == PromptSign::certain || (sign == PromptSign::possible && isPagePrompt(line));
    }
    if (IoResult result = readLine(file, line); result != 0) {
        reportInputError(result);
    }
    if constexpr (kWatch) {
        watch.held = holdsWatched(line.data(), line.size(), watch);
    }
    return line.find(kPageStopMark.substr(1, 2)) != std::string::npos && isPagePrompt(line);
}

}  // namespace

// One read of the capture reader: the next line, or, after a page prompt,
// the line after the one that follows it; start is where the line given
// begins in the file. With kWatch, the result tells whether that line holds
// a watched pair.
template <bool kWatch>
[[gnu::always_inline]] inline bool readCaptureLineOf(TextFile& file, std::string& line, ByteWatch& watch,
                                                     int64_t& start) {
    start = readOffset(file);
    if (readCaptureLogLine<kWatch, true, true>(file, line, watch)) {
        // The line after the prompt is not kept: the read after it fills
        // line, even with a page prompt.
        readCaptureLogLine<false, false>(file, line, watch);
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

bool readCaptureLineHolding(std::string& line, BytePair first, BytePair second) {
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
// holding no watched pair (with kWatch) and no page prompt. next is where
// the line after it begins.
template <bool kWatch>
[[gnu::always_inline]] inline bool plainLineAt(const MarkedBuffer<kWatch>& marked,
                                               const LineStarts& keptStarts, ByteWatch& watch, size_t at,
                                               std::string_view* line, size_t& next) {
    // The line's first four bytes (its line end among them when it is
    // shorter) are at hand whenever the line can be taken; one at the
    // buffer's end stops in any case.
    if (at + 3 >= marked.size || keptStarts.begins(marked.data + at)) {
        return false;
    }
    bool stopMark = false;
    const size_t stop = marked.lineEnd(at, stopMark, watch);
    if (stop + 1 >= marked.size || marked.endMarkAt(stop) || watch.held) {
        return false;
    }
    next = marked.after(stop);
    if (next >= marked.size || marked.endMarkAt(next)) {
        return false;
    }
    // A line only passed is looked at, converted, only when it may be a
    // page prompt that its bytes do not tell.
    const PromptSign sign = stopMark ? marked.promptSign(at, stop) : PromptSign::none;
    if (sign == PromptSign::certain) {
        return false;
    }
    if (line == nullptr && sign == PromptSign::none) {
        return true;
    }
    const std::string_view text = marked.text(at, stop);
    if (line != nullptr) {
        *line = text;
    }
    return !(sign == PromptSign::possible && isPagePrompt(text));
}

// Passes whole words of the buffer at once, from the line that begins at
// at: while a word holds no line start where a text of keptStarts begins,
// no stop mark and no watched pair, every line that ends in it is as
// plainLineAt would take it. Stops at the first other word, and before the
// last whole word of the buffer, whose lines plainLineAt takes one by one
// (so that the line after each one passed is in the buffer); adds the
// lines passed. Most of a capture's bytes pass here: where the processor
// counts bits in one instruction, a copy made for it does.
QLM_POPCOUNT_CLONES size_t passPlainWords(const MarkedBuffer<true>& marked, const LineStarts& keptStarts,
                                          size_t at, size_t& passed) {
    const size_t wholeWords = marked.size / kMarkedBytes;
    size_t word = at / kMarkedBytes;
    if (marked.holdsEndMark || marked.watchesEveryLine || word + 2 > wholeWords) {
        return at;
    }
    // What lies before at in its word is left out; past the first word, at
    // is never beyond the word's start, so nothing is, and no word waits on
    // where the one before it left at.
    uint64_t from = ~uint64_t{0} << (at % kMarkedBytes);
    // The line at at, then each that begins after a line end in the last
    // bit of the word before.
    uint64_t startBit = uint64_t{1} << (at % kMarkedBytes);
    // Counted here and added once, not through the reference at each word.
    size_t lines = 0;
    for (; word + 2 <= wholeWords; ++word) {
        if (((marked.stops[word] | marked.watched[word]) & from) != 0) {
            break;
        }
        const uint64_t lineEnds = marked.lineEndsIn(word) & from;
        const uint64_t starts = startBit | lineEnds << 1;
        bool kept = false;
        for (uint64_t each = keptStarts.marksAny() ? starts : 0; each != 0; each &= each - 1) {
            kept |= keptStarts.begins(marked.data + word * kMarkedBytes +
                                      static_cast<size_t>(__builtin_ctzll(each)));
        }
        if (kept) {
            break;
        }
        lines += countMarked(lineEnds);
        // Without a branch: where lines are long (UTF-8), a word without a
        // line end comes as often as not, which no prediction foresees.
        const size_t after = (word + 1) * kMarkedBytes - static_cast<size_t>(__builtin_clzll(lineEnds | 1U));
        const size_t ended = -static_cast<size_t>(lineEnds != 0);
        at = (after & ended) | (at & ~ended);
        from = ~uint64_t{0};
        startBit = lineEnds >> (kMarkedBytes - 1);
    }
    passed += lines;
    return at;
}

// Takes the plain lines that follow one after the other, handing each to
// take until it says to stop; returns the number of lines taken.
template <typename Take>
size_t takePlainLines(const LineStarts& keptStarts, const Take& take) {
    if (!captureLog.reading || captureLog.sawEndMark) {
        return 0;
    }
    ByteWatch unwatched;
    const MarkedBuffer<false> marked(captureLog, unwatched);
    const LineStarts& starts = startsIn(captureLog, keptStarts);
    size_t at = captureLog.position;
    size_t taken = 0;
    size_t lastStart = at;
    std::string_view line;
    for (size_t next = 0; plainLineAt(marked, starts, unwatched, at, &line, next);) {
        ++taken;
        lastStart = at;
        at = next;
        if (!take(line)) {
            break;
        }
    }
    if (taken > 0) {
        lastCaptureLineStart = captureLog.bufferStart + static_cast<int64_t>(lastStart);
        captureLog.position = at;
    }
    return taken;
}

}  // namespace

size_t passCaptureLines(const LineStarts& keptStarts, BytePair first, BytePair second) {
    if (!captureLog.reading || captureLog.sawEndMark) {
        return 0;
    }
    // The next line beginning a kept text, the most common stop of a scan
    // that passes lines between the ones it looks at, is told at once.
    const LineStarts& starts = startsIn(captureLog, keptStarts);
    if (const size_t at = captureLog.position;
        at + 3 < captureLog.blockSize && starts.begins(captureLog.block.get() + at)) {
        return 0;
    }
    ByteWatch watch{first, second};
    const MarkedBuffer<true> marked(captureLog, watch);
    size_t passed = 0;
    size_t at = captureLog.position;
    for (size_t next = 0;; ++passed) {
        at = passPlainWords(marked, starts, at, passed);
        if (!plainLineAt(marked, starts, watch, at, nullptr, next)) {
            break;
        }
        at = next;
    }
    captureLog.position = at;
    return passed;
}

size_t takePlainCaptureLines(const LineStarts& keptStarts, std::string* into, size_t limit) {
    return takePlainLines(keptStarts, [into, limit](std::string_view line) {
        if (into != nullptr) {
            appendBytes(*into, line.data(), std::min(line.size(), limit));
            into->push_back('\n');
        }
        return true;
    });
}

size_t takePlainCaptureLines(const LineStarts& keptStarts,
                             const std::function<bool(std::string_view)>& take) {
    return takePlainLines(keptStarts, take);
}

bool takePlainCaptureLine(const LineStarts& keptStarts, std::string_view& line) {
    if (!captureLog.reading || captureLog.sawEndMark) {
        return false;
    }
    ByteWatch unwatched;
    size_t next = 0;
    std::string_view taken;
    if (!plainLineAt(MarkedBuffer<false>(captureLog, unwatched), startsIn(captureLog, keptStarts), unwatched,
                     captureLog.position, &taken, next)) {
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

void forgetCaptureLog() {
    captureLog = TextFile{};
    lastCaptureLineStart = 0;
}
