// The end-to-end scenario runner: starts the built qlm in a scratch
// directory with files of the test's own, types keys through a pipe and
// collects what it printed and left behind.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/support/system.h"

struct Scenario {
    // Files to lay out, relative to the scratch directory (bytes as given;
    // the tests' literals are already Shift-JIS).
    std::map<std::string, std::string> files;
    // Files laid out with the executable bit (launch commands, editors).
    std::map<std::string, std::string> executables;
    // Command-line arguments after the program name.
    std::vector<std::string> args;
    // The keys typed; LF is the Return key. The input is closed afterwards.
    std::string keys;
    // Pauses after the keys: each waits for a text of the output, acts on
    // the files and types more keys (a file changed while a prompt waits).
    std::vector<KeyPause> pauses;
    // Environment variables set (or, with an empty value, removed when
    // listed in unsetEnv) for the run.
    std::map<std::string, std::string> env;
    std::vector<std::string> unsetEnv;
    // Where the program is copied, relative to the scratch directory; the
    // program finds QLM.DEF, QLM.DOC and writes ERROR.LOG beside itself.
    std::string programPath = "bin/qlm";
    // Working directory of the run, relative to the scratch directory.
    std::string workingDirectory = ".";
    // Directories made before the run, relative to the scratch directory.
    std::vector<std::string> directories;
    // Shell commands run before the program (in the scratch directory), e.g.
    // to make a directory read-only.
    // The directories above are made first; a command that begins with "&&",
    // joined to them, begins with its own first command.
    std::string setupCommand;
    // Seconds before the run is killed and reported as hung.
    int timeoutSeconds = 30;
    // Largest file the program may write, in bytes (RLIMIT_FSIZE); 0 = none.
    long fileSizeLimitBytes = 0;
    // Run as an unprivileged user, whom the modes of files and directories
    // bind: when the tests run as root, the scratch directory (after the
    // setup command) is handed to kUnprivilegedUser and the program runs as
    // that user; otherwise as the tests' own user.
    bool unprivileged = false;
    // Keep the scratch directory after the result is destroyed.
    bool keep = false;
    // Run again in this scratch directory (of a kept earlier result), its
    // files laid out over what is there, instead of in a new one.
    std::string directory;
    // Standard error into a pipe of its own (RunResult::errors) instead of
    // the one standard output goes to.
    bool separateErrors = false;
};

struct RunResult {
    int exitStatus = -1;  // exit code, or 128 + signal
    bool timedOut = false;
    std::string output;     // standard output and standard error, as bytes
    std::string errors;     // standard error alone, with separateErrors
    std::string directory;  // the scratch directory
    bool keep = false;

    // Content of a file left behind (relative path); empty when missing.
    std::string file(const std::string& relativePath) const;
    bool exists(const std::string& relativePath) const;
    // Names in a directory (relative), sorted.
    std::vector<std::string> listDirectory(const std::string& relativePath = ".") const;

    RunResult() = default;
    RunResult(RunResult&&) noexcept;
    RunResult& operator=(RunResult&&) noexcept;
    RunResult(const RunResult&) = delete;
    ~RunResult();
};

RunResult runScenario(const Scenario& scenario);

// A fixture program of a scenario in the two forms that do the same: a
// /bin/sh script (the text after "#!/bin/sh") and a batch file of the
// Windows command processor (lines ending in LF, written with CR LF).
struct FixtureScript {
    std::string shell;
    std::string batch;
};
// Lays the script out at the path (relative to the scratch directory) in
// the form this system runs: an executable of that name on POSIX systems,
// the path with ".bat" on Windows.
void addScript(Scenario& scenario, const std::string& path, const FixtureScript& script);
// The script's text in the form this system runs.
std::string scriptText(const FixtureScript& script);
// The command word that starts a script laid out at the relative path from
// the working directory: "./path" on POSIX systems, ".\\path" on Windows.
std::string scriptCommand(const std::string& path);

// The user and group id of an unprivileged run started by tests that run as
// root (the usual "nobody"), and of a second one for a neighbour.
inline constexpr unsigned kUnprivilegedUser = 65534;
inline constexpr unsigned kNeighbourUser = 65533;

// Path of the built qlm.
std::string qlmBinary();
// The whole content of a file (a built program to lay out); empty when
// missing.
std::string fileContent(const std::string& path);

// Shift-JIS (CP932) to UTF-8 and back, for readable failures and fixtures.
std::string toUtf8(const std::string& sjis);
std::string toSjis(const std::string& utf8);
// Shift-JIS text in another set, by iconv (a set's name as iconv knows it).
std::string sjisInSet(const std::string& sjis, const char* set);

// Lines joined, each ending in CR LF (the form of every file QLM writes).
std::string crlfLines(std::initializer_list<std::string> lines);
std::string crlfLines(const std::vector<std::string>& lines);

// Passes when every fragment occurs in the output, each after the previous
// one; a failure shows the output and the missing fragment as UTF-8.
::testing::AssertionResult containsInOrder(const std::string& output,
                                           std::initializer_list<std::string> fragments);
::testing::AssertionResult containsInOrder(const std::string& output,
                                           const std::vector<std::string>& fragments);
// Passes when the fragment does not occur.
::testing::AssertionResult lacks(const std::string& output, const std::string& fragment);
// The text as a stream that is no terminal shows it: no SGR sequence and
// no bell (the launcher's error lines into a pipe or a file).
std::string withoutColours(const std::string& text);
// Byte-for-byte equality shown as UTF-8 on failure.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected);
