// What the test support asks of the system it runs on, with one
// implementation per system (tests/support/posix/, tests/support/windows/):
// starting the program with keys on a pipe, the environment, text
// conversion and the shell of fixture scripts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// How a program run ended and what it printed.
struct ProgramRun {
    int exitStatus = -1;  // exit code, or 128 + signal
    bool timedOut = false;
    std::string output;  // standard output and standard error, as bytes
};

// A pause in the keys typed: once the output holds the awaited text (after
// where the pause before found its own), the action runs on the run's
// working directory, then the keys are typed.
struct KeyPause {
    std::string awaited;
    std::function<void(const std::string& directory)> action;
    std::string keys;
};

// A program to run: with the arguments and exactly the environment given,
// in the directory, the keys typed on its standard input (closed after
// them), until it ends or the seconds run out.
struct ProgramStart {
    std::string program;
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    std::string directory;
    std::string keys;
    int timeoutSeconds = 30;
    // Caps the files it may write, in bytes (0 = none), where the system can.
    long fileSizeLimit = 0;
    // Standard error into this file instead of where the output goes.
    std::string errorsPath;
    // Run as kUnprivilegedUser (the tests run as root).
    bool unprivileged = false;
    // Pauses after the keys, in order; the input is closed after the last.
    std::vector<KeyPause> pauses;
};

// Runs the program and collects its output.
ProgramRun runProgram(const ProgramStart& start);

// Hands the scratch directory to kUnprivilegedUser when the tests run as
// root; true when the run is to drop to that user.
bool handOverToUnprivilegedUser(const std::string& root);

// The environment a run starts from before a scenario's own variables:
// the system's few essentials, HOME and the user's directories in home,
// and the C locale.
std::map<std::string, std::string> baseEnvironment(const std::string& home);

// The PATH of a run's base environment.
std::string basePath();

// The name the built program is copied under (".exe" added where the
// system needs it).
std::string programFileName(const std::string& path);

// Text converted between two sets (iconv names); a byte that does not
// convert is shown as \xNN.
std::string convertText(const char* to, const char* from, const std::string& text);

// Sets (value) or removes (nullptr) a variable of the test's own
// environment.
void setTestEnvironment(const std::string& name, const char* value);

// The first text on POSIX systems, the second on Windows: for the columns
// of a table whose expectation differs by system, as the command
// processor's quoting does.
std::string onThisSystem(const std::string& posix, const std::string& windows);

// The platform name the banners show: "UNIX" on POSIX systems, "Windows".
std::string testedPlatformName();

// True on Windows, for the parts of a test that only make sense on one
// system.
bool runningOnWindows();

// Makes the system's standard handles follow descriptors 0, 1 and 2 of the
// C runtime after a test has redirected them with dup2, where the two are
// kept apart.
void followStandardDescriptors();

// Holds the exclusive run lock that QLM takes on the file, as another run
// would, for as long as it lives; the file is made when missing.
struct HeldRunLock {
    explicit HeldRunLock(const std::string& path);
    ~HeldRunLock();
    HeldRunLock(const HeldRunLock&) = delete;
    HeldRunLock& operator=(const HeldRunLock&) = delete;
    bool held = false;
    void* handle = nullptr;
};

// Makes a pipe of the C runtime's descriptors (reading end first); false
// when none can be made.
bool makeTestPipe(int ends[2]);

// Whether fixture scripts for /bin/sh can run here (editors, converters,
// setup commands of the scenarios written for it).
bool posixShellAvailable();
// Runs a /bin/sh command in the directory; false when it failed.
bool runShellCommand(const std::string& directory, const std::string& command);

// Skips a test that only makes sense on POSIX systems, saying why.
#define SKIP_ON_WINDOWS(reason)   \
    if (runningOnWindows()) {     \
        GTEST_SKIP() << (reason); \
    }

// Skips the test where its fixture scripts cannot run.
#define SKIP_WITHOUT_POSIX_SHELL()                                                           \
    if (!posixShellAvailable()) {                                                            \
        GTEST_SKIP() << "its fixture scripts are /bin/sh scripts, and this system has none"; \
    }
