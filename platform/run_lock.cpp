// One run per request file at a time: an exclusive flock on a lock file
// beside the request file, held until the process ends.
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

uint16_t lockRunFile(const std::string& path) {
    if (lockHandle >= 0) {
        return 0;
    }
    // O_NOFOLLOW: a link planted as the lock file must not be created
    // through; the file is never truncated or written.
    int handle = open(systemPath(path).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (handle < 0) {
        // O_CREAT: a missing file means a missing directory on the way.
        int error = errno;
        noteFailedPath(systemPath(path));
        return error == ENOENT ? 3 : dosErrorCode(error);
    }
    while (flock(handle, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        int error = errno;
        close(handle);
        if (error != EWOULDBLOCK) {
            noteFailedPath(systemPath(path));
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
