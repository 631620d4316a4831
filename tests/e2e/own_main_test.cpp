// A suite with its own main: its set-up runs first, it takes its own option out, and the
// runner parses the rest (UTF-8 on every platform).

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* suite = "fixture_own_main";

// The expected line holds <T> where the duration stands, so these comparisons rely on run_suite
// handing back output whose time is already replaced.
std::string result_line(const std::string& counts) {
    return "\ntest result: " + counts + "; finished in <T>s\n\n";
}

// The greeting appears in the expected output only if the suite's main took both words of its
// option out before the runner parsed the rest. The case passes, so --show-output is needed to see
// what it printed.
TEST(OwnMain, SetUpAndItsOwnOptionComeBeforeTheRun) {
    const auto run = e2e::run_suite(
        suite, {"--greeting", "hello", "--show-output", "--exact", "sees_the_set_up"});
    EXPECT_EQ(run.out, "\nrunning 1 test\ntest sees_the_set_up ... ok\n"
                       "\nsuccesses:\n\n---- sees_the_set_up stdout ----\ngreeting: hello\n\n"
                       "\nsuccesses:\n    sees_the_set_up\n" +
                           result_line("ok. 1 passed; 0 failed; 0 ignored; 0 measured; 1 "
                                       "filtered out"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// The bad thread count must be refused before the first report line, hence the empty output.
TEST(OwnMain, RunnerOptionsKeepTheirErrors) {
    const auto run = e2e::run_suite(suite, {"--greeting", "hello", "--test-threads", "zero"});
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("error: "), std::string::npos) << run.err;
    EXPECT_EQ(run.status, 101);
}

TEST(OwnMain, ArgumentsReachTheRunnerAsUtf8) {
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, \x9F
    // would swallow the e.
    const std::string name = "gr\xC3\xBC\xC3\x9F"
                             "e_case";
    const auto run = e2e::run_suite(suite, {"--exact", name, "--greeting", "hi"});
    EXPECT_EQ(run.out, "\nrunning 1 test\ntest " + name + " ... ok\n" +
                           result_line("ok. 1 passed; 0 failed; 0 ignored; 0 measured; 1 "
                                       "filtered out"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

} // namespace
