// The run's private temporary directory: made with mkdtemp inside the TMP
// directory, marked by a lock file that its run holds, and removed at every
// end. A directory whose lock nobody holds belongs to a run that is gone.
// The TMP directory and the private directory are held open from the start,
// and everything in them is made, read and removed relative to those
// descriptors, never through a path: a link planted in the place of either
// is never followed.
#include "platform/posix/private_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr const char* kPrefix = "qlm-";
constexpr const char* kMarker = ".lock";

struct PrivateDirectory {
    std::string path;  // as the program spells it, with its trailing "/"; empty while there is none
    std::string name;  // its entry in the TMP directory
    int parent = -1;   // the TMP directory
    int handle = -1;   // the private directory
    int marker = -1;   // the marker file, whose lock the run holds
    struct stat made {};
};

PrivateDirectory privateDirectory;

// The names of the entries of the directory open at handle.
std::vector<std::string> entriesOf(int handle) {
    std::vector<std::string> names;
    int listing = dup(handle);
    DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
    if (dir == nullptr) {
        if (listing >= 0) {
            close(listing);
        }
        return names;
    }
    rewinddir(dir);
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

// Removes everything inside the directory open at handle; a directory in
// it is opened relative to it, without following a link, and emptied the
// same way.
void emptyDirectory(int handle) {
    for (const std::string& name : entriesOf(handle)) {
        if (unlinkat(handle, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) {
            continue;
        }
        int inner = openat(handle, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0) {
            emptyDirectory(inner);
            close(inner);
            unlinkat(handle, name.c_str(), AT_REMOVEDIR);
        }
    }
}

// Removes the entry of the parent directory when it is still the directory
// held open (emptied before): a link or another directory put in its place
// is left alone.
void removeEntryOf(int parent, const std::string& name, const struct stat& held) {
    struct stat now {};
    if (fstatat(parent, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(now.st_mode) &&
        now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
        unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }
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
bool isStale(int handle, const std::string& name) {
    long owner = ownerOf(name);
    if (owner <= 0 || kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) {
        return false;
    }
    int marker = openat(handle, kMarker, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (marker < 0) {
        return true;
    }
    bool stale = flock(marker, LOCK_EX | LOCK_NB) == 0;
    close(marker);
    return stale;
}

// Removes the private directories of earlier runs that ended without
// removing theirs (killed, or the machine went down). Each is opened
// without following a link before anything else is asked of it.
void removeStaleDirectories(int parent) {
    for (const std::string& name : entriesOf(parent)) {
        if (name.rfind(kPrefix, 0) != 0) {
            continue;
        }
        int handle = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (handle < 0) {
            continue;
        }
        struct stat info {};
        if (fstat(handle, &info) == 0 && info.st_uid == geteuid() && isStale(handle, name)) {
            emptyDirectory(handle);
            removeEntryOf(parent, name, info);
        }
        close(handle);
    }
}

// Whether the group holds no one but the user: the user's own group, named
// as the user.
bool groupIsTheUsersAlone(gid_t group) {
    const struct passwd* user = getpwuid(geteuid());
    const struct group* entry = getgrgid(group);
    if (user == nullptr || entry == nullptr || user->pw_gid != group ||
        std::strcmp(entry->gr_name, user->pw_name) != 0) {
        return false;
    }
    for (char** member = entry->gr_mem; *member != nullptr; ++member) {
        if (std::strcmp(*member, user->pw_name) != 0) {
            return false;
        }
    }
    return true;
}

// Whether another user may rename or replace the entries of the directory:
// one that others may write to without the sticky bit.
bool othersMayReplaceEntries(const struct stat& info) {
    if ((info.st_mode & S_ISVTX) != 0) {
        return false;
    }
    if ((info.st_mode & S_IWOTH) != 0) {
        return true;
    }
    if ((info.st_mode & S_IWUSR) != 0 && info.st_uid != geteuid() && info.st_uid != 0) {
        return true;
    }
    return (info.st_mode & S_IWGRP) != 0 && !groupIsTheUsersAlone(info.st_gid);
}

// Opens a directory to work in: for reading, or (without the right to
// list it) only as a place to make and remove entries.
int openDirectory(const std::string& path) {
    int handle = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0 && errno == EACCES) {
        handle = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    return handle;
}

// Closes what is held and forgets the directory.
void forgetPrivateDirectory() {
    for (int* handle : {&privateDirectory.marker, &privateDirectory.handle, &privateDirectory.parent}) {
        if (*handle >= 0) {
            close(*handle);
        }
    }
    privateDirectory = PrivateDirectory{};
}

}  // namespace

uint16_t makePrivateDirectory(const std::string& parentDirectory, std::string& made) {
    if (!privateDirectory.path.empty()) {
        made = privateDirectory.path;
        return 0;
    }
    std::string parentPath = parentDirectory.empty() ? std::string(".") : systemPath(parentDirectory);
    while (parentPath.size() > 1 && parentPath.back() == '/') {
        parentPath.pop_back();
    }
    int parent = openDirectory(parentPath);
    if (parent < 0) {
        int error = errno;
        noteFailedPath(parentPath);
        return error == ENOENT || error == ENOTDIR ? 3 : dosErrorCode(error);
    }
    struct stat info {};
    const bool known = fstat(parent, &info) == 0;
    const int statusError = errno;
    if (!known || othersMayReplaceEntries(info)) {
        close(parent);
        noteFailedPath(parentPath);
        return known ? kTmpDirectoryShared : dosErrorCode(statusError);
    }
    removeStaleDirectories(parent);
    std::string pattern = parentPath + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        int error = errno;
        close(parent);
        noteFailedPath(parentPath);
        return dosErrorCode(error);
    }
    privateDirectory.parent = parent;
    privateDirectory.name = std::string(buffer.data()).substr(parentPath.size() + 1);
    // Opened at once, relative to the TMP directory held, and checked to be
    // the directory mkdtemp made for this user alone (no access for others).
    const char* name = privateDirectory.name.c_str();
    privateDirectory.handle = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat& held = privateDirectory.made;
    if (privateDirectory.handle < 0 || fstat(privateDirectory.handle, &held) != 0 ||
        held.st_uid != geteuid() || (held.st_mode & 077) != 0) {
        int error = privateDirectory.handle < 0 ? errno : EACCES;
        noteFailedPath(buffer.data());
        forgetPrivateDirectory();
        return dosErrorCode(error);
    }
    privateDirectory.marker =
        openat(privateDirectory.handle, kMarker, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (privateDirectory.marker < 0 || flock(privateDirectory.marker, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        emptyDirectory(privateDirectory.handle);
        removeEntryOf(parent, privateDirectory.name, held);
        forgetPrivateDirectory();
        return dosErrorCode(error);
    }
    // The directory as the TMP setting spells it, so paths formed from it
    // keep the user's own prefix.
    std::string spelled = parentDirectory;
    if (!spelled.empty() && spelled.back() != '/' && spelled.back() != '\\') {
        spelled += '/';
    }
    privateDirectory.path = spelled + privateDirectory.name + "/";
    made = privateDirectory.path;
    return 0;
}

void removePrivateDirectory() {
    if (privateDirectory.path.empty()) {
        return;
    }
    emptyDirectory(privateDirectory.handle);
    removeEntryOf(privateDirectory.parent, privateDirectory.name, privateDirectory.made);
    forgetPrivateDirectory();
}

int privateDirectoryEntry(const std::string& path, std::string& name) {
    const std::string& prefix = privateDirectory.path;
    if (prefix.empty() || path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
        path.find_first_of("/\\", prefix.size()) != std::string::npos) {
        return -1;
    }
    name = path.substr(prefix.size());
    return name == "." || name == ".." ? -1 : privateDirectory.handle;
}
