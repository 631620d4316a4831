// The gMock layer end to end: a suite of ours whose matcher checks and checks of checks fail
// once each, run as a user runs it; its report is GoogleTest's wording inside this runner's.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// One worker: the order of the lines is the order of the names.
const std::string every_failure = R"golden(
running 6 tests
test Matchers::Passes ... ok
test Matchers::ExpectThatGoesOn ... FAILED
test Matchers::AssertThatEndsTheCase ... FAILED
test Matchers::ContainersExplainTheirMismatch ... FAILED
test Spi::TakesTheFailuresItExpects ... ok
test Spi::ReportsWhatItDidNotGet ... FAILED

failures:

---- Matchers::ExpectThatGoesOn stdout ----

tests/gmock/fixture_gmock_checks.cpp:42: Failure
Value of: answer
Expected: is equal to 42
  Actual: 41 (of type int)

tests/gmock/fixture_gmock_checks.cpp:43: Failure
Value of: answer
Expected: (is > 0) and (is < 10)
  Actual: 41 (of type int)
still running

---- Matchers::AssertThatEndsTheCase stdout ----

tests/gmock/fixture_gmock_checks.cpp:48: Failure
Value of: 7
Expected: is divisible by (n: 2)
  Actual: 7 (of type int), the remainder is 1
odd

---- Matchers::ContainersExplainTheirMismatch stdout ----

tests/gmock/fixture_gmock_checks.cpp:54: Failure
Value of: values
Expected: has 2 elements where
element #0 is equal to 1,
element #1 is equal to 3
  Actual: { 3, 1 }, whose element #0 doesn't match

tests/gmock/fixture_gmock_checks.cpp:55: Failure
Value of: values
Expected: has 2 elements and there exists some permutation of elements such that:
 - element #0 is equal to 1, and
 - element #1 is equal to 2
  Actual: { 3, 1 }, where the following matchers don't match any elements:
matcher #1: is equal to 2
and where the following elements don't match any matchers:
element #0: 3

tests/gmock/fixture_gmock_checks.cpp:57: Failure
Value of: ages
Expected: has 1 element that has a first field that is equal to "ann", and has a second field that is equal to 30
  Actual: { ("ann", 31) }, whose element #0 doesn't match, whose second field does not match

tests/gmock/fixture_gmock_checks.cpp:58: Failure
Value of: std::string("needle")
Expected: has substring "hay"
  Actual: "needle"

---- Spi::ReportsWhatItDidNotGet stdout ----

tests/gmock/fixture_gmock_checks.cpp:70: Failure
Expected: 1 non-fatal failure
  Actual: 0 failures

tests/gmock/fixture_gmock_checks.cpp:71: Failure
Expected: 1 fatal failure
  Actual:
tests/gmock/fixture_gmock_checks.cpp:71: Non-fatal failure:
Failed
only non-fatal


tests/gmock/fixture_gmock_checks.cpp:72: Failure
Expected: 1 non-fatal failure
  Actual: 2 failures
tests/gmock/fixture_gmock_checks.cpp:31: Non-fatal failure:
Failed
first

tests/gmock/fixture_gmock_checks.cpp:32: Non-fatal failure:
Failed
second


tests/gmock/fixture_gmock_checks.cpp:73: Failure
Expected: 1 non-fatal failure containing "wanted text"
  Actual:
tests/gmock/fixture_gmock_checks.cpp:73: Non-fatal failure:
Failed
other text



failures:
    Matchers::AssertThatEndsTheCase
    Matchers::ContainersExplainTheirMismatch
    Matchers::ExpectThatGoesOn
    Spi::ReportsWhatItDidNotGet

test result: FAILED. 2 passed; 4 failed; 0 ignored; 0 measured; 0 filtered out; finished in <T>s

)golden";

// Compares the whole output at once, so wording, order and blank lines all count. The expected
// text also holds the source positions of the fixture's checks: moving a check in the fixture
// means changing the text here.
TEST(GmockFront, EveryMatcherFailureInGoogleTestsWording) {
    const auto run = e2e::run_suite("fixture_gmock_checks", {"--test-threads", "1"});
    // The raw string opens with a line break, which is the blank line before "running 6 tests".
    // The time reads <T> on both sides although nothing is replaced here, so run.out has to come
    // from run_suite with the time already replaced.
    EXPECT_EQ(run.out, every_failure);
    // The failure reports belong on standard output, and nothing may be left on standard error.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

TEST(GmockFront, PassingCasesPassInParallel) {
    // The two arguments are parts of case names and pick 2 of the suite's 6 cases, hence the 4
    // filtered out below. No worker count is given, so the runner's default applies.
    const auto run = e2e::run_suite("fixture_gmock_checks", {"Passes", "TakesTheFailures"});
    // The two cases run at once, so their lines come in either order.
    std::string out = run.out;
    const std::string first = "test Matchers::Passes ... ok\n";
    const std::string second = "test Spi::TakesTheFailuresItExpects ... ok\n";
    // Puts the two lines into one fixed order. Only the exact reversed pair, with nothing between
    // the lines, is swapped. If a line is absent, doubled or split by other text, the output stays
    // as it is and the comparison below fails.
    if (const auto at = out.find(second + first); at != std::string::npos) {
        out.replace(at, second.size() + first.size(), first + second);
    }
    // The rest of the output is still compared in full, so a stray failure block or a wrong count
    // shows up here.
    EXPECT_EQ(out, "\nrunning 2 tests\n" + first + second +
                       "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 4 filtered "
                       "out; finished in <T>s\n\n");
    // The cases that fail by design are filtered out, so the run ends with 0 and not with the 101
    // of the test above.
    EXPECT_EQ(run.status, 0);
}

} // namespace
