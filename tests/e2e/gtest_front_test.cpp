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

thread 'Builtin::Sized::1::AtMostFour' (<TID>) panicked at tests/gtest_front/checks.cpp:236:35:
Expected: (sizeof(TypeParam)) <= (4u), actual: 8 vs 4
note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace

thread 'Builtin::Sized::1::AtMostFour' (<TID>) panicked at tests/gtest_front/checks.cpp:239:12:
1 check failed

---- Counter::FailsAndTearsDown stdout ----
Counter suite set up
set up
body of FailsAndTearsDown

thread 'Counter::FailsAndTearsDown' (<TID>) panicked at tests/gtest_front/checks.cpp:201:5:
Expected equality of these values:
  count_
    Which is: 1
  2
torn down

---- Fails::AddFailureAt stdout ----

thread 'Fails::AddFailureAt' (<TID>) panicked at elsewhere.cpp:7:1:
Failed
reported there

thread 'Fails::AddFailureAt' (<TID>) panicked at tests/gtest_front/checks.cpp:114:6:
1 check failed

---- Fails::AnyThrow stdout ----

thread 'Fails::AnyThrow' (<TID>) panicked at tests/gtest_front/checks.cpp:108:25:
Expected: checked(1) throws an exception.
  Actual: it doesn't.

---- Fails::AssertInHelperEndsTheCase stdout ----

thread 'Fails::AssertInHelperEndsTheCase' (<TID>) panicked at tests/gtest_front/checks.cpp:48:30:
Expected: (n) > (0), actual: -1 vs 0
from a helper

---- Fails::DoubleEq stdout ----

thread 'Fails::DoubleEq' (<TID>) panicked at tests/gtest_front/checks.cpp:104:25:
Expected equality of these values:
  0.1 + 0.2
    Which is: 0.30000000000000004
  0.3000001

---- Fails::Eq stdout ----

thread 'Fails::Eq' (<TID>) panicked at tests/gtest_front/checks.cpp:72:5:
Expected equality of these values:
  answer
    Which is: 41
  42

---- Fails::EqShowsOperatorOutput stdout ----

thread 'Fails::EqShowsOperatorOutput' (<TID>) panicked at tests/gtest_front/checks.cpp:85:5:
Expected equality of these values:
  got
    Which is: (1, 2)
  want
    Which is: (1, 3)

---- Fails::EqShowsPrintTo stdout ----

thread 'Fails::EqShowsPrintTo' (<TID>) panicked at tests/gtest_front/checks.cpp:90:5:
Expected equality of these values:
  got
    Which is: 20.5 C
  want
    Which is: 21 C

---- Fails::EqShowsTextsAndCharacters stdout ----

thread 'Fails::EqShowsTextsAndCharacters' (<TID>) panicked at tests/gtest_front/checks.cpp:94:5:
Expected equality of these values:
  name
    Which is: "tab\there"
  "tab here"
and 'x' is 'x' (120, 0x78)

---- Fails::ExpectGoesOn stdout ----

thread 'Fails::ExpectGoesOn' (<TID>) panicked at tests/gtest_front/checks.cpp:117:9:
Value of: is_even(row)
  Actual: false
Expected: true
row 1

thread 'Fails::ExpectGoesOn' (<TID>) panicked at tests/gtest_front/checks.cpp:117:9:
Value of: is_even(row)
  Actual: false
Expected: true
row 3

thread 'Fails::ExpectGoesOn' (<TID>) panicked at tests/gtest_front/checks.cpp:119:5:
Failed
and one more
reached the end

thread 'Fails::ExpectGoesOn' (<TID>) panicked at tests/gtest_front/checks.cpp:115:6:
3 checks failed

---- Fails::Fail stdout ----

thread 'Fails::Fail' (<TID>) panicked at tests/gtest_front/checks.cpp:113:21:
Failed
gave up

---- Fails::False stdout ----

thread 'Fails::False' (<TID>) panicked at tests/gtest_front/checks.cpp:68:22:
Value of: is_even(4)
  Actual: true
Expected: false

---- Fails::FloatEq stdout ----

thread 'Fails::FloatEq' (<TID>) panicked at tests/gtest_front/checks.cpp:103:24:
Expected equality of these values:
  1.0f
    Which is: 1
  1.001f
    Which is: 1.001

---- Fails::Ge stdout ----

thread 'Fails::Ge' (<TID>) panicked at tests/gtest_front/checks.cpp:81:19:
Expected: (2) >= (3), actual: 2 vs 3

---- Fails::Gt stdout ----

thread 'Fails::Gt' (<TID>) panicked at tests/gtest_front/checks.cpp:80:19:
Expected: (2) > (3), actual: 2 vs 3

---- Fails::Le stdout ----

thread 'Fails::Le' (<TID>) panicked at tests/gtest_front/checks.cpp:79:19:
Expected: (3) <= (2), actual: 3 vs 2

---- Fails::Lt stdout ----

thread 'Fails::Lt' (<TID>) panicked at tests/gtest_front/checks.cpp:78:19:
Expected: (3) < (2), actual: 3 vs 2

---- Fails::Ne stdout ----

thread 'Fails::Ne' (<TID>) panicked at tests/gtest_front/checks.cpp:76:5:
Expected: (answer) != (42), actual: 42 vs 42

---- Fails::Near stdout ----

thread 'Fails::Near' (<TID>) panicked at tests/gtest_front/checks.cpp:105:21:
The difference between 1.0 and 1.5 is 0.5, which exceeds 0.25, where
1.0 evaluates to 1,
1.5 evaluates to 1.5, and
0.25 evaluates to 0.25.

---- Fails::NoThrow stdout ----

thread 'Fails::NoThrow' (<TID>) panicked at tests/gtest_front/checks.cpp:109:24:
Expected: checked(-1) doesn't throw an exception.
  Actual: it throws std::invalid_argument with description "negative count".

---- Fails::Pred1 stdout ----

thread 'Fails::Pred1' (<TID>) panicked at tests/gtest_front/checks.cpp:110:22:
is_even(3) evaluates to false, where
3 evaluates to 3

---- Fails::Pred2 stdout ----

thread 'Fails::Pred2' (<TID>) panicked at tests/gtest_front/checks.cpp:111:22:
in_order(2, 1) evaluates to false, where
2 evaluates to 2
1 evaluates to 1

---- Fails::Pred3 stdout ----

thread 'Fails::Pred3' (<TID>) panicked at tests/gtest_front/checks.cpp:112:22:
sums_to(1, 2, 4) evaluates to false, where
1 evaluates to 1
2 evaluates to 2
4 evaluates to 4

---- Fails::ScopedTrace stdout ----

thread 'Fails::ScopedTrace' (<TID>) panicked at tests/gtest_front/checks.cpp:130:9:
Expected equality of these values:
  1 + 1
    Which is: 2
  3
Google Test trace:
tests/gtest_front/checks.cpp:129: 42
tests/gtest_front/checks.cpp:127: outer

thread 'Fails::ScopedTrace' (<TID>) panicked at tests/gtest_front/checks.cpp:126:6:
1 check failed

---- Fails::StrCaseEq stdout ----

thread 'Fails::StrCaseEq' (<TID>) panicked at tests/gtest_front/checks.cpp:101:26:
Expected equality of these values:
  "Hello"
  "help"
Ignoring case

---- Fails::StrCaseNe stdout ----

thread 'Fails::StrCaseNe' (<TID>) panicked at tests/gtest_front/checks.cpp:102:26:
Expected: ("Hello") != ("hELLO") (ignoring case), actual: "Hello" vs "hELLO"

---- Fails::StrEq stdout ----

thread 'Fails::StrEq' (<TID>) panicked at tests/gtest_front/checks.cpp:98:5:
Expected equality of these values:
  text
    Which is: "abc"
  "abd"

---- Fails::StrNe stdout ----

thread 'Fails::StrNe' (<TID>) panicked at tests/gtest_front/checks.cpp:100:22:
Expected: ("same") != ("same"), actual: "same" vs "same"

---- Fails::SwallowedAssertStillFails stdout ----

thread 'Fails::SwallowedAssertStillFails' (<TID>) panicked at tests/gtest_front/checks.cpp:136:9:
Expected equality of these values:
  1
  2

thread 'Fails::SwallowedAssertStillFails' (<TID>) panicked at tests/gtest_front/checks.cpp:134:6:
1 check failed

---- Fails::Throw stdout ----

thread 'Fails::Throw' (<TID>) panicked at tests/gtest_front/checks.cpp:106:22:
Expected: checked(1) throws an exception of type std::invalid_argument.
  Actual: it throws nothing.

---- Fails::ThrowOtherType stdout ----

thread 'Fails::ThrowOtherType' (<TID>) panicked at tests/gtest_front/checks.cpp:107:31:
Expected: checked(-1) throws an exception of type std::out_of_range.
  Actual: it throws std::invalid_argument with description "negative count".

---- Fails::ThrowsOutOfTheBody stdout ----

thread 'Fails::ThrowsOutOfTheBody' (<TID>) panicked at tests/gtest_front/checks.cpp:133:6:
uncaught exception of type std::invalid_argument: negative count

---- Fails::True stdout ----

thread 'Fails::True' (<TID>) panicked at tests/gtest_front/checks.cpp:66:5:
Value of: ready
  Actual: false
Expected: true

---- Fails::TrueShowsTheAssertionResult stdout ----

thread 'Fails::TrueShowsTheAssertionResult' (<TID>) panicked at tests/gtest_front/checks.cpp:69:44:
Value of: is_small(12)
  Actual: false (12 is not small)
Expected: true

---- Small::Parity::IsEven::1 stdout ----

thread 'Small::Parity::IsEven::1' (<TID>) panicked at tests/gtest_front/checks.cpp:205:26:
Value of: is_even(GetParam())
  Actual: false
Expected: true

thread 'Small::Parity::IsEven::1' (<TID>) panicked at tests/gtest_front/checks.cpp:205:8:
1 check failed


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
        e2e::run_suite(suite, {"--gtest_filter=Shared.*:Environment.*", "--test-threads", "9"},
                       {{"TEST_RUNNER_PARALLEL", "suites"}});
    EXPECT_NE(run.out.find("test result: ok. 9 passed; 0 failed"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "Shared suite set up 1 time(s)\nenvironment torn down\n");
    EXPECT_EQ(run.status, 0);
}

} // namespace
