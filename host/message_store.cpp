// The message store of a scan. Every message is a run of capture lines read
// in order, so the store writes none of them: an index file notes where in
// the capture each message begins and how many lines it has, and an older
// message is read from the capture again, as the scan read it. The newest
// is also kept in memory within a budget, as the reader shows it, so the
// message just captured goes to the screen without being read back.
#include "host/message_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/capture_encoding.h"
#include "console/run_config.h"
#include "console/spill_file.h"
#include "console/text_file.h"

namespace {

constexpr size_t kBlock = 65536;
// A message longer than this is not held in memory.
constexpr size_t kNewestBudget = size_t{256} * 1024;
constexpr size_t kMaxReadLine = 255;
// An index record: the offset in the capture (8 bytes), the line count (4).
constexpr size_t kRecord = 12;

struct Store {
    SpillFile index;
    TextFile capture;  // the capture read again for an older message
    int count = 0;
    int64_t newestStart = 0;  // offset in the capture of the newest message
    uint32_t newestLines = 0;
    std::string newestShown;  // its lines as the reader shows them, within the budget
    bool newestHeld = true;
    std::string quote;  // the quote string the lines are kept with
};

Store store;

// The index file is bound when a scan keeps its first message, since the
// temporary directory is known only once the run has made it.
void bindFiles() {
    if (store.index.path.empty()) {
        bindSpillFile(store.index, run.tmpDirectory + "MSGINDEX.$$$");
    }
}

// Notes the newest message in the index once its lines are all in.
void noteNewest() {
    if (store.count == 0) {
        return;
    }
    char bytes[kRecord];
    std::memcpy(bytes, &store.newestStart, 8);
    std::memcpy(bytes + 8, &store.newestLines, 4);
    appendSpill(store.index, std::string_view(bytes, sizeof bytes));
}

// Where message n begins in the capture and how many lines it has.
void placeOf(int n, int64_t& start, uint32_t& lines) {
    if (n == store.count) {
        start = store.newestStart;
        lines = store.newestLines;
        return;
    }
    char bytes[kRecord];
    readSpillAt(store.index, static_cast<int64_t>(n - 1) * static_cast<int64_t>(kRecord), bytes,
                sizeof bytes);
    std::memcpy(&start, bytes, 8);
    std::memcpy(&lines, bytes + 8, 4);
}

// Calls take with each line (without its CR LF) of the bytes in order;
// partial holds a line begun in an earlier block.
template <typename Take>
void splitLines(std::string_view bytes, std::string& partial, const Take& take) {
    while (!bytes.empty()) {
        size_t end = bytes.find("\r\n");
        if (end == std::string_view::npos) {
            partial.append(bytes);
            return;
        }
        if (partial.empty()) {
            take(bytes.substr(0, end));
        } else {
            partial.append(bytes.substr(0, end));
            take(partial);
            partial.clear();
        }
        bytes.remove_prefix(end + 2);
    }
}

// A kept line (the quote string and the text) as a text file read gives it,
// cut to 255 bytes, without its first dropFront bytes.
std::string_view cutLine(std::string_view whole, size_t dropFront) {
    const size_t cut = std::min(whole.size(), kMaxReadLine);
    const size_t from = std::min(dropFront, cut);
    return whole.substr(from, cut - from);
}

// Appends a line as the store keeps it: the quote string, the text, CR LF.
void appendKept(std::string& bytes, std::string_view quote, std::string_view text) {
    bytes.append(quote);
    bytes.append(text);
    bytes.append("\r\n");
}

// The bytes of a line's text the reader shows behind the quote string: a
// text file read cuts the two together to 255 bytes.
size_t shownLength(std::string_view quote) {
    return kMaxReadLine - std::min(quote.size(), kMaxReadLine);
}

// Counts lines added to the newest message, noting the quote string with
// its first: every line of a scan comes with the same one.
void countLines(std::string_view quote, size_t count) {
    if (store.newestLines == 0 && quote != store.quote) {
        store.quote.assign(quote);
    }
    store.newestLines += static_cast<uint32_t>(count);
}

// Lets the newest message go from memory once it is too long to hold: the
// reader then reads it from the capture.
void keepWithinBudget() {
    if (store.newestHeld && store.newestShown.size() > kNewestBudget) {
        store.newestHeld = false;
        store.newestShown.clear();
    }
}

// Each whole line of message n as kept (the quote string and the text),
// read from the capture again: its first line as it stands there, the rest
// as the scan's capture reader gave them.
template <typename Take>
void eachLine(int n, const Take& take) {
    std::string partial;
    int64_t start = 0;
    uint32_t lines = 0;
    placeOf(n, start, lines);
    std::string line;
    // A capture that cannot be read again is reported once, and the
    // message then shows no lines.
    IoResult result = isOpen(store.capture) ? 0 : openCaptureRead(store.capture);
    if (result == 0) {
        result = seekRead(store.capture, start);
    }
    if (result == 0 && lines > 0) {
        result = readLine(store.capture, line);
    }
    if (result != 0) {
        reportInputError(result);
        return;
    }
    std::string block;
    for (uint32_t k = 0; k < lines; ++k) {
        if (k > 0) {
            readCaptureLineFrom(store.capture, line);
        }
        appendKept(block, store.quote, line);
        if (block.size() >= kBlock) {
            splitLines(block, partial, take);
            block.clear();
        }
    }
    splitLines(block, partial, take);
}

}  // namespace

void forgetMessages() {
    removeSpill(store.index);
    store.index.path.clear();
    closeFile(store.capture);
    store.count = 0;
    store.newestStart = 0;
    store.newestLines = 0;
    store.newestShown.clear();
    store.newestShown.shrink_to_fit();
    store.newestHeld = true;
}

void startMessage(int64_t captureOffset) {
    bindFiles();
    if (store.count == 0) {
        // Opened now, while the scan reads the capture, so that it can be
        // read again whatever becomes of its name; a failure shows when an
        // older message is asked for.
        assignFile(store.capture, captureLog.path);
        openCaptureRead(store.capture);
    }
    noteNewest();
    ++store.count;
    store.newestStart = captureOffset;
    store.newestLines = 0;
    store.newestShown.clear();
    store.newestHeld = true;
}

void addMessageLine(std::string_view quote, std::string_view text) {
    countLines(quote, 1);
    if (store.newestHeld) {
        appendBytes(store.newestShown, text.data(), std::min(text.size(), shownLength(quote)));
        store.newestShown += '\n';
        keepWithinBudget();
    }
}

size_t addPlainCaptureLines(std::string_view quote, const LineStarts& keptStarts) {
    const size_t added = takePlainCaptureLines(keptStarts, store.newestHeld ? &store.newestShown : nullptr,
                                               shownLength(quote));
    if (added > 0) {
        countLines(quote, added);
        keepWithinBudget();
    }
    return added;
}

int keptMessages() {
    return store.count;
}

bool forEachMessageLine(int n, size_t dropFront, const std::function<void(std::string_view)>& take) {
    if (n < 1 || n > store.count) {
        return false;
    }
    std::string_view held;
    if (newestLinesShown(n, dropFront, held)) {
        for (size_t end = held.find('\n'); end != std::string_view::npos; end = held.find('\n')) {
            take(held.substr(0, end));
            held.remove_prefix(end + 1);
        }
        return true;
    }
    eachLine(n, [&](std::string_view whole) { take(cutLine(whole, dropFront)); });
    return true;
}

bool newestLinesShown(int n, size_t dropFront, std::string_view& lines) {
    if (n < 1 || n != store.count || !store.newestHeld || dropFront != store.quote.size()) {
        return false;
    }
    lines = store.newestShown;
    return true;
}

bool messageText(int n, std::string& text) {
    text.clear();
    if (n < 1 || n > store.count) {
        return false;
    }
    eachLine(n, [&](std::string_view whole) {
        text.append(whole);
        text.append("\r\n");
    });
    return true;
}
