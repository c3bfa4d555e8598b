// Scratch directory, input file and typed keys for the fuzz harnesses.
#include "fuzz/harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Stays empty until enterScratchDirectory has made and entered the directory, so the clean-up has
// nothing to delete before that.
std::string scratchDirectory;

// Removes the scratch directory when the program ends, however it ends.
void removeScratchDirectory() {
    if (!scratchDirectory.empty()) {
        std::error_code ignored;
        // Steps out first, so the process does not stand in the directory being deleted. The
        // error_code overloads report failures without throwing, as an exception leaving an exit
        // handler would terminate the program.
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(scratchDirectory, ignored);
    }
}

}  // namespace

// Call this before enterScratchDirectory: a relative INPUT path no longer resolves once the
// working directory has changed.
std::string readHarnessInput(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s INPUT\n", argc > 0 ? argv[0] : "harness");
        std::exit(2);
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        std::exit(2);
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string enterScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qlm-fuzz-XXXXXX";
    // mkdtemp overwrites the six X's in place, so from here on pattern holds the real name that
    // chdir, the clean-up and the caller use.
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
        std::perror("scratch directory");
        std::exit(2);
    }
    scratchDirectory = pattern;
    std::atexit(removeScratchDirectory);
    return pattern + "/";
}

void writeScratchFile(const std::string& name, const std::string& content) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Writes to the current directory, hence after enterScratchDirectory. Reading past the last key
// gives end of file.
void typeKeys(const std::string& keys) {
    writeScratchFile(".keys", keys);
    int fd = open(".keys", O_RDONLY);
    if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) {
        std::perror("keys");
        std::exit(2);
    }
    close(fd);
}
