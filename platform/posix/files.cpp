// Files on POSIX: DOS-style name lookup, raw handles, errno to DOS codes,
// free space, deletion, and the date and time.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include "platform/platform.h"
#include "platform/posix/console_state.h"
#include "platform/posix/private_directory.h"

namespace {

// The path each open handle was opened with, for the report of a failed
// read, write or close.
std::map<int, std::string> handlePaths;

// Notes the path of a handle whose operation failed.
void noteFailedHandle(int handle) {
    // A handle that did not come from openFileHandle, such as the mkstemp one in
    // replaceFileContents, has no entry here and is reported with an empty path.
    auto known = handlePaths.find(handle);
    noteFailedPath(known == handlePaths.end() ? std::string() : known->second);
}

// Folds A to Z only; bytes of 0x80 and above must be equal. Both strings must also end together,
// so "log" does not match "log1".
bool sameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

// lstat, so that a link whose target is missing still counts as an existing name and is not
// swapped for a case match.
bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The entry of directory whose name equals name without regard to ASCII
// case (the smallest in byte order when several do), or name itself.
std::string matchInDirectory(const std::string& directory, const std::string& name) {
    // resolvePath passes an empty directory for the first part of a relative path, which means the
    // current directory.
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        return name;
    }
    std::string found;
    while (struct dirent* entry = readdir(dir)) {
        // readdir gives entries in no fixed order; taking the smallest makes the choice
        // repeatable, "README" before "Readme".
        if (sameIgnoringCase(name, entry->d_name) && (found.empty() || found > entry->d_name)) {
            found = entry->d_name;
        }
    }
    closedir(dir);
    return found.empty() ? name : found;
}

// The path with "\" as "/", each missing component replaced by its
// case-insensitive match; the last one only when matchLast is set.
std::string resolvePath(const std::string& path, bool matchLast) {
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // A path that exists exactly as spelled wins over case variants, and no directory has to be
    // scanned for it.
    if (slashed.empty() || exists(slashed)) {
        return slashed;
    }
    std::string resolved;
    size_t start = 0;
    if (slashed[0] == '/') {
        resolved = "/";
        start = 1;
    }
    // With data/log.txt on disk, "Data\LOG.TXT" runs as follows: "Data" is sought in the current
    // directory and gives "data/", then "LOG.TXT" is sought in "data/" and gives "data/log.txt".
    // Each part is looked up in the directory already resolved before it, so the order matters.
    while (start <= slashed.size()) {
        size_t end = slashed.find('/', start);
        bool last = end == std::string::npos;
        if (last) {
            end = slashed.size();
        }
        std::string part = slashed.substr(start, end - start);
        // Empty parts (from a doubled or trailing slash), "." and ".." are copied unchanged.
        // Without matchLast the final name keeps the caller's letter case, while the directories
        // before it are still matched.
        if (!part.empty() && part != "." && part != ".." && (matchLast || !last) &&
            !exists(resolved + part)) {
            part = matchInDirectory(resolved, part);
        }
        resolved += part;
        if (!last) {
            resolved += '/';
        }
        start = end + 1;
        if (last) {
            break;
        }
    }
    return resolved;
}

// The status of what the path names without following a link at its end:
// inside the private directory relative to it, elsewhere by the path.
bool statusOf(const std::string& path, struct stat& info) {
    std::string name;
    if (int directory = privateDirectoryEntry(path, name); directory >= 0) {
        return fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    }
    return lstat(systemPath(path).c_str(), &info) == 0;
}

// The path as a report names it: the program's spelling, "\" as "/".
std::string spelledPath(const std::string& path) {
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return slashed;
}

// 3 instead of 2 when the directory that should hold the file is missing.
uint16_t missingCode(const std::string& systemName) {
    // Meant for a path that has just failed with ENOENT. For "out/log.txt" the result is 3 when
    // "out" is missing, else 2; a bare name or one directly under "/" has no directory to miss.
    // The stat may overwrite errno, so a caller must have read it before.
    size_t slash = systemName.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return 2;
    }
    struct stat info {};
    return stat(systemName.substr(0, slash).c_str(), &info) == 0 ? 2 : 3;
}

}  // namespace

std::string systemPath(const std::string& path) {
    return resolvePath(path, true);
}

// ENOENT becomes 2 here, since errno does not tell which part of the path is missing; callers that
// hold the path use missingCode for that. Errors not listed share 5 with a refused access.
uint16_t dosErrorCode(int errnoValue) {
    switch (errnoValue) {
        case 0:
            return 0;
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EEXIST:
            return 5;
        case EBADF:
            return 6;
        case ENOMEM:
            return 8;
        case ENOSPC:
        case EIO:
        case EFBIG:
        case EDQUOT:
            return 101;
        default:
            return 5;
    }
}

int32_t freeDiskSpace(const std::string& path) {
    std::string target = systemPath(path);
    struct statvfs info {};
    // The path may name a file that is yet to be created. Then its directory is asked instead:
    // "out/new.dat" falls back to "out/", a bare name to ".".
    if (target.empty() || statvfs(target.c_str(), &info) != 0) {
        size_t slash = target.find_last_of('/');
        target = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
        if (statvfs(target.c_str(), &info) != 0) {
            return -1;
        }
    }
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. Widening before
    // the multiplication keeps the product from overflowing a 32-bit type.
    unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    // The result is capped at 2147483647, so 8 GiB free reads as just under 2 GiB; -1 is kept for
    // a failed query.
    return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
}

void deleteFile(const std::string& path, std::source_location where) {
    std::string name;
    if (int directory = privateDirectoryEntry(path, name); directory >= 0) {
        if (unlinkat(directory, name.c_str(), 0) != 0) {
            noteFailedPath(spelledPath(path));
            runTimeError(dosErrorCode(errno), where);
        }
        return;
    }
    // The name is matched without regard to case, so asking for "LOG.TXT" removes "log.txt" when
    // no exact match exists. unlink removes a link itself and leaves its target.
    std::string target = systemPath(path);
    if (unlink(target.c_str()) != 0) {
        noteFailedPath(target);
        uint16_t code = errno == ENOENT ? missingCode(target) : dosErrorCode(errno);
        runTimeError(code, where);
    }
}

uint16_t openFileHandle(const std::string& path, OpenMode mode, int& handle) {
    checkPendingSignal();
    // Stays -1 on each failing return; a valid handle goes out only together with the result 0.
    handle = -1;
    // Close-on-exec keeps the handle from being inherited by programs that the run starts.
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::read:
            flags |= O_RDONLY;
            break;
        case OpenMode::append:
            flags |= O_WRONLY | O_APPEND;
            break;
        case OpenMode::create:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case OpenMode::appendOrCreate:
            flags |= O_WRONLY | O_APPEND | O_CREAT;
            break;
        case OpenMode::createNew:
            flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
            break;
        case OpenMode::appendNoFollow:
            flags |= O_WRONLY | O_APPEND | O_NOFOLLOW;
            break;
    }
    if (path.empty()) {
        noteFailedPath(path);
        return 2;
    }
    // A file of the private directory is reached through its descriptor,
    // and a link in its place is never followed. Elsewhere createNew also
    // looks for the name in any letter case: a file that differs only in
    // case is one the user would take for the same.
    std::string name;
    const int directory = privateDirectoryEntry(path, name);
    // For createNew the case match makes O_EXCL effective across spellings: with "Log.txt"
    // present, a request for "log.txt" resolves to "Log.txt" and fails with EEXIST. Plain create
    // keeps the final name as given.
    const std::string target =
        directory >= 0 ? spelledPath(path) : resolvePath(path, mode != OpenMode::create);
    int fd = directory >= 0 ? openat(directory, name.c_str(), flags | O_NOFOLLOW, 0666)
                            : open(target.c_str(), flags, 0666);
    // open reports EEXIST only for O_EXCL, thus for createNew. The separate code 80 tells a taken
    // name from a refused access, which dosErrorCode would merge into 5.
    if (fd < 0 && errno == EEXIST) {
        return 80;
    }
    if (fd < 0) {
        // Saved first, because the calls below may change errno.
        int error = errno;
        noteFailedPath(target);
        return error == ENOENT && directory < 0 ? missingCode(target) : dosErrorCode(error);
    }
    struct stat info {};
    // Opening a directory read-only succeeds on POSIX, so it has to be turned away here, with the
    // code that EISDIR gives for the writing modes.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        noteFailedPath(target);
        return 5;
    }
    handle = fd;
    // Assignment, not insert: the system reuses handle numbers, and the latest path must replace
    // an older one.
    handlePaths[fd] = target;
    noteFailedPath("");
    return 0;
}

namespace {

// A read that is tried again when a signal cuts it short; from the offset
// when it is not negative, else from the file position.
uint16_t readRetrying(int handle, int64_t offset, char* buffer, size_t size, size_t& count) {
    checkPendingSignal();
    count = 0;
    for (;;) {
        // pread leaves the file position where it was, so reads by offset do not disturb
        // sequential reads on the same handle.
        ssize_t got =
            offset < 0 ? read(handle, buffer, size) : pread(handle, buffer, size, static_cast<off_t>(offset));
        if (got >= 0) {
            // A short read is returned as it is, and 0 bytes with result 0 means the end of the
            // file; the caller has to look at count.
            count = static_cast<size_t>(got);
            return 0;
        }
        if (errno != EINTR) {
            int error = errno;
            noteFailedHandle(handle);
            return error == EBADF ? 6 : 100;
        }
        // After an interrupted read a pending Ctrl-C ends the run here; for other signals the read
        // starts again.
        checkPendingSignal();
    }
}

}  // namespace

uint16_t readFileHandleAt(int handle, int64_t offset, char* buffer, size_t size, size_t& count) {
    // readRetrying takes a negative offset to mean the current position, so it is raised to 0
    // here; otherwise an offset of -5 would read from, and move, that position.
    return readRetrying(handle, offset < 0 ? 0 : offset, buffer, size, count);
}

uint16_t readFileHandle(int handle, char* buffer, size_t size, size_t& count) {
    return readRetrying(handle, -1, buffer, size, count);
}

uint16_t writeFileHandle(int handle, const char* data, size_t size) {
    checkPendingSignal();
    // write may take only part of the data. If 4096 of 10000 bytes go out, the next round starts
    // 4096 further on with 5904 left. A size of 0 succeeds without a call.
    while (size > 0) {
        ssize_t put = write(handle, data, size);
        if (put < 0) {
            if (errno == EINTR) {
                checkPendingSignal();
                continue;
            }
            int error = errno;
            noteFailedHandle(handle);
            return error == EBADF ? 6 : 101;
        }
        // Counted as a failure, because with no progress the loop would not end.
        if (put == 0) {
            noteFailedHandle(handle);
            return 101;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return 0;
}

uint16_t seekFileHandle(int handle, int64_t offset) {
    // A position past the end is accepted; the file grows only when something is written there.
    if (lseek(handle, static_cast<off_t>(offset), SEEK_SET) >= 0) {
        return 0;
    }
    int error = errno;
    noteFailedHandle(handle);
    return dosErrorCode(error);
}

int64_t fileHandleSize(int handle) {
    struct stat info {};
    return fstat(handle, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

uint16_t truncateFileHandle(int handle, int64_t size) {
    // Also lengthens: a size beyond the end fills the gap with zero bytes. The file position does
    // not move.
    if (ftruncate(handle, static_cast<off_t>(size)) == 0) {
        return 0;
    }
    int error = errno;
    noteFailedHandle(handle);
    return dosErrorCode(error);
}

uint16_t closeFileHandle(int handle) {
    int result = close(handle);
    int error = errno;
    // An interrupted close counts as done. On Linux the descriptor is already released by then,
    // and a second close could hit another file that has got the same number.
    if (result != 0 && error != EINTR) {
        noteFailedHandle(handle);
    }
    // Erased after noteFailedHandle, which still needs the path, and erased even when the close
    // failed, since the number may be given out again.
    handlePaths.erase(handle);
    if (result != 0 && error != EINTR) {
        return error == EBADF ? 6 : 101;
    }
    return 0;
}

bool directoryExists(const std::string& directory) {
    struct stat info {};
    return stat(systemPath(directory.empty() ? std::string(".") : directory).c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

bool directoryWritable(const std::string& directory) {
    std::string target = systemPath(directory.empty() ? std::string(".") : directory);
    // Creating an entry in a directory takes both write and search permission.
    return directoryExists(directory) && access(target.c_str(), W_OK | X_OK) == 0;
}

int64_t fileSize(const std::string& path) {
    struct stat info {};
    std::string name;
    if (int directory = privateDirectoryEntry(path, name); directory >= 0) {
        // In the private directory a link is never followed.
        return fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
                   ? static_cast<int64_t>(info.st_size)
                   : -1;
    }
    // Outside the private directory links are followed, so this is the size of the target. A
    // missing path, a directory or a device gives -1, which keeps it apart from an empty file's 0.
    if (path.empty() || stat(systemPath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return static_cast<int64_t>(info.st_size);
}

bool isPlainRegularFile(const std::string& path) {
    struct stat info {};
    // statusOf does not follow a final link, so a link to a regular file gives false.
    return !path.empty() && statusOf(path, info) && S_ISREG(info.st_mode);
}

bool pathIsTaken(const std::string& path) {
    struct stat info {};
    // A link whose target is missing still takes its name, and true is returned for it.
    return !path.empty() && statusOf(path, info);
}

// Inode numbers are unique only within one file system, so the device is compared too. Hard links,
// symbolic links and different spellings of one file all give true. False also comes back when
// either path cannot be examined, so it does not prove two distinct files.
bool sameFile(const std::string& first, const std::string& second) {
    struct stat one {};
    struct stat other {};
    return !first.empty() && !second.empty() && stat(systemPath(first).c_str(), &one) == 0 &&
           stat(systemPath(second).c_str(), &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

DateOfToday currentDate() {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, while tm_wday is passed on with 0 for Sunday.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

TimeOfDay currentTime() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    // Nanoseconds cut down to hundredths: 987654321 becomes 98. Both parts come from one clock
    // reading, so the second and its fraction belong together.
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

uint16_t makeDirectories(const std::string& path, bool& made) {
    made = false;
    std::string target = systemPath(path);
    // With a trailing slash left on, "a/b/" would split into "a/b" and nothing; the recursion
    // would create "a/b" and this call would then leave made false. A lone "/" is kept.
    while (target.size() > 1 && target.back() == '/') {
        target.pop_back();
    }
    struct stat info {};
    if (stat(target.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? 0 : 5;
    }
    const size_t slash = target.find_last_of('/');
    // Parents are created first, by recursion: for "a/b/c" with only "a" present, "a/b" is made
    // and then "c". Whether a parent was made is dropped, as made speaks for the last directory
    // alone.
    if (slash != std::string::npos && slash > 0) {
        bool above = false;
        if (uint16_t result = makeDirectories(target.substr(0, slash), above); result != 0) {
            return result;
        }
    }
    if (mkdir(target.c_str(), 0700) != 0) {
        // The name appeared between the stat above and this call. That is a success, but made
        // stays false because this call did not create it.
        return errno == EEXIST ? 0 : dosErrorCode(errno);
    }
    made = true;
    return 0;
}

FileIdentity fileIdentity(const std::string& path) {
    FileIdentity identity;
    if (path.empty()) {
        return identity;
    }
    // O_NONBLOCK: a FIFO put in the file's place must not hold the run.
    const int handle =
        open(systemPath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        // Other errors show that something holds the name: ELOOP for a link, because of
        // O_NOFOLLOW, or EACCES for a file that may not be read.
        identity.present = errno != ENOENT && errno != ENOTDIR;
        return identity;
    }
    struct stat info {};
    identity.present = true;
    // Asked of the open handle, not of the path, so the numbers belong to the very file that was
    // opened even if the name is replaced meanwhile.
    if (fstat(handle, &info) == 0 && S_ISREG(info.st_mode)) {
        identity.regular = true;
        identity.device = static_cast<uint64_t>(info.st_dev);
        identity.inode = static_cast<uint64_t>(info.st_ino);
    }
    close(handle);
    return identity;
}

// Gives the path unchanged when it is not a link, the full resolved path when it is one, and an
// empty string when nothing is there or the link leads nowhere.
std::string linkTarget(const std::string& path) {
    const std::string target = systemPath(path);
    struct stat info {};
    if (target.empty() || lstat(target.c_str(), &info) != 0) {
        return "";
    }
    // A link in a directory on the way is passed through by every call; only
    // a link in the last place would be replaced by a rename.
    if (!S_ISLNK(info.st_mode)) {
        return path;
    }
    // Given a null buffer, realpath allocates the result, which has to be freed once it is copied.
    char* resolved = realpath(target.c_str(), nullptr);
    if (resolved == nullptr) {
        return "";
    }
    std::string found(resolved);
    free(resolved);
    return found;
}

uint16_t copyFileMode(const std::string& from, int handle) {
    struct stat info {};
    if (stat(systemPath(from).c_str(), &info) != 0) {
        return dosErrorCode(errno);
    }
    // The mask drops the file type bits: 0100644 becomes 0644. fchmod is not subject to the umask,
    // so the mode arrives exactly.
    return fchmod(handle, info.st_mode & 07777) == 0 ? 0 : dosErrorCode(errno);
}

uint16_t syncFileHandle(int handle) {
    // Unlike the read and write loops, this one makes no checkPendingSignal call: an interrupted
    // flush is simply repeated.
    while (fsync(handle) != 0) {
        if (errno != EINTR) {
            return errno == EBADF ? 6 : 101;
        }
    }
    return 0;
}

uint16_t renameFile(const std::string& from, const std::string& to) {
    const std::string target = systemPath(to);
    if (rename(systemPath(from).c_str(), target.c_str()) != 0) {
        // A missing source ends up here too; the result is then 3 only when the target's directory
        // is missing as well, else 2.
        return errno == ENOENT ? missingCode(target) : dosErrorCode(errno);
    }
    // The new name lasts only once its directory reaches the disk; a
    // directory that cannot be flushed keeps the rename all the same.
    size_t slash = target.find_last_of('/');
    // The slash is kept so that a target directly under "/" gives "/" and not an empty name.
    std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    int handle = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        fsync(handle);
        close(handle);
    }
    return 0;
}

uint16_t replaceFileContents(const std::string& path, const std::string& text) {
    // A link is followed, so that the file it names is the one replaced.
    char* resolved = realpath(systemPath(path).c_str(), nullptr);
    if (resolved == nullptr) {
        return dosErrorCode(errno);
    }
    const std::string target = resolved;
    free(resolved);
    struct stat info {};
    if (stat(target.c_str(), &info) != 0) {
        return dosErrorCode(errno);
    }
    // The temporary file stands beside the target because rename cannot cross file systems.
    // mkstemp writes the chosen name over the six X's in this string, which the rename and the
    // unlink below then use.
    std::string temporary = target + ".XXXXXX";
    int handle = mkstemp(temporary.data());
    if (handle < 0) {
        return dosErrorCode(errno);
    }
    uint16_t result = writeFileHandle(handle, text.data(), text.size());
    // mkstemp creates the file for its owner alone, so the old file's permissions are put on
    // before it takes the name.
    if (result == 0 && fchmod(handle, info.st_mode & 07777) != 0) {
        result = dosErrorCode(errno);
    }
    if (result == 0) {
        // Flushed before the rename, so that after a crash the name does not stand for contents
        // that never reached the disk.
        result = syncFileHandle(handle);
    }
    // close comes first in the condition so that it runs even after a failed step; its own error
    // counts only when no earlier one is held.
    if (close(handle) != 0 && result == 0) {
        result = dosErrorCode(errno);
    }
    if (result == 0) {
        result = renameFile(temporary, target);
    }
    // On a failure at any step after mkstemp the temporary file is removed and the target keeps
    // its old contents.
    if (result != 0) {
        unlink(temporary.c_str());
    }
    return result;
}
