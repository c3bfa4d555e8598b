// One run per request file at a time: an exclusive LockFileEx on a lock
// file beside the request file, held until the process ends.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/windows/console_state.h"

namespace {

// The handle that holds the run lock; not closed before the end, so the
// lock lasts as long as the process.
HANDLE lockHandle = INVALID_HANDLE_VALUE;

HANDLE openLockFile(const std::string& path, DWORD access, DWORD disposition) {
    // FILE_FLAG_OPEN_REPARSE_POINT: a link planted as the lock file is
    // locked itself, never created through; the file is never written.
    return CreateFileW(widePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

// The byte locked: far beyond any content, since a lock on Windows also
// stops reads and writes through other handles (this run's own appends to a
// guarded request file among them) where it lies.
constexpr DWORD kLockedOffsetHigh = 0x7FFFFFFF;

uint16_t lockRunFile(const std::string& path, const std::string& guarded) {
    if (lockHandle != INVALID_HANDLE_VALUE) {
        return 0;
    }
    std::string opened = path;
    HANDLE handle = openLockFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        // A text directory that cannot be written to: an existing lock file
        // is locked for reading.
        handle = openLockFile(path, GENERIC_READ, OPEN_EXISTING);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
            // Without one, the guarded file itself, which records may still
            // be appended to; when it cannot be written either, no run can
            // write anything there and there is nothing to guard.
            opened = guarded;
            handle = openLockFile(guarded, GENERIC_READ | FILE_APPEND_DATA, OPEN_EXISTING);
            if (handle == INVALID_HANDLE_VALUE &&
                (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_ACCESS_DENIED)) {
                return 0;
            }
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        noteFailedPath(systemPath(opened));
        // OPEN_ALWAYS: a missing file means a missing directory on the way.
        return error == ERROR_FILE_NOT_FOUND ? 3 : dosCodeOfSystemError(error);
    }
    OVERLAPPED at{};
    at.OffsetHigh = kLockedOffsetHigh;
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
            return kRunLockBusy;
        }
        noteFailedPath(systemPath(opened));
        return dosCodeOfSystemError(error);
    }
    lockHandle = handle;
    return 0;
}

void unlockRunFile() {
    if (lockHandle != INVALID_HANDLE_VALUE) {
        CloseHandle(lockHandle);
        lockHandle = INVALID_HANDLE_VALUE;
    }
}
