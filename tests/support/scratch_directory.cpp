// The scratch directory of a test and the files in it.
#include "tests/support/scratch_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

// Makes a uniquely named directory under /tmp, lays files in it, reads them back, and removes the
// whole tree when the object is destroyed. The constructor sets path, and the other methods join
// names to it with a slash, so a name may contain subdirectories, but these have to exist before a
// file is written there.
ScratchDirectory::ScratchDirectory(const std::string& tag) {
    std::string pattern = "/tmp/qlm-" + tag + "-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable buffer ending in NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch directory: " + std::string(std::strerror(errno)));
    }
    path = name.data();
}

// Permissions are given back first: some tests take them away to see errors.
ScratchDirectory::~ScratchDirectory() {
    std::string command = "chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "cannot remove " << path;
    }
}

std::string ScratchDirectory::write(const std::string& name, const std::string& content) const {
    std::string file = path + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is returned.
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

std::string ScratchDirectory::write(const std::string& name, const std::string& content, mode_t mode) const {
    std::string file = write(name, content);
    // The mode comes after the content, so even a read-only file can be filled first.
    chmod(file.c_str(), mode);
    return file;
}

std::string ScratchDirectory::read(const std::string& name) const {
    std::ifstream in(path + "/" + name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool ScratchDirectory::exists(const std::string& name) const {
    return std::filesystem::exists(path + "/" + name);
}
