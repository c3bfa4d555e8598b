// The bytes a console buffers for standard output until it writes them:
// appended, or written in place into room asked for at their end, so that
// a text converted for the screen is written there once rather than
// converted aside and copied. One block, grown to the largest need and kept.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

// The pending bytes are written once they reach this many.
inline constexpr size_t kPendingOutputLimit = 65536;

struct PendingOutput {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    size_t capacity = 0;
};

// Room for size more bytes after those pending; what it holds counts only
// once its size is set past it.
char* roomAfterPending(PendingOutput& output, size_t size);

// Appends the bytes; true when the pending bytes are then to be written.
inline bool appendPending(PendingOutput& output, std::string_view bytes) {
    // No room is made for nothing: a block not yet made has no place to copy to.
    if (!bytes.empty()) {
        std::memcpy(roomAfterPending(output, bytes.size()), bytes.data(), bytes.size());
        output.size += bytes.size();
    }
    return output.size >= kPendingOutputLimit;
}

// Keeps the bytes written in the room up to end; true when the pending
// bytes are then to be written.
inline bool keepPending(PendingOutput& output, const char* end) {
    output.size = static_cast<size_t>(end - output.bytes.get());
    return output.size >= kPendingOutputLimit;
}

inline std::string_view pendingBytes(const PendingOutput& output) {
    return {output.bytes.get(), output.size};
}
