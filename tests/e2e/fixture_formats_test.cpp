// The machine-readable reports of the fixture suite: JSON events and the JUnit document.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* suite = "fixture_suite";
// Passed along with the -Z unstable-options arguments in the runs of this file.
const e2e::Environment dev_channel = {{"TEST_RUNNER_DEV_CHANNEL", "1"}};

// The fixed options go in front of the caller's own, so {"--list"} becomes -Z unstable-options
// --test-threads 1 --list. One worker keeps the order of events and testcases the same from run to
// run, which comparing whole documents needs. The vector is taken by value, so the caller's list
// stays as it was.
std::vector<std::string> unstable(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-Z", "unstable-options", "--test-threads", "1"});
    return arguments;
}

// Kept outside the raw literals below, because a raw literal would leave the \x escapes as plain
// characters. The expected texts are therefore cut open and joined with + wherever this character
// occurs.
const std::string replacement = "\xEF\xBF\xBD"; // U+FFFD

TEST(FixtureJson, ListingCarriesMarksAndSpans) {
    const auto run = e2e::run_suite(
        suite,
        unstable({"--list", "--format", "json", "--exact", "passes", "ignored_with_message"}),
        dev_channel);
    EXPECT_EQ(run.out,
              R"({ "type": "suite", "event": "discovery" })"
              "\n"
              R"({ "type": "test", "event": "discovered", "name": "ignored_with_message", )"
              R"("ignore": true, "ignore_message": "needs a network", )"
              R"("source_path": "tests/fixtures/fixture_suite.cpp", )"
              R"("start_line": 52, "start_col": 17, "end_line": 52, "end_col": 37 })"
              "\n"
              R"({ "type": "test", "event": "discovered", "name": "passes", )"
              R"("ignore": false, "ignore_message": "", )"
              R"("source_path": "tests/fixtures/fixture_suite.cpp", )"
              R"("start_line": 17, "start_col": 9, "end_line": 17, "end_col": 15 })"
              "\n"
              R"({ "type": "suite", "event": "completed", "tests": 2, "benchmarks": 0, )"
              R"("total": 2, "ignored": 1 })"
              "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(FixtureJson, RunEventsCarryOutputsAndMessages) {
    const auto run = e2e::run_suite(
        suite,
        unstable({"--format", "json", "--exact", "ignored_with_message", "prints_and_passes",
                  "prints_invalid_utf8", "should_panic_but_returns", "should_panic_wrong_text"}),
        dev_channel);
    // A case gives a started event and then one with its result, also when it is ignored. In the
    // raw pieces \n is the two-character JSON escape, while the separate "\n" literals are the
    // real line ends between events. The totals agree with the start: 1 passed, 3 failed and 1
    // ignored make the 5 announced. The backtrace note stands in the output of prints_invalid_utf8
    // alone, as that is the first panic of the process; should_panic_wrong_text panics later and
    // goes without it.
    EXPECT_EQ(run.out,
              R"({ "type": "suite", "event": "started", "test_count": 5 })"
              "\n"
              R"({ "type": "test", "event": "started", "name": "ignored_with_message" })"
              "\n"
              R"({ "type": "test", "name": "ignored_with_message", "event": "ignored", )"
              R"("message": "needs a network" })"
              "\n"
              R"({ "type": "test", "event": "started", "name": "prints_and_passes" })"
              "\n"
              R"({ "type": "test", "name": "prints_and_passes", "event": "ok" })"
              "\n"
              R"({ "type": "test", "event": "started", "name": "prints_invalid_utf8" })"
              "\n"
              R"({ "type": "test", "name": "prints_invalid_utf8", "event": "failed", )"
              R"("stdout": "bad bytes: )" +
                  replacement + " and " + replacement +
                  R"( end\n\nthread 'prints_invalid_utf8' (<TID>) panicked at )"
                  R"(tests/fixtures/fixture_suite.cpp:38:5:\nafter the invalid bytes\n)"
                  R"(note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display )"
                  R"(a backtrace\n" })"
                  "\n"
                  R"({ "type": "test", "event": "started", "name": "should_panic_but_returns" })"
                  "\n"
                  R"({ "type": "test", "name": "should_panic_but_returns", "event": "failed", )"
                  R"("message": "test did not panic as expected at )"
                  R"(tests/fixtures/fixture_suite.cpp:60:9" })"
                  "\n"
                  R"({ "type": "test", "event": "started", "name": "should_panic_wrong_text" })"
                  "\n"
                  R"({ "type": "test", "name": "should_panic_wrong_text", "event": "failed", )"
                  R"("stdout": "\nthread 'should_panic_wrong_text' (<TID>) panicked at )"
                  R"(tests/fixtures/fixture_suite.cpp:58:57:\nbang\n", )"
                  R"("message": "panic did not contain expected string\n      panic message: )"
                  R"(\"bang\"\n expected substring: \"boom\"" })"
                  "\n"
                  R"({ "type": "suite", "event": "failed", "passed": 1, "failed": 3, )"
                  R"("ignored": 1, "measured": 0, "filtered_out": 16, "exec_time": <T> })"
                  "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

TEST(FixtureJson, ShowOutputAddsTheOutputOfPassingCases) {
    const auto run = e2e::run_suite(
        suite, unstable({"--format", "json", "--show-output", "--exact", "prints_and_passes"}),
        dev_channel);
    const auto lines = e2e::lines_of(run.out);
    // The four lines are the suite start, the case start, the case result and the suite end. The
    // check has to stop the test on a mismatch, because index 2 is read next.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    // What the case wrote to standard output and to standard error arrives in the one "stdout"
    // field, in the order written.
    EXPECT_EQ(lines[2], R"({ "type": "test", "name": "prints_and_passes", "event": "ok", )"
                        R"("stdout": "to stdout\nto stderr\n" })");
    EXPECT_EQ(run.status, 0);
}

TEST(FixtureJunit, DocumentHoldsFailuresAndTheirOutput) {
    // Without timing every case time is zero: compared as it is, only thread ids normalised.
    const auto result = e2e::run_process(e2e::suite_request(
        suite,
        unstable({"--format", "junit", "--exact", "ignored", "prints_and_passes",
                  "prints_invalid_utf8", "returns_failure_text", "should_panic_but_returns"}),
        dev_channel));
    // The result holds either the process output or an error, so it must be checked before it is
    // dereferenced below.
    ASSERT_TRUE(result.has_value()) << result.error();
    // The tests attribute counts all five selected cases, but the ignored one has no testcase
    // element and shows up as skipped="1". Line ends in captured output are written as &#xA;
    // between CDATA sections, and output that ends in a line break is followed by an empty
    // section. A failed expectation such as should_panic_but_returns carries its text in the
    // message attribute and, having printed nothing, has no system-out element.
    EXPECT_EQ(e2e::normalize_thread_ids(result->out),
              R"(<?xml version="1.0" encoding="UTF-8"?><testsuites>)"
              R"(<testsuite name="test" package="test" id="0" errors="0" failures="3" )"
              R"(tests="5" skipped="1" >)"
              R"(<testcase classname="integration" name="prints_and_passes" time="0"/>)"
              R"(<testcase classname="integration" name="prints_invalid_utf8" time="0">)"
              R"(<failure type="assert"/><system-out><![CDATA[bad bytes: )" +
                  replacement + " and " + replacement +
                  R"( end]]>&#xA;&#xA;<![CDATA[thread 'prints_invalid_utf8' (<TID>) panicked at )"
                  R"(tests/fixtures/fixture_suite.cpp:38:5:]]>&#xA;)"
                  R"(<![CDATA[after the invalid bytes]]>&#xA;)"
                  R"(<![CDATA[note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to )"
                  R"(display a backtrace]]>&#xA;<![CDATA[]]></system-out></testcase>)"
                  R"(<testcase classname="integration" name="returns_failure_text" time="0">)"
                  R"(<failure type="assert"/><system-out><![CDATA[Error: the returned failure )"
                  R"(text]]>&#xA;<![CDATA[]]></system-out></testcase>)"
                  R"(<testcase classname="integration" name="should_panic_but_returns" time="0">)"
                  R"(<failure message="test did not panic as expected at )"
                  R"(tests/fixtures/fixture_suite.cpp:60:9" type="assert"/></testcase>)"
                  R"(<system-out/><system-err/></testsuite></testsuites>)"
                  "\n");
    EXPECT_EQ(result->err, "");
    EXPECT_EQ(result->status, 101);
}

TEST(FixtureJunit, ShowOutputKeepsTheOutputOfPassingCases) {
    const auto run = e2e::run_suite(
        suite, unstable({"--format", "junit", "--show-output", "--exact", "prints_and_passes"}),
        dev_channel);
    // Unlike the document above, this output has had its times replaced, hence time="<T>" where
    // the unchanged text has a zero. With --show-output the passing case becomes an element with
    // content: "to stdout\nto stderr\n" turns into two filled CDATA sections, two &#xA; and the
    // empty closing section. Without that option the same case is a single self-closing tag.
    EXPECT_EQ(run.out, R"(<?xml version="1.0" encoding="UTF-8"?><testsuites>)"
                       R"(<testsuite name="test" package="test" id="0" errors="0" failures="0" )"
                       R"(tests="1" skipped="0" >)"
                       R"(<testcase classname="integration" name="prints_and_passes" time="<T>">)"
                       R"(<system-out><![CDATA[to stdout]]>&#xA;<![CDATA[to stderr]]>&#xA;)"
                       R"(<![CDATA[]]></system-out></testcase>)"
                       R"(<system-out/><system-err/></testsuite></testsuites>)"
                       "\n");
    EXPECT_EQ(run.status, 0);
}

TEST(FixtureJunit, AllIgnoredGivesNoTestcase) {
    const auto run = e2e::run_suite(
        suite, unstable({"--format", "junit", "--exact", "ignored", "ignored_with_message"}),
        dev_channel);
    // Both ignored cases still count in tests and in skipped, so a suite without a testcase
    // element is not reported as empty.
    EXPECT_EQ(run.out, R"(<?xml version="1.0" encoding="UTF-8"?><testsuites>)"
                       R"(<testsuite name="test" package="test" id="0" errors="0" failures="0" )"
                       R"(tests="2" skipped="2" >)"
                       R"(<system-out/><system-err/></testsuite></testsuites>)"
                       "\n");
    // Ignored cases are no failures, so the status stays zero.
    EXPECT_EQ(run.status, 0);
}

} // namespace
