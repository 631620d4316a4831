// The GoogleTest front end end to end: a GoogleTest suite of ours whose checks fail once each,
// run as a user runs it, its GoogleTest flags, and the JUnit names of its cases.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs one suite again and again through e2e::run_suite with different arguments and environment
// variables, and checks what comes back on standard output, on standard error and as exit status.
// One test compares the full report with every_check; the others select cases by filter or ask for
// no run, and look at listing, disabled cases, JUnit names, parallel set-ups, variables, fail-fast
// and repetition. The tear-down texts are shared, and which one fits depends on the cases a filter
// lets run. Exact comparisons of several case lines rely on a single worker and on placeholders
// for readings such as the duration.
constexpr const char* suite = "gtest_front_checks";

// Standard error of a run that includes a Counter case but none from Shared or Skips. The
// environment is torn down last, so its line follows the suite's. Without a Counter case just the
// environment line is left, as the runs of Passes.* expect.
const std::string tear_downs = "Counter suite torn down\nenvironment torn down\n";
// GoogleTest's line for each skipped case, which CMake's GoogleTest module looks for, comes
// before the tear-downs.
const std::string all_tear_downs = "[  SKIPPED ] Skips.WithReason\n"
                                   "[  SKIPPED ] Skips.WithoutReason\n"
                                   "[  SKIPPED ] Skips.DeathTest\n"
                                   "Counter suite torn down\nShared suite set up 1 time(s)\n"
                                   "environment torn down\n";

// One worker: the lines come in the order the cases are declared.
const std::string every_check = R"golden(
running 67 tests
test Fails::True ... FAILED
test Fails::False ... FAILED
test Fails::TrueShowsTheAssertionResult ... FAILED
test Fails::Eq ... FAILED
test Fails::Ne ... FAILED
test Fails::Lt ... FAILED
test Fails::Le ... FAILED
test Fails::Gt ... FAILED
test Fails::Ge ... FAILED
test Fails::EqShowsOperatorOutput ... FAILED
test Fails::EqShowsPrintTo ... FAILED
test Fails::EqShowsTextsAndCharacters ... FAILED
test Fails::StrEq ... FAILED
test Fails::StrNe ... FAILED
test Fails::StrCaseEq ... FAILED
test Fails::StrCaseNe ... FAILED
test Fails::FloatEq ... FAILED
test Fails::DoubleEq ... FAILED
test Fails::Near ... FAILED
test Fails::Throw ... FAILED
test Fails::ThrowOtherType ... FAILED
test Fails::AnyThrow ... FAILED
test Fails::NoThrow ... FAILED
test Fails::Pred1 ... FAILED
test Fails::Pred2 ... FAILED
test Fails::Pred3 ... FAILED
test Fails::Fail ... FAILED
test Fails::AddFailureAt ... FAILED
test Fails::ExpectGoesOn ... FAILED
test Fails::AssertInHelperEndsTheCase ... FAILED
test Fails::ScopedTrace ... FAILED
test Fails::ThrowsOutOfTheBody ... FAILED
test Fails::SwallowedAssertStillFails ... FAILED
test Passes::EveryCheck ... ok
test Skips::WithReason ... ignored, needs a network
test Skips::WithoutReason ... ignored
test Skips::DeathTest ... ignored, went on after the death checks
test Skips::DISABLED_NeverRuns ... ignored
test Counter::StartsAtOne ... ok
test Counter::FailsAndTearsDown ... FAILED
test Zero::0::IsFalse ... ok
test Zero::1::IsFalse ... ok
test Labelled::int::HasASize ... ok
test Labelled::type1::HasASize ... ok
test Builtin::Sized::0::AtLeastOneByte ... ok
test Builtin::Sized::0::AtMostFour ... ok
test Builtin::Sized::1::AtLeastOneByte ... ok
test Builtin::Sized::1::AtMostFour ... FAILED
test Shared::A ... ok
test Shared::B ... ok
test Shared::C ... ok
test Shared::D ... ok
test Shared::E ... ok
test Shared::F ... ok
test Environment::IsSetUpBeforeTheFirstCase ... ok
test Environment::IsSetUpBeforeTheSecondCase ... ok
test Environment::IsSetUpBeforeTheThirdCase ... ok
test Small::Parity::IsEven::0 ... ok
test Small::Parity::IsEven::1 ... FAILED
test Named::Parity::IsEven::n4 ... ok
test Named::Parity::IsEven::n6 ... ok
test Printed::Parity::IsEven::10 ... ok
test Printed::Parity::IsEven::12 ... ok
test All::Grid::Runs::0 ... ok
test All::Grid::Runs::1 ... ok
test All::Grid::Runs::2 ... ok
test All::Grid::Runs::3 ... ok

failures:

---- Fails::True stdout ----
environment set up

tests/gtest_front/checks.cpp:66: Failure
Value of: ready
  Actual: false
Expected: true

---- Fails::False stdout ----

tests/gtest_front/checks.cpp:68: Failure
Value of: is_even(4)
  Actual: true
Expected: false

---- Fails::TrueShowsTheAssertionResult stdout ----

tests/gtest_front/checks.cpp:69: Failure
Value of: is_small(12)
  Actual: false (12 is not small)
Expected: true

---- Fails::Eq stdout ----

tests/gtest_front/checks.cpp:72: Failure
Expected equality of these values:
  answer
    Which is: 41
  42

---- Fails::Ne stdout ----

tests/gtest_front/checks.cpp:76: Failure
Expected: (answer) != (42), actual: 42 vs 42

---- Fails::Lt stdout ----

tests/gtest_front/checks.cpp:78: Failure
Expected: (3) < (2), actual: 3 vs 2

---- Fails::Le stdout ----

tests/gtest_front/checks.cpp:79: Failure
Expected: (3) <= (2), actual: 3 vs 2

---- Fails::Gt stdout ----

tests/gtest_front/checks.cpp:80: Failure
Expected: (2) > (3), actual: 2 vs 3

---- Fails::Ge stdout ----

tests/gtest_front/checks.cpp:81: Failure
Expected: (2) >= (3), actual: 2 vs 3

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

---- Fails::StrEq stdout ----

tests/gtest_front/checks.cpp:98: Failure
Expected equality of these values:
  text
    Which is: "abc"
  "abd"

---- Fails::StrNe stdout ----

tests/gtest_front/checks.cpp:100: Failure
Expected: ("same") != ("same"), actual: "same" vs "same"

---- Fails::StrCaseEq stdout ----

tests/gtest_front/checks.cpp:101: Failure
Expected equality of these values:
  "Hello"
  "help"
Ignoring case

---- Fails::StrCaseNe stdout ----

tests/gtest_front/checks.cpp:102: Failure
Expected: ("Hello") != ("hELLO") (ignoring case), actual: "Hello" vs "hELLO"

---- Fails::FloatEq stdout ----

tests/gtest_front/checks.cpp:103: Failure
Expected equality of these values:
  1.0f
    Which is: 1
  1.001f
    Which is: 1.001

---- Fails::DoubleEq stdout ----

tests/gtest_front/checks.cpp:104: Failure
Expected equality of these values:
  0.1 + 0.2
    Which is: 0.30000000000000004
  0.3000001

---- Fails::Near stdout ----

tests/gtest_front/checks.cpp:105: Failure
The difference between 1.0 and 1.5 is 0.5, which exceeds 0.25, where
1.0 evaluates to 1,
1.5 evaluates to 1.5, and
0.25 evaluates to 0.25.

---- Fails::Throw stdout ----

tests/gtest_front/checks.cpp:106: Failure
Expected: checked(1) throws an exception of type std::invalid_argument.
  Actual: it throws nothing.

---- Fails::ThrowOtherType stdout ----

tests/gtest_front/checks.cpp:107: Failure
Expected: checked(-1) throws an exception of type std::out_of_range.
  Actual: it throws std::invalid_argument with description "negative count".

---- Fails::AnyThrow stdout ----

tests/gtest_front/checks.cpp:108: Failure
Expected: checked(1) throws an exception.
  Actual: it doesn't.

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

---- Fails::Fail stdout ----

tests/gtest_front/checks.cpp:113: Failure
Failed
gave up

---- Fails::AddFailureAt stdout ----

elsewhere.cpp:7: Failure
Failed
reported there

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

---- Fails::AssertInHelperEndsTheCase stdout ----

tests/gtest_front/checks.cpp:48: Failure
Expected: (n) > (0), actual: -1 vs 0
from a helper

---- Fails::ScopedTrace stdout ----

tests/gtest_front/checks.cpp:130: Failure
Expected equality of these values:
  1 + 1
    Which is: 2
  3
Google Test trace:
tests/gtest_front/checks.cpp:129: 42
tests/gtest_front/checks.cpp:127: outer

---- Fails::ThrowsOutOfTheBody stdout ----

thread 'Fails::ThrowsOutOfTheBody' (<TID>) panicked at tests/gtest_front/checks.cpp:133:6:
uncaught exception of type std::invalid_argument: negative count
note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace

---- Fails::SwallowedAssertStillFails stdout ----

tests/gtest_front/checks.cpp:136: Failure
Expected equality of these values:
  1
  2

---- Counter::FailsAndTearsDown stdout ----
set up
body of FailsAndTearsDown

tests/gtest_front/checks.cpp:201: Failure
Expected equality of these values:
  count_
    Which is: 1
  2
torn down

---- Builtin::Sized::1::AtMostFour stdout ----

tests/gtest_front/checks.cpp:236: Failure
Expected: (sizeof(TypeParam)) <= (4u), actual: 8 vs 4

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

// The counts in every_check have to add up when the suite gains a case: 27 passed, 36 failed and 4
// ignored make the 67 of its first line. The text also holds line numbers of
// tests/gtest_front/checks.cpp, so shifting code there shifts them here. What a failing case
// prints itself keeps its place around the failure: Counter::FailsAndTearsDown shows its set-up
// and body lines before it and its tear-down line after it.
TEST(GtestFront, EveryCheckFailsWithGoogleTestsWording) {
    const auto run = e2e::run_suite(suite, {"--test-threads", "1"});
    EXPECT_EQ(run.out, every_check);
    // Three of the four ignored cases have a SKIPPED line; Skips.DISABLED_NeverRuns has none,
    // since it is not started.
    EXPECT_EQ(run.err, all_tear_downs);
    // A failed run ends with this runner's 101, not with the 1 that RUN_ALL_TESTS returns in
    // GoogleTest.
    EXPECT_EQ(run.status, 101);
}

// Patterns are matched against GoogleTest's spelling, with slash and dot, not the report's:
// Zero/1.IsFalse here is Zero::1::IsFalse in every_check. What follows the dash excludes:
// Fails.StrCaseEq matches Fails.Str*, but *Case* takes it out again, which leaves StrEq and StrNe.
TEST(GtestFront, FilterMatchesGoogleTestNamesWithNegativePatterns) {
    const auto run = e2e::run_suite(
        suite, {"--gtest_filter=Fails.Str*:*Parity*:Zero/1.*-*Case*", "--gtest_list_tests"});
    // GoogleTest's listing, in declaration order.
    EXPECT_EQ(run.out, "Fails.\n"
                       "  StrEq\n"
                       "  StrNe\n"
                       "Zero/1.  # TypeParam = double\n"
                       "  IsFalse\n"
                       "Small/Parity.\n"
                       "  IsEven/0  # GetParam() = 2\n"
                       "  IsEven/1  # GetParam() = 3\n"
                       "Named/Parity.\n"
                       "  IsEven/n4  # GetParam() = 4\n"
                       "  IsEven/n6  # GetParam() = 6\n"
                       "Printed/Parity.\n"
                       "  IsEven/10  # GetParam() = 10\n"
                       "  IsEven/12  # GetParam() = 12\n");
    // Listing runs no case, so the environment is not torn down either and its line is missing.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(GtestFront, FlagsWithoutAnEquivalentWarnOnceAndTheRunGoesOn) {
    const auto run = e2e::run_suite(suite, {"--gtest_brief=1", "--gtest_filter=Passes.*",
                                            "--gtest_print_time=0", "--test-threads", "1"});
    // Cases that --gtest_filter leaves out are not counted in the summary: it says 0 filtered out,
    // though 66 of the suite's 67 cases were dropped.
    EXPECT_EQ(run.out,
              "\nrunning 1 test\n"
              "test Passes::EveryCheck ... ok\n"
              "\n"
              "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
              "finished in <T>s\n\n");
    EXPECT_EQ(run.err, "warning: GoogleTest flags without an equivalent here are ignored: "
                       "--gtest_brief=1, --gtest_print_time=0\n"
                       "environment torn down\n");
    EXPECT_EQ(run.status, 0);
}

TEST(GtestFront, DisabledCasesRunOnlyWhenAskedAndSkipsAreIgnored) {
    // The filter reaches the disabled case as well, so it is listed and counted with the rest:
    // three skips and one disabled case make the 4 ignored.
    const auto skipped = e2e::run_suite(suite, {"--gtest_filter=Skips.*", "--test-threads", "1"});
    EXPECT_EQ(skipped.out, "\nrunning 4 tests\n"
                           "test Skips::WithReason ... ignored, needs a network\n"
                           "test Skips::WithoutReason ... ignored\n"
                           "test Skips::DeathTest ... ignored, went on after the death checks\n"
                           "test Skips::DISABLED_NeverRuns ... ignored\n"
                           "\n"
                           "test result: ok. 0 passed; 0 failed; 4 ignored; 0 measured; 0 filtered "
                           "out; finished in <T>s\n\n");
    EXPECT_EQ(skipped.status, 0);

    // This case fails once it is run, so FAILED and 101 show that it was really started and not
    // merely listed.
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
    // Stops with the whole output shown when there is no element; the loop would otherwise end at
    // once and leave an empty string to compare.
    ASSERT_NE(first, std::string::npos) << run.out;
    std::string names;
    // Searching from at + 1 steps past the element just found. A closing tag cannot match, because
    // a slash follows its angle bracket.
    for (auto at = first; at != std::string::npos; at = run.out.find("<testcase", at + 1)) {
        // Keeps the element up to the space before time=, because the duration changes from run to
        // run. What is left has no closing bracket, which is why the expected lines end after the
        // name's quote.
        names += run.out.substr(at, run.out.find(" time=", at) - at) + "\n";
    }
    // The split falls at the last double colon of the reported name: Small::Parity::IsEven::0
    // becomes class Small::Parity::IsEven and name 0. The order is that of declaration, so Builtin
    // comes before Small although the filter names Small first.
    EXPECT_EQ(names, "<testcase classname=\"Counter\" name=\"StartsAtOne\"\n"
                     "<testcase classname=\"Builtin::Sized::0\" name=\"AtLeastOneByte\"\n"
                     "<testcase classname=\"Builtin::Sized::1\" name=\"AtLeastOneByte\"\n"
                     "<testcase classname=\"Small::Parity::IsEven\" name=\"0\"\n"
                     "<testcase classname=\"Small::Parity::IsEven\" name=\"1\"\n");
    EXPECT_EQ(run.err, tear_downs);
}

TEST(GtestFront, SuiteAndEnvironmentSetUpsRunOnceBeforeTheirCasesUnderParallelRuns) {
    // The filter picks six Shared cases and three Environment cases, and nine workers allow all of
    // them to be in progress at once, which is when a set-up could be entered twice.
    const auto run =
        e2e::run_suite(suite, {"--gtest_filter=Shared.*:Environment.*", "--test-threads", "9"},
                       {{"TEST_RUNNER_PARALLEL", "suites"}});
    // With several workers the case lines have no fixed order, so the summary is searched for and
    // the whole text is not compared.
    EXPECT_NE(run.out.find("test result: ok. 9 passed; 0 failed"), std::string::npos) << run.out;
    // Compared exactly: a second set-up would change the count, and a second tear-down would add a
    // line.
    EXPECT_EQ(run.err, "Shared suite set up 1 time(s)\nenvironment torn down\n");
    EXPECT_EQ(run.status, 0);
}

// GoogleTest's variables give their flags, and a flag on the command line wins over its
// variable; a number GoogleTest cannot read keeps the default with GoogleTest's warning.
TEST(GtestFront, VariablesGiveTheFlagsAndTheCommandLineWins) {
    // One row is one run: what it adds to the command line and the environment, and what has to
    // come back. The label tells which row a failed check belongs to.
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        e2e::Environment environment;
        std::string first_line; // of the report, after "running N tests"
        std::string err;
        int status;
    };
    // The filter rows fix an order: the flag beats GTEST_FILTER, which beats TESTBRIDGE_TEST_ONLY.
    // Rows with a conflict give Passes.* to the loser and Counter.StartsAtOne to the winner, so a
    // wrong choice shows in the first line and in standard error. For the disabled-tests switch
    // the text false still counts as on. Where the flag turns that switch off, the one selected
    // case is ignored, nothing runs, and not even the environment's line appears. An unreadable
    // repeat count falls back to one plain run without a repetition header.
    const std::vector<Case> cases = {
        {"filter",
         {},
         {{"GTEST_FILTER", "Passes.*"}},
         "test Passes::EveryCheck ... ok\n",
         "environment torn down\n",
         0},
        {"the flag wins",
         {"--gtest_filter=Counter.StartsAtOne"},
         {{"GTEST_FILTER", "Passes.*"}},
         "test Counter::StartsAtOne ... ok\n",
         tear_downs,
         0},
        {"Bazel's filter is a GoogleTest filter",
         {},
         {{"TESTBRIDGE_TEST_ONLY", "Passes.*"}},
         "test Passes::EveryCheck ... ok\n",
         "environment torn down\n",
         0},
        {"GoogleTest's variable wins over Bazel's",
         {},
         {{"TESTBRIDGE_TEST_ONLY", "Passes.*"}, {"GTEST_FILTER", "Counter.StartsAtOne"}},
         "test Counter::StartsAtOne ... ok\n",
         tear_downs,
         0},
        {"disabled cases",
         {"--gtest_filter=Skips.DISABLED_*"},
         {{"GTEST_ALSO_RUN_DISABLED_TESTS", "1"}},
         "test Skips::DISABLED_NeverRuns ... FAILED\n",
         "environment torn down\n",
         101},
        {"a switch is on for any value but 0",
         {"--gtest_filter=Skips.DISABLED_*"},
         {{"GTEST_ALSO_RUN_DISABLED_TESTS", "false"}},
         "test Skips::DISABLED_NeverRuns ... FAILED\n",
         "environment torn down\n",
         101},
        {"the flag turns it off",
         {"--gtest_filter=Skips.DISABLED_*", "--gtest_also_run_disabled_tests=0"},
         {{"GTEST_ALSO_RUN_DISABLED_TESTS", "1"}},
         "test Skips::DISABLED_NeverRuns ... ignored\n",
         "",
         0},
        {"a number GoogleTest cannot read",
         {"--gtest_filter=Passes.*"},
         {{"GTEST_REPEAT", "twice"}},
         "test Passes::EveryCheck ... ok\n",
         "WARNING: Environment variable GTEST_REPEAT is expected to be a 32-bit integer, but "
         "actually has value \"twice\".\nThe default value 1 is used.\nenvironment torn down\n",
         0},
        {"no equivalent",
         {"--gtest_filter=Passes.*"},
         {{"GTEST_BREAK_ON_FAILURE", "1"}, {"GTEST_PRINT_TIME", "0"}},
         "test Passes::EveryCheck ... ok\n",
         "warning: GoogleTest variables without an equivalent here are ignored: "
         "GTEST_BREAK_ON_FAILURE=1, GTEST_PRINT_TIME=0\nenvironment torn down\n",
         0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--test-threads", "1"});
        const auto run = e2e::run_suite(suite, arguments, c.environment);
        // The leading newline ties the search to the start of a line, so the word test in "running
        // 1 test" is passed over. If no case line came, the summary line would match and then fail
        // the comparison below.
        const auto first = run.out.find("\ntest ");
        // Needed before the arithmetic below, where npos + 1 would wrap to 0 and read from the
        // start of the output. It ends the whole test, while the checks after it let the remaining
        // rows run.
        ASSERT_NE(first, std::string::npos) << c.label << run.out;
        // first is the newline before the case line, so the line starts at first + 1, and a length
        // of next newline minus first takes in the closing newline too. After "running 1 test"
        // first is 15, the line for Passes::EveryCheck starts at 16 and its newline is at 46: 46 -
        // 15 = 31, the line's 30 characters and the newline.
        EXPECT_EQ(run.out.substr(first + 1, run.out.find('\n', first + 1) - first), c.first_line)
            << c.label;
        EXPECT_EQ(run.err, c.err) << c.label;
        EXPECT_EQ(run.status, c.status) << c.label;
    }
}

// GTEST_FAIL_FAST stops the run at the first failure, as --gtest_fail_fast does.
TEST(GtestFront, FailFastVariableStopsAtTheFirstFailure) {
    // One worker is needed here: with more, the second case could start before the first one's
    // failure stops the run.
    const auto run = e2e::run_suite(suite, {"--gtest_filter=Fails.*", "--test-threads", "1"},
                                    {{"GTEST_FAIL_FAST", "1"}});
    EXPECT_NE(run.out.find("test Fails::True ... FAILED\n"), std::string::npos) << run.out;
    // Fails.False is declared straight after Fails.True, so a line for it would mean that the run
    // went on.
    EXPECT_EQ(run.out.find("test Fails::False ..."), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 101);
}

// Each repetition is a whole run with its own report, introduced on standard error as
// GoogleTest introduces it; a failure in any of them fails the process.
TEST(GtestFront, RepeatRunsTheSelectionAgainAndFailsWhenAnyRepetitionFailed) {
#ifdef _WIN32
    // Each repetition is a copy of the process, which Windows cannot make.
    const auto refused = e2e::run_suite(suite, {"--gtest_repeat=2", "--gtest_filter=Passes.*"});
    EXPECT_EQ(refused.err, "\nRepeating all tests (iteration 1) . . .\n\nerror: --gtest_repeat "
                           "runs each repetition in a child process, which cannot be made here\n");
    // A repetition that cannot be started fails the run, although the selected case itself would
    // pass.
    EXPECT_EQ(refused.status, 101);
    // GTEST_SKIP returns from the test, so the runs below are not tried there; a check that failed
    // above still fails the test.
    GTEST_SKIP() << "repetitions need a copy of the process";
#endif
    // The report of a single repetition. Its opening newline and closing blank line belong to each
    // copy, so reports can be joined with nothing between them; the iteration headers go to
    // standard error.
    const std::string passing_report =
        "\nrunning 1 test\n"
        "test Passes::EveryCheck ... ok\n"
        "\n"
        "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
        "finished in <T>s\n\n";
    const auto run = e2e::run_suite(
        suite, {"--gtest_repeat=3", "--gtest_filter=Passes.*", "--test-threads", "1"});
    EXPECT_EQ(run.out, passing_report + passing_report + passing_report);
    // The tear-down line under each header shows that a repetition closes its own environment and
    // does not share one with the next.
    EXPECT_EQ(run.err, "\nRepeating all tests (iteration 1) . . .\n\nenvironment torn down\n"
                       "\nRepeating all tests (iteration 2) . . .\n\nenvironment torn down\n"
                       "\nRepeating all tests (iteration 3) . . .\n\nenvironment torn down\n");
    EXPECT_EQ(run.status, 0);

    const auto variable = e2e::run_suite(suite, {"--gtest_filter=Passes.*", "--test-threads", "1"},
                                         {{"GTEST_REPEAT", "2"}});
    EXPECT_EQ(variable.out, passing_report + passing_report);

    const auto failing = e2e::run_suite(
        suite, {"--gtest_repeat=2", "--gtest_filter=Fails.True", "--test-threads", "1"});
    // Looks for two reports without spelling them out. Two texts of n characters make 2n, so a cut
    // at half the size falls exactly where the second begins, and the whole has twice the lines of
    // that half.
    EXPECT_EQ(e2e::lines_of(failing.out).size(),
              2 * e2e::lines_of(failing.out.substr(0, failing.out.size() / 2)).size());
    // The first repetition's failure must not keep the second from starting.
    EXPECT_NE(failing.err.find("(iteration 2)"), std::string::npos) << failing.err;
    EXPECT_EQ(failing.status, 101);

    // Zero repetitions means no run at all: no header, no report, no tear-down line. No filter is
    // given, so the failing cases are selected too, and even one run would have ended with 101.
    const auto none = e2e::run_suite(suite, {"--gtest_repeat=0"});
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(none.status, 0);
}

} // namespace
