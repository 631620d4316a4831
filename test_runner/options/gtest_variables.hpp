#pragma once

// GoogleTest's GTEST_<FLAG> variables: the value each one gives its flag, read with GoogleTest's
// rules, for a front end that then lets its command line win over them.

#include "test_runner/options/environment.hpp"

#include <string>
#include <utility>
#include <vector>

namespace test_runner::options {

struct GtestVariables {
    // (flag name without "gtest_", value as the command line would give it), in a fixed order.
    std::vector<std::pair<std::string, std::string>> flags;
    // GoogleTest's warning for each number it could not read: the flag keeps its default.
    std::string warnings;
};

// Every flag whose variable is set. A switch is on for any value but "0"; a number is a whole
// 32-bit decimal, else the warning; a text is taken as it is. Where GoogleTest's own variable
// is unset, TESTBRIDGE_TEST_RUNNER_FAIL_FAST set to 1 turns fail_fast on and
// TESTBRIDGE_TEST_ONLY is the filter, as under Bazel.
GtestVariables read_gtest_variables(const EnvLookup& env);

} // namespace test_runner::options
