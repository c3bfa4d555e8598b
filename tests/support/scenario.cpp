// The end-to-end scenario runner: lays out a scratch directory, runs the
// built qlm there with the keys on a pipe and collects what it printed.
#include "tests/support/scenario.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "tests/support/scratch_directory.h"
#include "tests/support/system.h"

namespace fs = std::filesystem;

namespace {

// Makes every directory on the way to path (which names a file when
// lastIsFile is set).
void makeDirectories(const std::string& path, bool lastIsFile) {
    fs::path target(path);
    std::error_code ignored;
    // A failure is not reported here; for a file it shows when writeWholeFile cannot open the
    // path.
    fs::create_directories(lastIsFile ? target.parent_path() : target, ignored);
}

void writeWholeFile(const std::string& path, const std::string& content, fs::perms mode) {
    makeDirectories(path, true);
    // Binary mode keeps CR LF and Shift-JIS bytes as they are on both systems.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closed before the check, because a write error may show only when the buffer is flushed.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
    std::error_code ignored;
    // Set explicitly, since the mode of a newly created file depends on the umask and is not
    // executable.
    fs::permissions(path, mode, ignored);
}

std::string readWholeFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string; RunResult::exists tells a missing
    // file from an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The environment of the run: a clean base plus the scenario's own.
std::map<std::string, std::string> environmentOf(const Scenario& scenario, const std::string& home) {
    std::map<std::string, std::string> values = baseEnvironment(home);
    for (const auto& [name, value] : scenario.env) {
        values[name] = value;
    }
    // Removal comes last, so a name in both env and unsetEnv is absent from the run.
    for (const std::string& name : scenario.unsetEnv) {
        values.erase(name);
    }
    return values;
}

}  // namespace

std::string qlmBinary() {
    const char* overridden = std::getenv("QLM_BINARY");
    // The environment variable wins when it is set and not empty; otherwise the path compiled in
    // as QLM_BINARY is used.
    return overridden != nullptr && *overridden != '\0' ? overridden : QLM_BINARY;
}

std::string fileContent(const std::string& path) {
    return readWholeFile(path);
}

RunResult runScenario(const Scenario& scenario) {
    RunResult result;
    result.keep = scenario.keep;
    if (!scenario.directory.empty()) {
        // A directory named by the scenario is used with whatever it already holds, so one run can
        // follow on another. It too is removed with the result unless keep is set.
        result.directory = scenario.directory;
    } else {
        result.directory = makeScratchDirectory("scenario");
        if (result.directory.empty()) {
            ADD_FAILURE() << "cannot make a scratch directory";
            return result;
        }
    }
    const std::string& root = result.directory;
    for (const auto& [path, content] : scenario.files) {
        writeWholeFile(root + "/" + path, content, fs::perms(0644));
    }
    // Written after the plain files, so a path in both maps ends up with the executable's content.
    for (const auto& [path, content] : scenario.executables) {
        writeWholeFile(root + "/" + path, content, fs::perms(0755));
    }
    for (const std::string& path : scenario.directories) {
        makeDirectories(root + "/" + path, false);
    }
    const std::string program = root + "/" + programFileName(scenario.programPath);
    // The program runs as a copy inside the scratch directory. It is in place before the setup
    // command, which may therefore use it.
    writeWholeFile(program, readWholeFile(qlmBinary()), fs::perms(0755));
    makeDirectories(root + "/" + scenario.workingDirectory, false);
    // The directories are made already: a command joined to them with "&&"
    // begins with its own first command.
    std::string setup = scenario.setupCommand;
    const size_t first = setup.find_first_not_of(' ');
    if (first != std::string::npos && setup.compare(first, 2, "&&") == 0) {
        // For " && touch a", first is 1 and three characters go, leaving " touch a". A command
        // without a leading "&&" stays whole.
        setup.erase(0, first + 2);
    }
    // A blank command is not run. A failing one marks the test as failed, but the run still takes
    // place.
    if (setup.find_first_not_of(' ') != std::string::npos && !runShellCommand(root, setup)) {
        ADD_FAILURE() << "setup command failed: " << setup;
    }
    ProgramStart start;
    start.program = program;
    start.args = scenario.args;
    start.environment = environmentOf(scenario, root);
    start.directory = root + "/" + scenario.workingDirectory;
    start.keys = scenario.keys;
    start.pauses = scenario.pauses;
    start.timeoutSeconds = scenario.timeoutSeconds;
    start.fileSizeLimit = scenario.fileSizeLimitBytes;
    // The file lies beside the scratch directory, not in it, so listings of the directory do not
    // show it. An empty path sends the errors into the output.
    start.errorsPath = scenario.separateErrors ? root + ".err" : std::string();
    // Comes after all files are laid out, so the change of owner reaches them too. It is not
    // called unless the scenario asks for it.
    start.unprivileged = scenario.unprivileged && handOverToUnprivilegedUser(root);
    ProgramRun run = runProgram(start);
    result.exitStatus = run.exitStatus;
    result.timedOut = run.timedOut;
    result.output = std::move(run.output);
    if (!start.errorsPath.empty()) {
        result.errors = readWholeFile(start.errorsPath);
        std::error_code ignored;
        // Removed here because the result's destructor deletes only the scratch directory.
        fs::remove(start.errorsPath, ignored);
    }
    return result;
}

std::string RunResult::file(const std::string& relativePath) const {
    return readWholeFile(directory + "/" + relativePath);
}

bool RunResult::exists(const std::string& relativePath) const {
    std::error_code error;
    // Looks at the link itself, so a symbolic link whose target is missing still counts as
    // existing.
    return fs::exists(fs::symlink_status(directory + "/" + relativePath, error));
}

std::vector<std::string> RunResult::listDirectory(const std::string& relativePath) const {
    std::vector<std::string> names;
    std::error_code error;
    // With the error argument, a directory that cannot be opened gives an empty list instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory + "/" + relativePath, error)) {
        names.push_back(entry.path().filename().string());
    }
    // The iteration order is unspecified; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}
RunResult::RunResult(RunResult&& other) noexcept
    : exitStatus(other.exitStatus),
      timedOut(other.timedOut),
      output(std::move(other.output)),
      directory(std::move(other.directory)),
      keep(other.keep) {
    // A result owns its directory, and an empty path means it owns none. Without the clear, the
    // destructor of the moved-from object could remove the tree its new owner still needs.
    other.directory.clear();
}

RunResult& RunResult::operator=(RunResult&& other) noexcept {
    if (this != &other) {
        // The directory held so far goes first: once its path is overwritten, nothing would remove
        // it.
        if (!directory.empty() && !keep) {
            removeTree(directory);
        }
        exitStatus = other.exitStatus;
        timedOut = other.timedOut;
        output = std::move(other.output);
        directory = std::move(other.directory);
        keep = other.keep;
        other.directory.clear();
    }
    return *this;
}

// file, exists and listDirectory read the disk when called, so the result must outlive every look
// at its files.
RunResult::~RunResult() {
    if (!directory.empty() && !keep) {
        removeTree(directory);
    }
}

// Bytes that do not convert come out as \xNN, so a failure message can show damaged text too.
std::string toUtf8(const std::string& sjis) {
    return convertText("UTF-8", "CP932", sjis);
}

std::string toSjis(const std::string& utf8) {
    return convertText("CP932", "UTF-8", utf8);
}

std::string sjisInSet(const std::string& sjis, const char* set) {
    return convertText(set, "CP932", sjis);
}

std::string crlfLines(std::initializer_list<std::string> lines) {
    return crlfLines(std::vector<std::string>(lines));
}

std::string crlfLines(const std::vector<std::string>& lines) {
    std::string result;
    for (const std::string& line : lines) {
        // The last line gets its CR LF as well, and an empty list gives an empty string.
        result += line + "\r\n";
    }
    return result;
}

::testing::AssertionResult containsInOrder(const std::string& output,
                                           std::initializer_list<std::string> fragments) {
    return containsInOrder(output, std::vector<std::string>(fragments));
}

::testing::AssertionResult containsInOrder(const std::string& output,
                                           const std::vector<std::string>& fragments) {
    size_t from = 0;
    for (size_t i = 0; i < fragments.size(); ++i) {
        size_t at = output.find(fragments[i], from);
        if (at == std::string::npos) {
            // A second search from the start, only to word the failure: out of order or missing
            // altogether.
            bool elsewhere = output.find(fragments[i]) != std::string::npos;
            return ::testing::AssertionFailure()
                   << "fragment " << i + 1 << " of " << fragments.size() << " [" << toUtf8(fragments[i])
                   << "] " << (elsewhere ? "occurs only before the previous fragment" : "is missing")
                   << "\n--- output ---\n"
                   << toUtf8(output) << "\n--- end ---";
        }
        // The next search begins after this match, so fragments may not overlap: "aba" does not
        // contain "ab" then "ba", because the second search starts at offset 2.
        from = at + fragments[i].size();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult lacks(const std::string& output, const std::string& fragment) {
    // An empty fragment is found in every output, so it always fails.
    if (output.find(fragment) == std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "unexpected [" << toUtf8(fragment) << "] in\n--- output ---\n"
                                         << toUtf8(output) << "\n--- end ---";
}

std::string withoutColours(const std::string& text) {
    std::string plain;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\a') {
            continue;
        }
        if (text.compare(at, 2, "\x1b[") == 0) {
            // Skips the parameters up to the final letter. Only sequences ending in "m" are
            // dropped: "\x1b[1;31mHi\x1b[0m" becomes "Hi", while "\x1b[2J" or a sequence cut off
            // at the end stays.
            size_t end = text.find_first_not_of("0123456789;", at + 2);
            if (end != std::string::npos && text[end] == 'm') {
                // Stops on the "m"; the loop's own step then moves past it.
                at = end;
                continue;
            }
        }
        plain += text[at];
    }
    return plain;
}

::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    size_t at = 0;
    // Ends at the first difference, or at the shorter length when one text begins the other: "abc"
    // against "abcd" gives offset 3.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    return ::testing::AssertionFailure() << "bytes differ from offset " << at << "\n--- actual ---\n"
                                         << toUtf8(actual) << "\n--- expected ---\n"
                                         << toUtf8(expected) << "\n--- end ---";
}

std::string scriptText(const FixtureScript& script) {
    if (!runningOnWindows()) {
        return "#!/bin/sh\n" + script.shell;
    }
    std::string batch;
    for (char c : script.batch) {
        // The batch text is expected with bare line feeds; one that already had CR LF would come
        // out with two carriage returns.
        batch += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return batch;
}

void addScript(Scenario& scenario, const std::string& path, const FixtureScript& script) {
    // Only records the script; runScenario writes it, so this must be called first. scriptCommand
    // leaves out the ".bat", which the Windows command processor finds by itself.
    scenario.executables[path + onThisSystem("", ".bat")] = scriptText(script);
}

std::string scriptCommand(const std::string& path) {
    std::string command = onThisSystem("./", ".\\") + path;
    if (runningOnWindows()) {
        // Turns "bin/show" into ".\bin\show", since the Windows command processor takes a slash as
        // the start of an option.
        std::replace(command.begin(), command.end(), '/', '\\');
    }
    return command;
}
