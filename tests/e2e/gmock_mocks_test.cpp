// The gMock layer's mock objects end to end: a suite whose mocks fail each kind of expectation
// once, run as a user runs it; its reports are GoogleTest's texts inside this runner's form,
// each at the EXPECT_CALL (or, for calls no expectation answers, the MOCK_METHOD) it is about.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Every test here runs this suite of ten cases, and the expected counts follow from that: picking
// one case leaves 9 filtered out.
constexpr const char* suite = "gmock_expectation_failures";

// One worker: the order of the lines is the order of the names.
const std::string every_failure = R"golden(
running 10 tests
test Expectations::TooFewCalls ... FAILED
test Expectations::TooManyCalls ... FAILED
test Expectations::WrongArguments ... FAILED
test Expectations::WrongOrder ... FAILED
test Expectations::UninterestingCallOnAStrictMock ... FAILED
test Expectations::LeakedMockIsVerifiedWhenItsCaseEnds ... FAILED
test Expectations::AllowedLeakIsLeftUnverified ... ok
test Expectations::CallsFromAThreadOfTheCase ... FAILED
test Expectations::UninterestingCallWarnsAndPasses ... ok
test Expectations::MetInOrderWithActions ... ok

failures:

---- Expectations::TooFewCalls stdout ----

tests/gmock_mocks/expectation_failures.cpp:39: Failure
Actual function call count doesn't match EXPECT_CALL(turtle, Forward(10))...
         Expected: to be called twice
           Actual: called once - unsatisfied and active

---- Expectations::TooManyCalls stdout ----

tests/gmock_mocks/expectation_failures.cpp:45: Failure
Mock function called more times than expected - returning default value.
    Function call: GetX()
          Returns: 0
         Expected: to be called once
           Actual: called twice - over-saturated and active

---- Expectations::WrongArguments stdout ----

tests/gmock_mocks/expectation_failures.cpp:28: Failure
Unexpected mock function call - returning directly.
    Function call: Forward(20)
Google Mock tried the following 1 expectation, but it didn't match:

tests/gmock_mocks/expectation_failures.cpp:52: EXPECT_CALL(turtle, Forward(10))...
  Expected arg #0: is equal to 10
           Actual: 20
         Expected: to be called once
           Actual: never called - unsatisfied and active

---- Expectations::WrongOrder stdout ----

tests/gmock_mocks/expectation_failures.cpp:27: Failure
Unexpected mock function call - returning directly.
    Function call: PenDown()
Google Mock tried the following 1 expectation, but it didn't match:

tests/gmock_mocks/expectation_failures.cpp:62: EXPECT_CALL(turtle, PenDown())...
         Expected: all pre-requisites are satisfied
           Actual: the following immediate pre-requisites are not satisfied:
tests/gmock_mocks/expectation_failures.cpp:61: pre-requisite #0
                   (end of pre-requisites)
         Expected: to be called once
           Actual: never called - unsatisfied and active

tests/gmock_mocks/expectation_failures.cpp:62: Failure
Actual function call count doesn't match EXPECT_CALL(turtle, PenDown())...
         Expected: to be called once
           Actual: never called - unsatisfied and active

---- Expectations::UninterestingCallOnAStrictMock stdout ----

tests/gmock_mocks/expectation_failures.cpp:29: Failure
Uninteresting mock function call - returning default value.
    Function call: GetX()
          Returns: 0

---- Expectations::LeakedMockIsVerifiedWhenItsCaseEnds stdout ----

tests/gmock_mocks/expectation_failures.cpp:74: Failure
Actual function call count doesn't match EXPECT_CALL(*turtle, PenDown())...
         Expected: to be called once
           Actual: never called - unsatisfied and active

---- Expectations::CallsFromAThreadOfTheCase stdout ----

tests/gmock_mocks/expectation_failures.cpp:85: Failure
Mock function called more times than expected - returning directly.
    Function call: Forward(3)
         Expected: to be called 3 times
           Actual: called 4 times - over-saturated and active


failures:
    Expectations::CallsFromAThreadOfTheCase
    Expectations::LeakedMockIsVerifiedWhenItsCaseEnds
    Expectations::TooFewCalls
    Expectations::TooManyCalls
    Expectations::UninterestingCallOnAStrictMock
    Expectations::WrongArguments
    Expectations::WrongOrder

test result: FAILED. 3 passed; 7 failed; 0 ignored; 0 measured; 0 filtered out; finished in <T>s

)golden";

// This full text is also the reference for the parallel test below, which splits it into blocks by
// case. A changed message therefore needs changing in one place only.
TEST(GmockMocks, EachKindOfExpectationFailsInItsOwnCase) {
    const auto run = e2e::run_suite(suite, {"--test-threads", "1"});
    // Compared without any clean-up, so the positions in expectation_failures.cpp count too:
    // moving an EXPECT_CALL or a MOCK_METHOD there changes the expected text.
    EXPECT_EQ(run.out, every_failure);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

// The captured output of each failed case, by name ("---- name stdout ----" up to the next),
// without the backtrace note that only the process's first report has.
std::map<std::string, std::string> case_outputs(std::string out) {
    // With several workers, which case reports first can differ from run to run, and the note
    // would make that case's body differ from the expected one. The expected text has no such
    // note, so this step leaves it unchanged.
    const std::string note =
        "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace\n";
    if (const std::size_t at = out.find(note); at != std::string::npos) {
        out.erase(at, note.size());
    }
    std::map<std::string, std::string> outputs;
    const std::string head = "\n---- ";
    // Goes from one block heading to the next. The step is at the end of the body, where at takes
    // the position of the next heading, and npos after the last block ends the loop.
    for (std::size_t at = out.find(head); at != std::string::npos;) {
        const std::size_t name_end = out.find(" stdout ----\n", at);
        const std::size_t next = out.find(head, name_end);
        // The last block has no heading after it and ends at the closing list of names. The search
        // starts at name_end, so it can't match the earlier "failures:" heading that stands above
        // the blocks.
        const std::size_t end =
            next != std::string::npos ? next : out.find("\nfailures:\n", name_end);
        // The body starts at name_end and so still holds the " stdout ----" end of its heading.
        // Both sides of the comparison are cut by this function, so it is the same in both.
        std::string body = out.substr(name_end, end - name_end);
        // The last block has one more line break before the list of names than the others have
        // before the next heading. Dropping the line breaks at the end makes a body the same
        // wherever its block stands in the report.
        while (!body.empty() && body.back() == '\n') {
            body.pop_back();
        }
        // The name lies between the two parts of the heading. The head is 6 characters long, so
        // for a heading at 100 whose name ends at 131 the name is the 25 characters from 106.
        outputs[out.substr(at + head.size(), name_end - at - head.size())] = body;
        at = next;
    }
    return outputs;
}

// Cases in parallel (the suite's cases overlapping too) report the same: each failure stays
// with the case whose mock failed.
TEST(GmockMocks, ParallelCasesKeepTheirOwnReports) {
    const auto run =
        e2e::run_suite(suite, {"--test-threads", "8"}, {{"TEST_RUNNER_PARALLEL", "all"}});
    const auto outputs = case_outputs(run.out);
    // Seven of the ten cases fail, and a passing case has no block. The count is checked on its
    // own so that two empty maps, from a split that found nothing, can't pass as equal.
    EXPECT_EQ(outputs.size(), 7u);
    // Maps compare by name, so the order in which the blocks were printed doesn't matter, while a
    // message that landed in another case's block does.
    EXPECT_EQ(outputs, case_outputs(every_failure));
    EXPECT_EQ(run.status, 101);
}

// An uninteresting call on a naggy mock warns into the case's own output and the case passes.
TEST(GmockMocks, UninterestingCallWarningIsCapturedWithTheCase) {
    // The case passes, so its output appears only because --show-output asks for it, under
    // "successes:" rather than "failures:". --exact takes the full name, which leaves one case
    // running.
    const auto run = e2e::run_suite(
        suite, {"--exact", "Expectations::UninterestingCallWarnsAndPasses", "--show-output"});
    EXPECT_EQ(run.out, R"golden(
running 1 test
test Expectations::UninterestingCallWarnsAndPasses ... ok

successes:

---- Expectations::UninterestingCallWarnsAndPasses stdout ----

GMOCK WARNING:
Uninteresting mock function call - returning default value.
    Function call: GetX()
          Returns: 0
NOTE: You can safely ignore the above warning unless this call should not happen.  Do not suppress it by blindly adding an EXPECT_CALL() if you don't mean to enforce the call.  See https://github.com/google/googletest/blob/main/docs/gmock_cook_book.md#knowing-when-to-expect for details.


successes:
    Expectations::UninterestingCallWarnsAndPasses

test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 9 filtered out; finished in <T>s

)golden");
    EXPECT_EQ(run.status, 0);
}

// --gmock_verbose=error hides the warning.
TEST(GmockMocks, VerboseErrorHidesWarnings) {
    // --show-output stays on, as in the test above. Without it the output of a passing case would
    // not be printed, and finding no warning would prove nothing.
    const auto run =
        e2e::run_suite(suite, {"--exact", "Expectations::UninterestingCallWarnsAndPasses",
                               "--show-output", "--gmock_verbose=error"});
    EXPECT_EQ(run.out.find("GMOCK WARNING"), std::string::npos) << run.out;
    // Hiding the warning must not change the result of the case.
    EXPECT_EQ(run.status, 0);
}

} // namespace
