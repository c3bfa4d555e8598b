// Run-time error codes and addresses that every implementation of the
// platform layer gives alike: the error address of a source place and the
// code of an exception nobody caught.
#include "platform/run_time_errors.h"

#include <exception>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "platform/platform.h"

int uncaughtExceptionCode() {
    int code = 217;
    try {
        if (std::exception_ptr current = std::current_exception()) {
            std::rethrow_exception(current);
        }
    } catch (const std::bad_alloc&) {
        code = 203;
    } catch (const std::out_of_range&) {
        code = 201;
    } catch (const std::length_error&) {
        code = 201;
    } catch (...) {
    }
    return code;
}

uint32_t errorAddressOf(const std::source_location& where) {
    std::string_view file = where.file_name();
    size_t slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    // A small FNV-1a hash of the base name tells the files apart.
    uint32_t hash = std::accumulate(file.begin(), file.end(), 2166136261u, [](uint32_t sum, char c) {
        return (sum ^ static_cast<uint8_t>(c)) * 16777619u;
    });
    uint32_t fileNumber = (hash >> 16) ^ (hash & 0xFFFFu);
    return (fileNumber << 16) | (where.line() & 0xFFFFu);
}
