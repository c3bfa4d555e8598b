// A scratch directory for one test: made under the temporary directory,
// removed with all its content at the end of the test, whatever
// permissions the test left on it.
#pragma once

#include <string>

struct ScratchDirectory {
    std::string path;

    // Makes TMP/qlm-TAG-NNNN; throws when no directory can be made.
    explicit ScratchDirectory(const std::string& tag);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Writes the bytes to the file below the directory; gives its path.
    std::string write(const std::string& name, const std::string& content = "x") const;
    // The same, and gives the file the permissions (as chmod takes them).
    std::string write(const std::string& name, const std::string& content, unsigned mode) const;
    // The bytes of the file below the directory ("" when there is none).
    std::string read(const std::string& name) const;
    // Whether the file or directory below the directory exists.
    bool exists(const std::string& name) const;
};

// A fresh directory TMP/qlm-TAG-NNNN (with "/" separators); empty when none
// can be made.
std::string makeScratchDirectory(const std::string& tag);
// Removes a directory tree, making read-only directories writable first.
void removeTree(const std::string& path);
