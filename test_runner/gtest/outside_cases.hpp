#pragma once

// Runs a set-up or tear-down of a suite or an environment apart from the case on whose thread
// it may run: what it prints, its failed checks and its skip are its own, not the case's.

#include <functional>
#include <string>
#include <string_view>

namespace testing::detail {

struct OutsideResult {
    bool failed = false;  // a failed check, a panic or an exception
    bool skipped = false; // GTEST_SKIP()
    std::string skip_reason;
    std::string output; // what it printed, failure reports included
};

// `where` names the function in the line for an exception that escapes it, e.g.
// "TearDownTestSuite() of suite Cache".
OutsideResult run_outside_cases(const std::function<void()>& function, std::string_view where);

} // namespace testing::detail
