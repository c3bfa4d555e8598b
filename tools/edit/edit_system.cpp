// The operating-system calls of the editor wrapper, on POSIX.
#include "tools/edit/edit_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// Writes all bytes to the descriptor.
bool writeAll(int fd, const std::string& bytes) {
    // write may take fewer bytes than it was given, so done counts what went out: of 10 bytes, if
    // the first call takes 4, the next starts at offset 4 with 6 left.
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The directory part of a path, "." when it has none.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // "notes.txt" gives ".", "/notes.txt" gives "/" and "/home/notes.txt" gives "/home"; without
    // the root case the second would come out empty.
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace

FileState readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    // Cleared first, so an empty file is present with no bytes. A missing file leaves error
    // untouched; a read that fails midway leaves the part already read in bytes.
    bytes.clear();
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT)
            return FileState::missing;
        error = std::strerror(errno);
        return FileState::unreadable;
    }
    char buffer[65536];
    while (true) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            close(fd);
            return FileState::unreadable;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return FileState::present;
}

bool writeNewFile(const std::string& path, const std::string& bytes, std::string& error) {
    // O_EXCL makes the call fail when the name already exists, so an existing file is never
    // overwritten.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    if (!ok)
        error = std::strerror(errno);
    // close can report a delayed write error, so it counts too, but it must not replace an earlier
    // reason.
    if (close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

bool replaceFile(const std::string& path, const std::string& bytes, std::string& error) {
    // The temporary file sits in the target's own directory because rename cannot cross file
    // systems. mkstemp fills in the X's in place, so the string then holds the real name.
    std::string temporary = directoryOf(path) + "/.qlm-edit-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat old {};
    mode_t mode = 0666;
    if (stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, hence the immediate restore. With 022 a new
        // file gets 0666 & ~022 = 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    // mkstemp creates the file with mode 0600, hence fchmod. fsync comes before the rename so that
    // the name does not point to data not yet on disk.
    bool ok = writeAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    if (!ok)
        error = std::strerror(errno);
    if (close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

std::string makeWorkDirectory(std::string& error) {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qlm-edit.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error = std::strerror(errno);
        return "";
    }
    return pattern;
}

void removeWorkDirectory(const std::string& directory, const std::string& file) {
    unlink(file.c_str());
    // Editors may leave a backup or swap file beside the copy; those go too.
    if (DIR* entries = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(entries)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                unlink((directory + "/" + name).c_str());
        }
        closedir(entries);
    }
    // rmdir removes only an empty directory, so it has to come last.
    rmdir(directory.c_str());
}

std::string editorCommand() {
    for (const char* name : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "vi";
}

int runEditorCommand(const std::string& command, const std::string& file) {
    std::cout.flush();
    std::cerr.flush();
    // QLM ignores these while an outside program runs; the editor gets them.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    // Ignored before the fork, so that Ctrl-C cannot end this process while the editor runs.
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    pid_t child = fork();
    if (child == 0) {
        // An ignored signal stays ignored across exec, so the child must restore the default
        // first.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        // With "vi -R" the script is vi -R "$1": the shell splits the command into words, while
        // the file arrives as $1 after "sh" as $0.
        std::string script = command + " \"$1\"";
        execl("/bin/sh", "sh", "-c", script.c_str(), "sh", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // Stays 127 when fork fails.
    int result = 127;
    if (child > 0) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status))
            result = WEXITSTATUS(status);
        // An end by SIGTERM (15) gives 143.
        if (WIFSIGNALED(status))
            result = 128 + WTERMSIG(status);
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return result;
}

bool waitForAnswerLine() {
    std::string line;
    // The text is dropped; a last line without a newline still counts as an answer.
    return static_cast<bool>(std::getline(std::cin, line));
}

void writeMessage(const std::string& text) {
    std::cerr << text << std::flush;
}
