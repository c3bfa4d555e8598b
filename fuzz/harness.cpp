// The fuzz harnesses' loop over inputs: the scratch directory, the typed
// keys, the program's end caught, and the state of the program and of the
// scratch directory reset before each input.
#include "fuzz/harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <vector>

#include "console/run_config.h"
#include "console/text_file.h"
#include "host/connection.h"
#include "host/main_menu.h"
#include "host/message_store.h"
#include "host/reader.h"
#include "launcher/converter.h"
#include "launcher/definition_file.h"
#include "platform/platform.h"

#ifdef __AFL_FUZZ_TESTCASE_LEN
__AFL_FUZZ_INIT();
#endif

namespace {

// Inputs one process takes from the fuzzer before it is started afresh.
constexpr unsigned kInputsPerProcess = 10000;

std::string scratchDirectory;
pid_t scratchOwner = 0;

// The program's end, thrown from its exit handler back to the loop.
struct InputEnded {
    int exitCode;
};

// Removes the scratch directory when the process that made it ends (the
// fuzzer's processes forked from it share it and leave it alone).
void removeScratchDirectory() {
    if (!scratchDirectory.empty() && getpid() == scratchOwner) {
        std::error_code ignored;
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(scratchDirectory, ignored);
    }
}

void makeScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qlm-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("scratch directory");
        std::exit(2);
    }
    scratchDirectory = pattern;
    scratchOwner = getpid();
    std::atexit(removeScratchDirectory);
}

// Back in the scratch directory with nothing in it; a harness that cannot
// clear it would let one input see another's files, and stops.
void emptyScratchDirectory() {
    std::error_code failed;
    std::filesystem::current_path(scratchDirectory, failed);
    for (const auto& entry : std::filesystem::directory_iterator(scratchDirectory, failed)) {
        std::filesystem::remove_all(entry.path(), failed);
    }
    if (failed || !std::filesystem::is_empty(scratchDirectory, failed)) {
        std::fprintf(stderr, "cannot clear the scratch directory %s\n", scratchDirectory.c_str());
        std::abort();
    }
}

// Everything the program keeps from one run to the next, put back as a new
// process has it. Options and caches that no input changes stay.
void resetProgramState() {
    resetRunEnd();
    removePrivateDirectory();
    unlockRunFile();
    forgetCaptureLog();
    forgetDefinitionFile();
    forgetCapabilityFile();
    forgetMessageStore();
    closeEveryFileHandle();
    resetConsoleState();
    setConsoleOutputStage(nullptr);
    run = RunConfig{};
    connection = ConnectionState{};
    scan = ScanState{};
    message = MessageInHand{};
    mainCommand.clear();
}

// The exit handler: the end of the run ends the input. An end while an
// uncaught exception is handled cannot come back; the process then ends as
// the program's would.
void endInput(RunEnd /*how*/, int exitCode, uint32_t /*errorAddress*/) {
    if (std::current_exception() == nullptr) {
        throw InputEnded{exitCode};
    }
}

// Runs one input from a fresh state; the exit status the program gave, 0
// when it returned.
int runOneInput(HarnessInput runInput, const std::string& input) {
    emptyScratchDirectory();
    resetProgramState();
    setExitHandler(endInput);
    int exitCode = 0;
    try {
        runInput(input);
    } catch (const InputEnded& ended) {
        exitCode = ended.exitCode;
    }
    consoleFlush();
    return exitCode;
}

std::string readInputFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// FNV-1a over the bytes: enough to tell two outcomes apart.
uint64_t hashOf(const std::string& bytes) {
    return std::accumulate(
        bytes.begin(), bytes.end(), uint64_t{14695981039346656037ull},
        [](uint64_t sum, char c) { return (sum ^ static_cast<uint8_t>(c)) * 1099511628211ull; });
}

// The outcome of a replayed input: its exit status and the scratch files it
// left, in name order.
void writeOutcome(const char* path, int exitCode) {
    std::string outcome =
        "\n== input " + std::string(path) + ": exit status " + std::to_string(exitCode) + "\n";
    std::vector<std::string> lines;
    std::error_code failed;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratchDirectory, failed)) {
        const std::string name = entry.path().lexically_relative(scratchDirectory).string();
        if (entry.is_symlink(failed)) {
            lines.push_back("== link " + name + " -> " +
                            std::filesystem::read_symlink(entry.path(), failed).string());
        } else if (entry.is_directory(failed)) {
            lines.push_back("== directory " + name);
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream read;
            read << in.rdbuf();
            const std::string content = read.str();
            char hash[17];
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(hashOf(content)));
            lines.push_back("== file " + name + " " + std::to_string(content.size()) + " bytes " + hash);
        }
    }
    // Descriptors still open tell a file the input left open from one the
    // reset missed.
    int open = 0;
    for (int fd = 0; fd < 256; ++fd) {
        open += fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    }
    lines.push_back("== " + std::to_string(open) + " descriptors open");
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) {
        outcome += line + "\n";
    }
    consoleWriteBytes(outcome);
    consoleFlush();
}

}  // namespace

int runHarness(int argc, char** argv, HarnessInput runInput) {
    // The program sees no argument: the inputs are the harness's own.
    setCommandLine(1, argv);
    makeScratchDirectory();
#ifdef __AFL_FUZZ_TESTCASE_LEN
    if (argc < 2) {
        // The fuzzer's processes start here, each taking many inputs.
        __AFL_INIT();
        const unsigned char* buffer = __AFL_FUZZ_TESTCASE_BUF;
        while (__AFL_LOOP(kInputsPerProcess)) {
            const auto size = static_cast<size_t>(__AFL_FUZZ_TESTCASE_LEN);
            runOneInput(runInput, std::string(reinterpret_cast<const char*>(buffer), size));
        }
        return 0;
    }
#endif
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s INPUT...\n", argc > 0 ? argv[0] : "harness");
        return 2;
    }
    // Named from where the harness started; each input runs in the scratch
    // directory.
    std::vector<std::filesystem::path> paths;
    for (int n = 1; n < argc; ++n) {
        paths.push_back(std::filesystem::absolute(argv[n]));
    }
    for (int n = 1; n < argc; ++n) {
        const std::string input = readInputFile(paths[static_cast<size_t>(n - 1)].c_str());
        writeOutcome(argv[n], runOneInput(runInput, input));
    }
    return 0;
}

void writeScratchFile(const std::string& name, const std::string& content) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void typeKeys(const std::string& keys) {
    writeScratchFile(".keys", keys);
    int fd = open(".keys", O_RDONLY);
    if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) {
        std::perror("keys");
        std::exit(2);
    }
    close(fd);
    resetConsoleState();
}
