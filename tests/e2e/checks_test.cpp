// The reports of every check, from a suite whose cases fail each of them once: the exact
// bytes a user sees, with thread ids and times normalised.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The name the suite is started by. The reports in the golden text give positions in
// tests/fixtures/fixture_checks.cpp by line and column, so moving code in that fixture changes the
// expected bytes.
constexpr const char* suite = "fixture_checks";

// One worker, so that the cases finish in registry order.
const std::string one_worker_run = R"golden(
running 23 tests
test assert_eq_c_strings ... FAILED
test assert_eq_composite ... FAILED
test assert_eq_doubles ... FAILED
test assert_eq_streamed_and_opaque ... FAILED
test assert_eq_vectors ... FAILED
test assert_ge ... FAILED
test assert_gt ... FAILED
test assert_le ... FAILED
test assert_lt ... FAILED
test assert_ne ... FAILED
test assert_near ... FAILED
test assert_no_throw ... FAILED
test assert_throws_missing_text ... FAILED
test assert_throws_nothing ... FAILED
test assert_throws_other_type ... FAILED
test assert_with_message ... FAILED
test check_every_kind ... FAILED
test check_in_started_thread ... FAILED
test check_table ... FAILED
test passing_checks_evaluate_no_message ... ok
test should_panic_after_failed_check - should panic ... FAILED
test should_panic_std_exception - should panic ... ok
test should_panic_std_exception_other_text - should panic ... FAILED

failures:

---- assert_eq_c_strings stdout ----

thread 'assert_eq_c_strings' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:58:5:
assertion `left == right` failed
  left: "ab"
 right: nullptr
note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace

---- assert_eq_composite stdout ----

thread 'assert_eq_composite' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:66:5:
assertion `left == right` failed
  left: {"a": [Color(0), none], "b\n": []}
 right: {"a": [Color(0), Color(2)], "b\n": []}

---- assert_eq_doubles stdout ----

thread 'assert_eq_doubles' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:51:30:
assertion `left == right` failed
  left: 0.30000000000000004
 right: 0.3

---- assert_eq_streamed_and_opaque stdout ----

thread 'assert_eq_streamed_and_opaque' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:70:5:
assertion `left == right` failed
  left: (1, 2)
 right: (1, 3)

thread 'assert_eq_streamed_and_opaque' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:71:5:
assertion `left == right` failed
  left: ('x', true, <Opaque>)
 right: ('y', false, <Opaque>)

---- assert_eq_vectors stdout ----

thread 'assert_eq_vectors' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:48:5:
assertion `left == right` failed
  left: [1, 2, 3]
 right: [1, 2, 4]

---- assert_ge stdout ----

thread 'assert_ge' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:91:22:
assertion `left >= right` failed
  left: 2.5
 right: 3

---- assert_gt stdout ----

thread 'assert_gt' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:89:22:
assertion `left > right` failed
  left: "apple"
 right: "banana"

---- assert_le stdout ----

thread 'assert_le' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:86:5:
assertion `left <= right` failed
  left: 9
 right: 8

---- assert_lt stdout ----

thread 'assert_lt' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:81:5:
assertion `left < right` failed
  left: 7
 right: -1

---- assert_ne stdout ----

thread 'assert_ne' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:76:5:
assertion `left != right` failed
  left: "same"
 right: "same"

---- assert_near stdout ----

thread 'assert_near' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:93:24:
assertion `|left - right| <= tolerance` failed
       left: 1
      right: 1.5
 difference: 0.5
  tolerance: 0.1

---- assert_no_throw stdout ----

thread 'assert_no_throw' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:108:28:
expected `parse_count("x")` not to throw, but it threw std::invalid_argument with what() "stoi"

---- assert_throws_missing_text stdout ----

thread 'assert_throws_missing_text' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:105:5:
expected `parse_count("-3")` to throw std::length_error with what() containing "too long", but its what() is "negative count"
row 4

---- assert_throws_nothing stdout ----

thread 'assert_throws_nothing' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:100:34:
expected `parse_count("3")` to throw std::length_error, but it threw nothing

---- assert_throws_other_type stdout ----

thread 'assert_throws_other_type' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:102:37:
expected `parse_count("-3")` to throw std::invalid_argument, but it threw std::length_error with what() "negative count"

---- assert_with_message stdout ----

thread 'assert_with_message' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:97:5:
assertion failed: out.size() <= 8
size 9 of out

---- check_every_kind stdout ----

thread 'check_every_kind' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:132:5:
assertion failed: 1 + 1 == 3

thread 'check_every_kind' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:133:5:
assertion `left == right` failed
  left: 'a'
 right: 'b'

thread 'check_every_kind' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:134:5:
assertion `left != right` failed
  left: Color(1)
 right: Color(1)

thread 'check_every_kind' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:135:5:
assertion `left < right` failed
  left: 2
 right: 1

thread 'check_every_kind' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:136:5:
assertion `left <= right` failed
  left: 2
 right: 1

thread 'check_every_kind' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:137:5:
assertion `left > right` failed
  left: 1
 right: 2

thread 'check_every_kind' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:138:5:
assertion `left >= right` failed
  left: 1
 right: 2

thread 'check_every_kind' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:139:5:
assertion `|left - right| <= tolerance` failed
       left: 1
      right: 4
 difference: 3
  tolerance: 2

thread 'check_every_kind' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:140:5:
expected `parse_count("1")` to throw std::length_error, but it threw nothing

thread 'check_every_kind' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:141:5:
expected `parse_count("-1")` not to throw, but it threw std::length_error with what() "negative count"

thread 'check_every_kind' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:131:9:
10 checks failed

---- check_in_started_thread stdout ----

thread '<unnamed>' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:145:50:
assertion `left == right` failed
  left: none
 right: 3

thread 'check_in_started_thread' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:144:9:
1 check failed

---- check_table stdout ----

thread 'check_table' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:127:9:
assertion `left == right` failed
  left: 2
 right: 3
row 1

thread 'check_table' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:127:9:
assertion `left == right` failed
  left: 8
 right: 9
row 3

thread 'check_table' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:120:9:
2 checks failed

---- should_panic_after_failed_check stdout ----

thread 'should_panic_after_failed_check' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:152:5:
assertion failed: false

thread 'should_panic_after_failed_check' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:153:5:
boom

---- should_panic_std_exception_other_text stdout ----

thread 'should_panic_std_exception_other_text' (<TID>) panicked at tests/fixtures/fixture_checks.cpp:157:22:
uncaught exception of type std::length_error: negative count
note: panic did not contain expected string
      panic message: "negative count"
 expected substring: "too long"

failures:
    assert_eq_c_strings
    assert_eq_composite
    assert_eq_doubles
    assert_eq_streamed_and_opaque
    assert_eq_vectors
    assert_ge
    assert_gt
    assert_le
    assert_lt
    assert_ne
    assert_near
    assert_no_throw
    assert_throws_missing_text
    assert_throws_nothing
    assert_throws_other_type
    assert_with_message
    check_every_kind
    check_in_started_thread
    check_table
    should_panic_after_failed_check
    should_panic_std_exception_other_text

test result: FAILED. 2 passed; 21 failed; 0 ignored; 0 measured; 0 filtered out; finished in <T>s

)golden";

// Compares the complete output, so the order of the cases, the blank lines and the alignment of
// the values all count. The totals follow from the list: 23 cases, of which
// passing_checks_evaluate_no_message and should_panic_std_exception pass, leaving 21 failures. A
// new fixture case has to be added to the result lines, to the totals and, if it fails, to the
// reports and the closing list of names.
TEST(FixtureChecks, EveryCheckReportsItsValuesAndMessage) {
    // With a single worker the first report is that of assert_eq_c_strings, which is why the
    // golden text has the backtrace note there and nowhere else.
    const auto run = e2e::run_suite(suite, {"--test-threads", "1"});
    // The golden text has <TID> and <T> in place of thread ids and times, so the output must
    // already be normalised when it arrives here. It also opens with an empty line, because the
    // raw string begins with a line break.
    EXPECT_EQ(run.out, one_worker_run);
    // The reports belong in the failures block on standard output, including the one from the
    // thread that check_in_started_thread starts. A report that slipped past the capture would
    // show up here.
    EXPECT_EQ(run.err, "");
    // The status of a run that finished but had failing cases.
    EXPECT_EQ(run.status, 101);
}

// The sections of the failures block ("---- name stdout ----" and what follows), sorted, with
// the note line taken out: it belongs to whichever report came first.
std::vector<std::string> sorted_sections(const std::string& out) {
    // The text includes its line break, so erasing it removes the whole line and leaves no empty
    // one behind in the report.
    const std::string note =
        "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace\n";
    // The heading occurs twice in a report with failures: first above the sections, then above the
    // plain list of names. The caller must make sure it is there, because substr throws
    // std::out_of_range when the start is npos.
    const auto first = out.find("\nfailures:\n");
    // Cuts from the first heading up to the last, which leaves out both the progress lines and the
    // list of names. With only one heading both searches give the same place, the length is zero
    // and no sections result.
    std::string block = out.substr(first, out.rfind("\nfailures:\n") - first);
    // Takes out one note at most. If a run printed it twice, the second would stay in its section
    // and make the comparison fail.
    if (const auto at = block.find(note); at != std::string::npos) {
        block.erase(at, note.size());
    }
    std::vector<std::string> sections;
    // Walks from one section head to the next. For "---- a stdout ----\nx\n\n---- b stdout
    // ----\ny\n" the first round stores everything up to the dashes before b, the second stores
    // the rest. The loop has no step of its own, as the body moves the position.
    for (auto at = block.find("---- "); at != std::string::npos;) {
        // Searching with the line break in front finds a head only at the start of a line, so
        // dashes in the middle of a line do not split a section.
        const auto next = block.find("\n---- ", at);
        // The + 1 keeps the line break before the next head in the current section. The last
        // section has no next head, and passing npos as the length takes all that remains, so it
        // ends without the blank line that closes the others.
        sections.push_back(block.substr(at, next == std::string::npos ? next : next + 1 - at));
        // Steps over the line break to the first dash of the next head, or sets npos to end the
        // loop.
        at = next == std::string::npos ? next : next + 1;
    }
    // Sorting makes the result independent of the order in which the reports were printed.
    // Duplicates are kept, so a case reported twice still makes a difference.
    std::sort(sections.begin(), sections.end());
    return sections;
}

// Several workers, and checks failing on started threads: each case's report is unchanged.
TEST(FixtureChecks, SeveralWorkersGiveEachCaseTheSameReport) {
    // With eight workers the cases may finish in another order, so the progress lines are not
    // compared, only the reports.
    const auto run = e2e::run_suite(suite, {"--test-threads", "8"});
    // Has to be an ASSERT: it leaves the test before sorted_sections is called on an output
    // without the heading, and prints that output instead.
    ASSERT_NE(run.out.find("\nfailures:\n"), std::string::npos) << run.out;
    // The golden text goes through the same function, so both sides are cut, stripped of the note
    // and sorted alike. A section that is absent, extra or different makes the lists unequal.
    EXPECT_EQ(sorted_sections(run.out), sorted_sections(one_worker_run));
    // The number of workers must not change the status either.
    EXPECT_EQ(run.status, 101);
}

} // namespace
