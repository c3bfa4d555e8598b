// A scratch directory for one test: made under /tmp, removed with all its
// content at the end of the test, whatever permissions the test left on it.
#pragma once

#include <sys/types.h>

#include <string>

struct ScratchDirectory {
    std::string path;

    // Makes /tmp/qlm-TAG-XXXXXX; throws when no directory can be made.
    explicit ScratchDirectory(const std::string& tag);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Writes the bytes to the file below the directory; gives its path.
    std::string write(const std::string& name, const std::string& content = "x") const;
    // The same, and gives the file the permissions.
    std::string write(const std::string& name, const std::string& content, mode_t mode) const;
    // The bytes of the file below the directory ("" when there is none).
    std::string read(const std::string& name) const;
    // Whether the file or directory below the directory exists.
    bool exists(const std::string& name) const;
};
