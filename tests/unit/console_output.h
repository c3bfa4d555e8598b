// The screen output of one action, for tests of what the console layer
// prints: standard output goes to a scratch file while the action runs.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "tests/support/system.h"

// What the action printed to standard output (the console state is reset
// on both sides, so nothing buffered leaks in or out).
inline std::string outputOf(const std::function<void()>& action) {
    // A file of its own that the system removes when it is closed.
    std::FILE* file = std::tmpfile();
    int out = fileno(file);
    int saved = dup(STDOUT_FILENO);
    consoleFlush();
    dup2(out, STDOUT_FILENO);
    followStandardDescriptors();
    resetConsoleState();
    action();
    consoleFlush();
    dup2(saved, STDOUT_FILENO);
    followStandardDescriptors();
    close(saved);
    resetConsoleState();
    std::string output(65536, '\0');
    lseek(out, 0, SEEK_SET);
    const auto got = read(out, output.data(), static_cast<unsigned>(output.size()));
    std::fclose(file);
    output.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return output;
}
