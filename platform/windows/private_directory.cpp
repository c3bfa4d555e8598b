// The run's private temporary directory on Windows: a fresh name inside the
// TMP directory, marked by a file that its run holds open without sharing,
// and removed at every end. A directory whose marker can be removed belongs
// to a run that is gone.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows/console_state.h"

namespace {

constexpr const char* kPrefix = "qlm-";
constexpr const char* kMarker = ".lock";

std::string privatePath;  // with its trailing separator, empty while there is none
HANDLE markerHandle = INVALID_HANDLE_VALUE;

// Removes a directory and everything below it; a link inside is removed
// itself, never followed.
void removeTree(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search =
        FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring inner = path + L"\\" + name;
            SetFileAttributesW(inner.c_str(), FILE_ATTRIBUTE_NORMAL);
            const DWORD kind = found.dwFileAttributes;
            if ((kind & FILE_ATTRIBUTE_DIRECTORY) != 0 && (kind & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                removeTree(inner);
            } else if ((kind & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveDirectoryW(inner.c_str());
            } else {
                DeleteFileW(inner.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

// The process number written in a private directory's name, 0 if none.
DWORD ownerOf(const std::wstring& name) {
    DWORD owner = 0;
    for (size_t at = 4; at < name.size() && name[at] >= L'0' && name[at] <= L'9'; ++at) {
        owner = owner * 10 + static_cast<DWORD>(name[at] - L'0');
    }
    return owner;
}

// A private directory is stale when its marker can be removed: a running
// run holds it open without sharing. Without a marker (a run that has only
// just made its directory) it is stale when the process named in it is
// gone; process numbers are taken again soon, so they decide nothing else.
bool isStale(const std::wstring& path, const std::wstring& name) {
    const std::wstring marker = path + L"\\" + wideText(kMarker);
    if (DeleteFileW(marker.c_str())) {
        return true;
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    const DWORD owner = ownerOf(name);
    HANDLE process = owner == 0 ? nullptr : OpenProcess(SYNCHRONIZE, FALSE, owner);
    if (process == nullptr) {
        return owner != 0;
    }
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return !running;
}

// Removes the private directories of earlier runs that ended without
// removing theirs (killed, or the machine went down).
void removeStaleDirectories(const std::wstring& parent) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW((parent + L"\\" + wideText(kPrefix) + L"*").c_str(), FindExInfoBasic,
                                     &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::wstring> stale;
    do {
        const std::wstring name = found.cFileName;
        const std::wstring path = parent + L"\\" + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && isStale(path, name)) {
            stale.push_back(path);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring& path : stale) {
        removeTree(path);
    }
}

}  // namespace

uint16_t makePrivateDirectory(const std::string& parentDirectory, std::string& made) {
    if (!privatePath.empty()) {
        made = privatePath;
        return 0;
    }
    std::wstring parent = parentDirectory.empty() ? std::wstring(L".") : widePath(parentDirectory);
    while (parent.size() > 1 && parent.back() == L'\\' && parent[parent.size() - 2] != L':') {
        parent.pop_back();
    }
    const DWORD attributes = GetFileAttributesW(parent.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        noteFailedPath(codePageText(parent));
        return 3;
    }
    removeStaleDirectories(parent);
    if (parent.back() == L'\\') {
        parent.pop_back();
    }
    std::string name;
    std::wstring path;
    for (int attempt = 0;; ++attempt) {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        const auto fresh = static_cast<unsigned long long>(counter.QuadPart) ^ (GetTickCount64() << 20);
        name = kPrefix + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(fresh % 1000000007ULL);
        path = parent + L"\\" + wideText(name);
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS || attempt >= 100) {
            noteFailedPath(codePageText(parent));
            return dosCodeOfSystemError(error);
        }
    }
    // Opened without sharing: no other run can remove it while this one
    // lives, and the stale sweep of a later run can once it has ended.
    HANDLE marker = CreateFileW((path + L"\\" + wideText(kMarker)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (marker == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        removeTree(path);
        return dosCodeOfSystemError(error);
    }
    markerHandle = marker;
    // The directory as the TMP setting spells it, so paths formed from it
    // keep the user's own prefix.
    std::string spelled = parentDirectory;
    char separator = '\\';
    if (!spelled.empty() && (spelled.back() == '/' || spelled.back() == '\\')) {
        separator = spelled.back();
    } else if (!spelled.empty() && spelled.back() != ':') {
        spelled += separator;
    }
    privatePath = spelled + name + separator;
    made = privatePath;
    return 0;
}

void removePrivateDirectory() {
    if (privatePath.empty()) {
        return;
    }
    if (markerHandle != INVALID_HANDLE_VALUE) {
        CloseHandle(markerHandle);
        markerHandle = INVALID_HANDLE_VALUE;
    }
    std::wstring path = widePath(privatePath);
    while (path.size() > 1 && path.back() == L'\\') {
        path.pop_back();
    }
    removeTree(path);
    privatePath.clear();
}
