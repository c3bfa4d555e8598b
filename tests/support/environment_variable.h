// Sets or removes one environment variable for a test and puts the old
// value back afterwards.
#pragma once

#include <stdlib.h>

#include <string>

struct EnvironmentVariable {
    std::string name;
    std::string old;
    bool had = false;

    // A null value removes the variable.
    EnvironmentVariable(std::string variable, const char* value) : name(std::move(variable)) {
        const char* current = std::getenv(name.c_str());
        had = current != nullptr;
        old = had ? current : "";
        if (value == nullptr) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value, 1);
        }
    }
    ~EnvironmentVariable() {
        if (had) {
            setenv(name.c_str(), old.c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
};
