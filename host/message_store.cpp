// The message store of a scan: one text file holding every message in turn,
// an index file of 8-byte offsets where each begins, and the newest message
// in memory within a budget (a longer one is read back from the file); the
// newest reaches the file when the next one starts.
#include "host/message_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/run_config.h"
#include "console/spill_file.h"

namespace {

constexpr size_t kBlock = 65536;
// A message longer than this is not held in memory.
constexpr size_t kNewestBudget = size_t{256} * 1024;
constexpr size_t kMaxReadLine = 255;

struct Store {
    SpillFile text;
    SpillFile index;
    int count = 0;
    int64_t newestStart = 0;  // offset of the newest message in the text file
    std::string newest;       // its bytes while it fits the budget
    bool newestHeld = true;
};

Store store;

// The store's files are bound when a scan keeps its first message, since the
// temporary directory is known only once the run has made it.
void bindFiles() {
    if (store.text.path.empty()) {
        bindSpillFile(store.text, run.tmpDirectory + "MESSAGES.$$$");
        bindSpillFile(store.index, run.tmpDirectory + "MSGINDEX.$$$");
    }
}

int64_t startOf(int n) {
    if (n == store.count) {
        return store.newestStart;
    }
    char bytes[8];
    readSpillAt(store.index, static_cast<int64_t>(n - 1) * 8, bytes, sizeof bytes);
    int64_t offset = 0;
    std::memcpy(&offset, bytes, sizeof offset);
    return offset;
}

int64_t endOf(int n) {
    return n == store.count ? store.text.written : startOf(n + 1);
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

// Each whole line of message n; from memory when it is the newest and held.
template <typename Take>
void eachLine(int n, const Take& take) {
    std::string partial;
    if (n == store.count && store.newestHeld) {
        splitLines(store.newest, partial, take);
        return;
    }
    int64_t at = startOf(n);
    const int64_t end = endOf(n);
    std::string block;
    while (at < end) {
        size_t size = static_cast<size_t>(std::min<int64_t>(end - at, kBlock));
        block.resize(size);
        readSpillAt(store.text, at, block.data(), size);
        splitLines(block, partial, take);
        at += static_cast<int64_t>(size);
    }
}

}  // namespace

void forgetMessages() {
    removeSpill(store.text);
    removeSpill(store.index);
    store.text.path.clear();
    store.index.path.clear();
    store.count = 0;
    store.newestStart = 0;
    store.newest.clear();
    store.newest.shrink_to_fit();
    store.newestHeld = true;
}

void startMessage() {
    bindFiles();
    // The message before goes to the file whole, in one piece.
    if (store.newestHeld) {
        appendSpill(store.text, store.newest);
    }
    ++store.count;
    store.newestStart = store.text.written;
    char bytes[8];
    std::memcpy(bytes, &store.newestStart, sizeof bytes);
    appendSpill(store.index, std::string_view(bytes, sizeof bytes));
    store.newest.clear();
    store.newestHeld = true;
}

void addMessageLine(std::string_view quote, std::string_view text) {
    if (!store.newestHeld) {
        appendSpill(store.text, quote);
        appendSpill(store.text, text);
        appendSpill(store.text, "\r\n");
        return;
    }
    store.newest.append(quote);
    store.newest.append(text);
    store.newest.append("\r\n");
    if (store.newest.size() > kNewestBudget) {
        // Too long to hold: the rest goes straight to the file, and the
        // reader reads this one back from there.
        appendSpill(store.text, store.newest);
        store.newestHeld = false;
        store.newest.clear();
    }
}

int keptMessages() {
    return store.count;
}

bool forEachMessageLine(int n, size_t dropFront, const std::function<void(std::string_view)>& take) {
    if (n < 1 || n > store.count) {
        return false;
    }
    eachLine(n, [&](std::string_view whole) {
        const size_t cut = std::min(whole.size(), kMaxReadLine);
        const size_t from = std::min(dropFront, cut);
        take(whole.substr(from, cut - from));
    });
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
