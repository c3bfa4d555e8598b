// The scratch directory of a test and the files in it.
#include "tests/support/scratch_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

// Makes a randomly named directory for a test, writes and reads files in it by relative name, and
// deletes the whole tree when the owning object is destroyed. The constructor stores the path that
// the file methods put before each name, and the destructor hands it to removeTree. Failure to
// make a directory comes back as an empty path, which the constructor turns into an exception.
std::string makeScratchDirectory(const std::string& tag) {
    std::error_code error;
    const char* base = std::getenv("TMPDIR");
    const fs::path parent =
        base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path(error);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = parent / ("qlm-" + tag + "-" + std::to_string(random() % 1000000000));
        // False also when the name is already taken, so an existing directory is never adopted and
        // another number is drawn.
        if (fs::create_directory(candidate, error)) {
            fs::permissions(candidate, fs::perms::owner_all, error);
            return candidate.generic_string();
        }
    }
    return {};
}

void removeTree(const std::string& path) {
    std::error_code error;
    // The status is that of a link itself, so a link to a directory is not descended into.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::exists(status)) {
        return;
    }
    if (fs::is_directory(status)) {
        // Listing needs read and search permission, and removing the entries needs write, so this
        // comes before both.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
        // Names are gathered first so that nothing is deleted while the iterator is open.
        std::vector<std::string> inside;
        for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
            inside.push_back(entry.path().string());
        }
        for (const std::string& entry : inside) {
            removeTree(entry);
        }
    } else {
        // A read-only file stands in the way of its removal on some systems.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
    }
    fs::remove(path, error);
}

ScratchDirectory::ScratchDirectory(const std::string& tag) : path(makeScratchDirectory(tag)) {
    if (path.empty()) {
        throw std::runtime_error("cannot make a scratch directory for " + tag);
    }
}

// Permissions are given back first: some tests take them away to see errors.
ScratchDirectory::~ScratchDirectory() {
    removeTree(path);
}

std::string ScratchDirectory::write(const std::string& name, const std::string& content) const {
    std::string file = path + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

std::string ScratchDirectory::write(const std::string& name, const std::string& content,
                                    unsigned mode) const {
    // Content goes in before the mode, so a mode such as 0444 does not block this write.
    std::string file = write(name, content);
    std::error_code ignored;
    fs::permissions(file, fs::perms(mode), ignored);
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
