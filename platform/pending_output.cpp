#include "platform/pending_output.h"

#include <algorithm>

char* roomAfterPending(PendingOutput& output, size_t size) {
    if (output.capacity - output.size < size) {
        const size_t capacity = std::max(output.size + size, 2 * output.capacity);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (output.size != 0) {
            std::memcpy(grown.get(), output.bytes.get(), output.size);
        }
        output.bytes = std::move(grown);
        output.capacity = capacity;
    }
    return output.bytes.get() + output.size;
}
