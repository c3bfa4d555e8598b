// The run's private temporary directory: made with mkdtemp inside the TMP
// directory, marked by a lock file that its run holds, and removed at every
// end. A directory whose lock nobody holds belongs to a run that is gone.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr const char* kPrefix = "qlm-";
constexpr const char* kMarker = ".lock";

std::string privatePath;  // with its trailing "/", empty while there is none
int markerHandle = -1;

// Removes a directory and everything below it without following links.
void removeTree(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (struct dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            std::string inner = path + "/" + name;
            struct stat info {};
            if (lstat(inner.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                removeTree(inner);
            } else {
                unlink(inner.c_str());
            }
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

// The process number written in a private directory's name, 0 if none.
long ownerOf(const std::string& name) {
    size_t start = std::char_traits<char>::length(kPrefix);
    size_t dash = name.find('-', start);
    if (dash == std::string::npos) {
        return 0;
    }
    return std::strtol(name.substr(start, dash - start).c_str(), nullptr, 10);
}

// A private directory is stale when the process named in it is gone and
// nobody holds its marker's lock. Both are asked: a run that has just made
// its directory holds no lock yet, and a process number may be taken again.
bool isStale(const std::string& path, const std::string& name) {
    long owner = ownerOf(name);
    if (owner <= 0 || kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) {
        return false;
    }
    int handle = open((path + "/" + kMarker).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) {
        return true;
    }
    bool stale = flock(handle, LOCK_EX | LOCK_NB) == 0;
    close(handle);
    return stale;
}

// Removes the private directories of earlier runs that ended without
// removing theirs (killed, or the machine went down).
void removeStaleDirectories(const std::string& parent) {
    DIR* dir = opendir(parent.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.rfind(kPrefix, 0) != 0) {
            continue;
        }
        std::string path = parent + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
            isStale(path, name)) {
            stale.push_back(path);
        }
    }
    closedir(dir);
    for (const std::string& path : stale) {
        removeTree(path);
    }
}

}  // namespace

uint16_t makePrivateDirectory(const std::string& parentDirectory, std::string& made) {
    if (!privatePath.empty()) {
        made = privatePath;
        return 0;
    }
    std::string parent = parentDirectory.empty() ? std::string(".") : systemPath(parentDirectory);
    while (parent.size() > 1 && parent.back() == '/') {
        parent.pop_back();
    }
    struct stat info {};
    if (stat(parent.c_str(), &info) != 0) {
        int error = errno;
        noteFailedPath(parent);
        return error == ENOENT ? 3 : dosErrorCode(error);
    }
    if (!S_ISDIR(info.st_mode)) {
        noteFailedPath(parent);
        return 3;
    }
    removeStaleDirectories(parent);
    std::string pattern = parent + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        int error = errno;
        noteFailedPath(parent);
        return dosErrorCode(error);
    }
    std::string path = buffer.data();
    int handle =
        open((path + "/" + kMarker).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0 || flock(handle, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        if (handle >= 0) {
            close(handle);
        }
        removeTree(path);
        return dosErrorCode(error);
    }
    markerHandle = handle;
    // The directory as the TMP setting spells it, so paths formed from it
    // keep the user's own prefix.
    std::string spelled = parentDirectory;
    if (!spelled.empty() && spelled.back() != '/' && spelled.back() != '\\') {
        spelled += '/';
    }
    privatePath = spelled + path.substr(parent.size() + 1) + "/";
    made = privatePath;
    return 0;
}

void removePrivateDirectory() {
    if (privatePath.empty()) {
        return;
    }
    std::string path = systemPath(privatePath);
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    removeTree(path);
    if (markerHandle >= 0) {
        close(markerHandle);
        markerHandle = -1;
    }
    privatePath.clear();
}
