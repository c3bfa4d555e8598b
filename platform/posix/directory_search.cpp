// DOS-style directory search: regular files matching a wildcard, hidden
// names skipped, results sorted by name.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

struct Match {
    std::string name;
    uint32_t timeStamp;
    uint32_t size;
};

struct SearchState {
    std::vector<Match> matches;
    size_t next = 0;
};

// The packed DOS date (high word) and time (low word) of a time.
uint32_t dosTimeStamp(time_t when) {
    struct tm local {};
    if (localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
        return (1u << 5 | 1u) << 16;
    }
    uint32_t date =
        static_cast<uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    uint32_t clock = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | clock;
}

// Copies the next match into the record, or releases the state at the end.
uint16_t deliverNext(SearchRecord& record) {
    auto* state = static_cast<SearchState*>(record.state);
    if (state == nullptr) {
        return 18;
    }
    if (state->next >= state->matches.size()) {
        closeSearch(record);
        return 18;
    }
    const Match& match = state->matches[state->next++];
    record.attribute = 0x20;
    record.timeStamp = match.timeStamp;
    record.size = match.size;
    record.name = match.name;
    return 0;
}

}  // namespace

uint16_t findFirstFile(const std::string& pattern, uint8_t /*attributeMask*/, SearchRecord& record) {
    closeSearch(record);
    size_t split = pattern.find_last_of("/\\:");
    std::string directory = split == std::string::npos ? std::string() : pattern.substr(0, split + 1);
    std::string namePattern = split == std::string::npos ? pattern : pattern.substr(split + 1);
    std::string systemDirectory = directory.empty() ? std::string(".") : systemPath(directory);
    DIR* dir = opendir(systemDirectory.c_str());
    if (dir == nullptr) {
        uint16_t code = dosErrorCode(errno);
        return code == 2 ? 3 : code;
    }
    auto* state = new SearchState;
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
        if (stat((prefix + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        uint32_t size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
        state->matches.push_back({name, dosTimeStamp(info.st_mtime), size});
    }
    closedir(dir);
    std::sort(state->matches.begin(), state->matches.end(),
              [](const Match& a, const Match& b) { return a.name < b.name; });
    record.state = state;
    return deliverNext(record);
}

uint16_t findNextFile(SearchRecord& record) {
    return deliverNext(record);
}

void closeSearch(SearchRecord& record) {
    delete static_cast<SearchState*>(record.state);
    record.state = nullptr;
}
