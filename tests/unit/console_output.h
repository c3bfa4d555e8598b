// The screen output of one action, for tests of what the console layer
// prints: standard output goes to a scratch file while the action runs.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/platform.h"

// What the action printed to standard output (the console state is reset
// on both sides, so nothing buffered leaks in or out).
inline std::string outputOf(const std::function<void()>& action) {
    char name[] = "/tmp/qlm-out-XXXXXX";
    int out = mkstemp(name);
    unlink(name);
    int saved = dup(STDOUT_FILENO);
    consoleFlush();
    dup2(out, STDOUT_FILENO);
    resetConsoleState();
    action();
    consoleFlush();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    resetConsoleState();
    std::string output(65536, '\0');
    ssize_t got = pread(out, output.data(), output.size(), 0);
    close(out);
    output.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return output;
}
