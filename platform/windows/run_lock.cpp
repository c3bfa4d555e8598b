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

uint16_t lockRunFile(const std::string& path) {
    if (lockHandle != INVALID_HANDLE_VALUE) {
        return 0;
    }
    HANDLE handle = openLockFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        // A text directory that cannot be written to: an existing lock file
        // is locked for reading; without one no run can write there, so
        // there is nothing to guard.
        handle = openLockFile(path, GENERIC_READ, OPEN_EXISTING);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
            return 0;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        noteFailedPath(systemPath(path));
        // OPEN_ALWAYS: a missing file means a missing directory on the way.
        return error == ERROR_FILE_NOT_FOUND ? 3 : dosCodeOfSystemError(error);
    }
    OVERLAPPED whole{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                    &whole)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
            return kRunLockBusy;
        }
        noteFailedPath(systemPath(path));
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
