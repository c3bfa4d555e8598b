// DOS-style directory search on Windows: FindFirstFile over the directory,
// regular files matching the wildcard, hidden names skipped, results sorted
// by name as on every system.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/search_matches.h"
#include "platform/windows/console_state.h"

namespace {

// The packed DOS date (high word) and time (low word) of a file time, in
// local time.
uint32_t dosTimeStamp(const FILETIME& written) {
    FILETIME local{};
    WORD date = 0, clock = 0;
    if (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToDosDateTime(&local, &date, &clock)) {
        return (1u << 5 | 1u) << 16;
    }
    return (uint32_t{date} << 16) | clock;
}

}  // namespace

uint16_t findFirstFile(const std::string& pattern, uint8_t /*attributeMask*/, SearchRecord& record) {
    closeSearch(record);
    const size_t split = pattern.find_last_of("/\\:");
    const std::string directory = split == std::string::npos ? std::string() : pattern.substr(0, split + 1);
    const std::string namePattern = split == std::string::npos ? pattern : pattern.substr(split + 1);
    const std::string all = (directory.empty() ? std::string(".\\") : directory) + "*";
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(widePath(all).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) {
            return 18;
        }
        const uint16_t code = dosCodeOfSystemError(error);
        return code == 2 ? 3 : code;
    }
    std::vector<SearchMatch> matches;
    do {
        bool lost = false;
        const std::string name = codePageText(found.cFileName, &lost);
        // A name that code page 932 cannot spell could not be opened again
        // by the name the program would form from it.
        if (lost || name.empty() || name[0] == '.' || !wildcardMatches(namePattern, name) ||
            (found.dwFileAttributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DEVICE)) != 0) {
            continue;
        }
        const uint64_t bytes = (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
        matches.push_back({name, dosTimeStamp(found.ftLastWriteTime),
                           bytes > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes)});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return startSearch(record, std::move(matches));
}
