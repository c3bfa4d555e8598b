// DOS-style directory search: regular files matching a wildcard, hidden
// names skipped, results sorted by name.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/search_matches.h"

namespace {

// The packed DOS date (high word) and time (low word) of a time.
uint32_t dosTimeStamp(time_t when) {
    struct tm local {};
    // DOS dates begin in 1980 and tm_year counts from 1900, so an earlier time, or one that cannot
    // be converted, becomes 1 January 1980 at midnight.
    if (localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
        return (1u << 5 | 1u) << 16;
    }
    // Year since 1980 from bit 9, month from bit 5, day below: 15 March 2024 gives 44 << 9 | 3 <<
    // 5 | 15 = 0x586F.
    uint32_t date =
        static_cast<uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // The seconds have five bits and are stored halved, so 59 is kept as 29.
    uint32_t clock = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | clock;
}

}  // namespace

uint16_t findFirstFile(const std::string& pattern, uint8_t /*attributeMask*/, SearchRecord& record) {
    closeSearch(record);
    // The separator stays with the directory: "logs/a*.txt" splits into "logs/" and "a*.txt".
    size_t split = pattern.find_last_of("/\\:");
    std::string directory = split == std::string::npos ? std::string() : pattern.substr(0, split + 1);
    std::string namePattern = split == std::string::npos ? pattern : pattern.substr(split + 1);
    std::string systemDirectory = directory.empty() ? std::string(".") : systemPath(directory);
    DIR* dir = opendir(systemDirectory.c_str());
    if (dir == nullptr) {
        uint16_t code = dosErrorCode(errno);
        // A file-not-found from opendir means that the directory itself is missing, hence 3.
        return code == 2 ? 3 : code;
    }
    std::vector<SearchMatch> matches;
    std::string prefix = systemDirectory;
    if (prefix.back() != '/') {
        prefix += '/';
    }
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !wildcardMatches(namePattern, name)) {
            continue;
        }
        struct stat info {};
        // stat follows links, so a link to a regular file is listed with its target's size and
        // time.
        if (stat((prefix + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        // The record's size has 32 bits; a larger file is shown as 0xFFFFFFFF.
        uint32_t size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
        matches.push_back({name, dosTimeStamp(info.st_mtime), size});
    }
    closedir(dir);
    return startSearch(record, std::move(matches));
}
