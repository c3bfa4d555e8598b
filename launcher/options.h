// The command line: one table of what QLM can be asked to do, used for
// reading the arguments, for the --help text and for the usage error.
#pragma once

#include <string>

// One thing the command line can ask for. The entry without names is the
// call name of a net.
struct CommandOption {
    const char* shortName;  // "-L" (letters in any case), or nullptr
    const char* longName;   // "--list", or nullptr
    const char* argument;   // "<ﾈｯﾄ呼び出し名>" when one follows, else nullptr
    const char* heading;    // the usage text's heading for the entry
    const char* help;       // one line of --help
    void (*run)(const std::string& argument);
    // Prints its answer and ends (--help, --version, -L): no banner before
    // it, and colours only on a terminal, as scripts read it too.
    bool oneShot = false;
};

// Reads the command line and carries out what it asks for; a command line
// that fits no entry of the table is a usage error (exit status 2).
[[noreturn]] void runCommandLineOptions();
