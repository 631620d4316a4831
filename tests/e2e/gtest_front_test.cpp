// The GoogleTest front end end to end: a GoogleTest suite of ours whose checks fail once each,
// run as a user runs it, its GoogleTest flags, and the JUnit names of its cases.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* suite = "gtest_front_checks";

const std::string tear_downs = "Counter suite torn down\nenvironment torn down\n";
const std::string all_tear_downs =
    "Counter suite torn down\nShared suite set up 1 time(s)\nenvironment torn down\n";

// One worker: the order of the lines is the order of the names.
const std::string every_check = R"golden(
running 67 tests
test All::Grid::Runs::0 ... ok
test All::Grid::Runs::1 ... ok
test All::Grid::Runs::2 ... ok
test All::Grid::Runs::3 ... ok
test Builtin::Sized::0::AtLeastOneByte ... ok
test Builtin::Sized::0::AtMostFour ... ok
test Builtin::Sized::1::AtLeastOneByte ... ok
test Builtin::Sized::1::AtMostFour ... FAILED
test Counter::FailsAndTearsDown ... FAILED
test Counter::StartsAtOne ... ok
test Environment::IsSetUpBeforeTheFirstCase ... ok
test Environment::IsSetUpBeforeTheSecondCase ... ok
test Environment::IsSetUpBeforeTheThirdCase ... ok
test Fails::AddFailureAt ... FAILED
test Fails::AnyThrow ... FAILED
test Fails::AssertInHelperEndsTheCase ... FAILED
test Fails::DoubleEq ... FAILED
test Fails::Eq ... FAILED
test Fails::EqShowsOperatorOutput ... FAILED
test Fails::EqShowsPrintTo ... FAILED
test Fails::EqShowsTextsAndCharacters ... FAILED
test Fails::ExpectGoesOn ... FAILED
test Fails::Fail ... FAILED
test Fails::False ... FAILED
test Fails::FloatEq ... FAILED
test Fails::Ge ... FAILED
test Fails::Gt ... FAILED
test Fails::Le ... FAILED
test Fails::Lt ... FAILED
test Fails::Ne ... FAILED
test Fails::Near ... FAILED
test Fails::NoThrow ... FAILED
test Fails::Pred1 ... FAILED
test Fails::Pred2 ... FAILED
test Fails::Pred3 ... FAILED
test Fails::ScopedTrace ... FAILED
test Fails::StrCaseEq ... FAILED
test Fails::StrCaseNe ... FAILED
test Fails::StrEq ... FAILED
test Fails::StrNe ... FAILED
test Fails::SwallowedAssertStillFails ... FAILED
test Fails::Throw ... FAILED
test Fails::ThrowOtherType ... FAILED
test Fails::ThrowsOutOfTheBody ... FAILED
test Fails::True ... FAILED
test Fails::TrueShowsTheAssertionResult ... FAILED
test Labelled::int::HasASize ... ok
test Labelled::type1::HasASize ... ok
test Named::Parity::IsEven::n4 ... ok
test Named::Parity::IsEven::n6 ... ok
test Passes::EveryCheck ... ok
test Printed::Parity::IsEven::10 ... ok
test Printed::Parity::IsEven::12 ... ok
test Shared::A ... ok
test Shared::B ... ok
test Shared::C ... ok
test Shared::D ... ok
test Shared::E ... ok
test Shared::F ... ok
test Skips::DISABLED_NeverRuns ... ignored
test Skips::DeathTest ... ignored, went on after the death checks
test Skips::WithReason ... ignored, needs a network
test Skips::WithoutReason ... ignored
test Small::Parity::IsEven::0 ... ok
test Small::Parity::IsEven::1 ... FAILED
test Zero::0::IsFalse ... ok
test Zero::1::IsFalse ... ok

failures:

---- Builtin::Sized::1::AtMostFour stdout ----

tests/gtest_front/checks.cpp:236: Failure
Expected: (sizeof(TypeParam)) <= (4u), actual: 8 vs 4

---- Counter::FailsAndTearsDown stdout ----
Counter suite set up
set up
body of FailsAndTearsDown

tests/gtest_front/checks.cpp:201: Failure
Expected equality of these values:
  count_
    Which is: 1
  2
torn down

---- Fails::AddFailureAt stdout ----

elsewhere.cpp:7: Failure
Failed
reported there

---- Fails::AnyThrow stdout ----

tests/gtest_front/checks.cpp:108: Failure
Expected: checked(1) throws an exception.
  Actual: it doesn't.

---- Fails::AssertInHelperEndsTheCase stdout ----

tests/gtest_front/checks.cpp:48: Failure
Expected: (n) > (0), actual: -1 vs 0
from a helper

---- Fails::DoubleEq stdout ----

tests/gtest_front/checks.cpp:104: Failure
Expected equality of these values:
  0.1 + 0.2
    Which is: 0.30000000000000004
  0.3000001

---- Fails::Eq stdout ----

tests/gtest_front/checks.cpp:72: Failure
Expected equality of these values:
  answer
    Which is: 41
  42

---- Fails::EqShowsOperatorOutput stdout ----

tests/gtest_front/checks.cpp:85: Failure
Expected equality of these values:
  got
    Which is: (1, 2)
  want
    Which is: (1, 3)

---- Fails::EqShowsPrintTo stdout ----

tests/gtest_front/checks.cpp:90: Failure
Expected equality of these values:
  got
    Which is: 20.5 C
  want
    Which is: 21 C

---- Fails::EqShowsTextsAndCharacters stdout ----

tests/gtest_front/checks.cpp:94: Failure
Expected equality of these values:
  name
    Which is: "tab\there"
  "tab here"
and 'x' is 'x' (120, 0x78)

---- Fails::ExpectGoesOn stdout ----

tests/gtest_front/checks.cpp:117: Failure
Value of: is_even(row)
  Actual: false
Expected: true
row 1

tests/gtest_front/checks.cpp:117: Failure
Value of: is_even(row)
  Actual: false
Expected: true
row 3

tests/gtest_front/checks.cpp:119: Failure
Failed
and one more
reached the end

---- Fails::Fail stdout ----

tests/gtest_front/checks.cpp:113: Failure
Failed
gave up

---- Fails::False stdout ----

tests/gtest_front/checks.cpp:68: Failure
Value of: is_even(4)
  Actual: true
Expected: false

---- Fails::FloatEq stdout ----

tests/gtest_front/checks.cpp:103: Failure
Expected equality of these values:
  1.0f
    Which is: 1
  1.001f
    Which is: 1.001

---- Fails::Ge stdout ----

tests/gtest_front/checks.cpp:81: Failure
Expected: (2) >= (3), actual: 2 vs 3

---- Fails::Gt stdout ----

tests/gtest_front/checks.cpp:80: Failure
Expected: (2) > (3), actual: 2 vs 3

---- Fails::Le stdout ----

tests/gtest_front/checks.cpp:79: Failure
Expected: (3) <= (2), actual: 3 vs 2

---- Fails::Lt stdout ----

tests/gtest_front/checks.cpp:78: Failure
Expected: (3) < (2), actual: 3 vs 2

---- Fails::Ne stdout ----

tests/gtest_front/checks.cpp:76: Failure
Expected: (answer) != (42), actual: 42 vs 42

---- Fails::Near stdout ----

tests/gtest_front/checks.cpp:105: Failure
The difference between 1.0 and 1.5 is 0.5, which exceeds 0.25, where
1.0 evaluates to 1,
1.5 evaluates to 1.5, and
0.25 evaluates to 0.25.

---- Fails::NoThrow stdout ----

tests/gtest_front/checks.cpp:109: Failure
Expected: checked(-1) doesn't throw an exception.
  Actual: it throws std::invalid_argument with description "negative count".

---- Fails::Pred1 stdout ----

tests/gtest_front/checks.cpp:110: Failure
is_even(3) evaluates to false, where
3 evaluates to 3

---- Fails::Pred2 stdout ----

tests/gtest_front/checks.cpp:111: Failure
in_order(2, 1) evaluates to false, where
2 evaluates to 2
1 evaluates to 1

---- Fails::Pred3 stdout ----

tests/gtest_front/checks.cpp:112: Failure
sums_to(1, 2, 4) evaluates to false, where
1 evaluates to 1
2 evaluates to 2
4 evaluates to 4

---- Fails::ScopedTrace stdout ----

tests/gtest_front/checks.cpp:130: Failure
Expected equality of these values:
  1 + 1
    Which is: 2
  3
Google Test trace:
tests/gtest_front/checks.cpp:129: 42
tests/gtest_front/checks.cpp:127: outer

---- Fails::StrCaseEq stdout ----

tests/gtest_front/checks.cpp:101: Failure
Expected equality of these values:
  "Hello"
  "help"
Ignoring case

---- Fails::StrCaseNe stdout ----

tests/gtest_front/checks.cpp:102: Failure
Expected: ("Hello") != ("hELLO") (ignoring case), actual: "Hello" vs "hELLO"

---- Fails::StrEq stdout ----

tests/gtest_front/checks.cpp:98: Failure
Expected equality of these values:
  text
    Which is: "abc"
  "abd"

---- Fails::StrNe stdout ----

tests/gtest_front/checks.cpp:100: Failure
Expected: ("same") != ("same"), actual: "same" vs "same"

---- Fails::SwallowedAssertStillFails stdout ----

tests/gtest_front/checks.cpp:136: Failure
Expected equality of these values:
  1
  2

---- Fails::Throw stdout ----

tests/gtest_front/checks.cpp:106: Failure
Expected: checked(1) throws an exception of type std::invalid_argument.
  Actual: it throws nothing.

---- Fails::ThrowOtherType stdout ----

tests/gtest_front/checks.cpp:107: Failure
Expected: checked(-1) throws an exception of type std::out_of_range.
  Actual: it throws std::invalid_argument with description "negative count".

---- Fails::ThrowsOutOfTheBody stdout ----

thread 'Fails::ThrowsOutOfTheBody' (<TID>) panicked at tests/gtest_front/checks.cpp:133:6:
uncaught exception of type std::invalid_argument: negative count
note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace

---- Fails::True stdout ----

tests/gtest_front/checks.cpp:66: Failure
Value of: ready
  Actual: false
Expected: true

---- Fails::TrueShowsTheAssertionResult stdout ----

tests/gtest_front/checks.cpp:69: Failure
Value of: is_small(12)
  Actual: false (12 is not small)
Expected: true

---- Small::Parity::IsEven::1 stdout ----

tests/gtest_front/checks.cpp:205: Failure
Value of: is_even(GetParam())
  Actual: false
Expected: true


failures:
    Builtin::Sized::1::AtMostFour
    Counter::FailsAndTearsDown
    Fails::AddFailureAt
    Fails::AnyThrow
    Fails::AssertInHelperEndsTheCase
    Fails::DoubleEq
    Fails::Eq
    Fails::EqShowsOperatorOutput
    Fails::EqShowsPrintTo
    Fails::EqShowsTextsAndCharacters
    Fails::ExpectGoesOn
    Fails::Fail
    Fails::False
    Fails::FloatEq
    Fails::Ge
    Fails::Gt
    Fails::Le
    Fails::Lt
    Fails::Ne
    Fails::Near
    Fails::NoThrow
    Fails::Pred1
    Fails::Pred2
    Fails::Pred3
    Fails::ScopedTrace
    Fails::StrCaseEq
    Fails::StrCaseNe
    Fails::StrEq
    Fails::StrNe
    Fails::SwallowedAssertStillFails
    Fails::Throw
    Fails::ThrowOtherType
    Fails::ThrowsOutOfTheBody
    Fails::True
    Fails::TrueShowsTheAssertionResult
    Small::Parity::IsEven::1

test result: FAILED. 27 passed; 36 failed; 4 ignored; 0 measured; 0 filtered out; finished in <T>s

)golden";

TEST(GtestFront, EveryCheckFailsWithGoogleTestsWording) {
    const auto run = e2e::run_suite(suite, {"--test-threads", "1"});
    EXPECT_EQ(run.out, every_check);
    EXPECT_EQ(run.err, all_tear_downs);
    EXPECT_EQ(run.status, 101);
}

TEST(GtestFront, FilterMatchesGoogleTestNamesWithNegativePatterns) {
    const auto run = e2e::run_suite(
        suite, {"--gtest_filter=Fails.Str*:*Parity*:Zero/1.*-*Case*", "--gtest_list_tests"});
    EXPECT_EQ(run.out, "Fails::StrEq: test\n"
                       "Fails::StrNe: test\n"
                       "Named::Parity::IsEven::n4: test\n"
                       "Named::Parity::IsEven::n6: test\n"
                       "Printed::Parity::IsEven::10: test\n"
                       "Printed::Parity::IsEven::12: test\n"
                       "Small::Parity::IsEven::0: test\n"
                       "Small::Parity::IsEven::1: test\n"
                       "Zero::1::IsFalse: test\n"
                       "\n"
                       "9 tests, 0 benchmarks\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(GtestFront, FlagsWithoutAnEquivalentWarnOnceAndTheRunGoesOn) {
    const auto run = e2e::run_suite(suite, {"--gtest_repeat=3", "--gtest_filter=Passes.*",
                                            "--gtest_shuffle", "--test-threads", "1"});
    EXPECT_EQ(run.out,
              "\nrunning 1 test\n"
              "test Passes::EveryCheck ... ok\n"
              "\n"
              "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
              "finished in <T>s\n\n");
    EXPECT_EQ(run.err, "warning: GoogleTest flags without an equivalent here are ignored: "
                       "--gtest_repeat=3, --gtest_shuffle\n"
                       "environment torn down\n");
    EXPECT_EQ(run.status, 0);
}

TEST(GtestFront, DisabledCasesRunOnlyWhenAskedAndSkipsAreIgnored) {
    const auto skipped = e2e::run_suite(suite, {"--gtest_filter=Skips.*", "--test-threads", "1"});
    EXPECT_EQ(skipped.out, "\nrunning 4 tests\n"
                           "test Skips::DISABLED_NeverRuns ... ignored\n"
                           "test Skips::DeathTest ... ignored, went on after the death checks\n"
                           "test Skips::WithReason ... ignored, needs a network\n"
                           "test Skips::WithoutReason ... ignored\n"
                           "\n"
                           "test result: ok. 0 passed; 0 failed; 4 ignored; 0 measured; 0 filtered "
                           "out; finished in <T>s\n\n");
    EXPECT_EQ(skipped.status, 0);

    const auto disabled = e2e::run_suite(
        suite, {"--gtest_filter=Skips.DISABLED_*", "--gtest_also_run_disabled_tests"});
    EXPECT_NE(disabled.out.find("test Skips::DISABLED_NeverRuns ... FAILED\n"), std::string::npos)
        << disabled.out;
    EXPECT_EQ(disabled.status, 101);
}

TEST(GtestFront, JunitClassIsTheSuiteAndTheNameTheRest) {
    const auto run =
        e2e::run_suite(suite,
                       {"--gtest_filter=Counter.StartsAtOne:Small/*:Builtin/*.AtLeast*", "-Z",
                        "unstable-options", "--format", "junit", "--test-threads", "1"},
                       {{"TEST_RUNNER_DEV_CHANNEL", "1"}});
    const auto first = run.out.find("<testcase");
    ASSERT_NE(first, std::string::npos) << run.out;
    std::string names;
    for (auto at = first; at != std::string::npos; at = run.out.find("<testcase", at + 1)) {
        names += run.out.substr(at, run.out.find(" time=", at) - at) + "\n";
    }
    EXPECT_EQ(names, "<testcase classname=\"Builtin::Sized::0\" name=\"AtLeastOneByte\"\n"
                     "<testcase classname=\"Builtin::Sized::1\" name=\"AtLeastOneByte\"\n"
                     "<testcase classname=\"Counter\" name=\"StartsAtOne\"\n"
                     "<testcase classname=\"Small::Parity::IsEven\" name=\"0\"\n"
                     "<testcase classname=\"Small::Parity::IsEven\" name=\"1\"\n");
    EXPECT_EQ(run.err, tear_downs);
}

TEST(GtestFront, SuiteAndEnvironmentSetUpsRunOnceBeforeTheirCasesUnderParallelRuns) {
    const auto run =
        e2e::run_suite(suite, {"--gtest_filter=Shared.*:Environment.*", "--test-threads", "9"});
    EXPECT_NE(run.out.find("test result: ok. 9 passed; 0 failed"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "Shared suite set up 1 time(s)\nenvironment torn down\n");
    EXPECT_EQ(run.status, 0);
}

} // namespace
