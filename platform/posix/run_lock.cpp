// One run per request file at a time: an exclusive flock on a lock file
// beside the request file (on the request file itself where no lock file
// can be made), held until the process ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"

namespace {

// The descriptor that holds the run lock; -1 while none is held. It is not
// closed before the end, so the lock lasts as long as the process.
int lockHandle = -1;

}  // namespace

uint16_t lockRunFile(const std::string& path, const std::string& guarded) {
    if (lockHandle >= 0) {
        return 0;
    }
    // O_NOFOLLOW: a link planted as the lock file must not be created
    // through; the file is never truncated or written.
    const std::string target = systemPath(path);
    int handle = open(target.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    std::string opened = target;
    if (handle < 0 && (errno == EACCES || errno == EROFS)) {
        // A text directory that cannot be written to: an existing lock file
        // is locked for reading.
        handle = open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (handle < 0 && errno == ENOENT) {
            // Without one, the guarded file itself, which records may still
            // be appended to; when it cannot be written either, no run can
            // write anything there and there is nothing to guard.
            opened = systemPath(guarded);
            handle = open(opened.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
            if (handle < 0 && (errno == ENOENT || errno == EACCES || errno == EPERM || errno == EROFS)) {
                return 0;
            }
        }
    }
    if (handle < 0) {
        // O_CREAT: a missing file means a missing directory on the way.
        int error = errno;
        noteFailedPath(opened);
        return error == ENOENT ? 3 : dosErrorCode(error);
    }
    while (flock(handle, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        int error = errno;
        close(handle);
        if (error != EWOULDBLOCK) {
            noteFailedPath(opened);
        }
        return error == EWOULDBLOCK ? kRunLockBusy : dosErrorCode(error);
    }
    lockHandle = handle;
    return 0;
}

void unlockRunFile() {
    if (lockHandle >= 0) {
        close(lockHandle);
        lockHandle = -1;
    }
}
