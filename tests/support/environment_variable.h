// Sets or removes one environment variable for a test and puts the old
// value back afterwards.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/system.h"

struct EnvironmentVariable {
    std::string name;
    std::string old;
    bool had = false;

    // A null value removes the variable.
    EnvironmentVariable(std::string variable, const char* value) : name(std::move(variable)) {
        const char* current = std::getenv(name.c_str());
        had = current != nullptr;
        old = had ? current : "";
        setTestEnvironment(name, value);
    }
    ~EnvironmentVariable() { setTestEnvironment(name, had ? old.c_str() : nullptr); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
};
