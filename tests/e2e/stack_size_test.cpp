// The stack-size variable: a size for which no thread stack can be had stops the run before
// any report line; a value that names no number leaves the default.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* suite = "credential_config_tests";

TEST(StackSize, SizesNoStackCanHaveStopTheRunBeforeAnyReport) {
    for (const std::string value : {
             "18446744073709551615", // 2^64 - 1: rounds past the top
             "18446744073709547520", // 2^64 - 4096: no room for the guard page
             "18446744073709543424", // 2^64 - 8192: fits the arithmetic, not the address space
             "18446744073709551616", // 2^64: not even a 64-bit number
             "99999999999999999999999",
         }) {
        SCOPED_TRACE(value);
        const auto run = e2e::run_suite(suite, {}, {{"TEST_RUNNER_MIN_STACK", value}});
        EXPECT_EQ(run.status, 101);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "error: TEST_RUNNER_MIN_STACK is `" + value +
                               "`: no thread stack of that size can be had\n");
    }
}

// Sizes near the system's minimum are left to the unit test of the rounding: under a
// sanitizer, threads need more than that.
TEST(StackSize, UsableSizesAndNonNumbersRun) {
    for (const std::string value : {"1048577", "8388608", "abc", "", "+4096", "-1"}) {
        SCOPED_TRACE(value);
        const auto run = e2e::run_suite(suite, {"-q"}, {{"TEST_RUNNER_MIN_STACK", value}});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out.starts_with("\nrunning 4 tests\n....\n")) << run.out;
    }
}

} // namespace
