// Names for parameterised cases that carry no name of their own, so that
// ctest lists Suite.Test/Name and never a dump of the parameter.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/capture_fixtures.h"

// "Plain" or "Colour": the capture's form.
inline std::string modeName(const ::testing::TestParamInfo<capture::Mode>& info) {
    return info.param == capture::Mode::plain ? "Plain" : "Colour";
}

// The prefix and the case's position, for tables of many unnamed rows.
struct NumberedCase {
    const char* prefix;
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return prefix + std::to_string(info.index);
    }
};
