// Execution times and their limits, with the fixture cases that sleep on purpose.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the fixture executable with timing options and compares its whole output, with measured
// times written as <T>, so a changed character in a report fails the test. Arguments come from one
// helper and the environment from another, and each run's output and status are checked against
// fixed texts. The cases cover plain, terse, JSON, JUnit and log file reports, then limits given
// by variables, including malformed ones. The expected totals depend on the fixture holding 21
// cases, for example 2 passed + 1 ignored + 18 filtered out, so adding a case there changes the
// filtered counts here.
constexpr const char* suite = "fixture_suite";
const e2e::Environment dev_channel = {{"TEST_RUNNER_DEV_CHANNEL", "1"}};

// Puts the case names last, where they act as filters, and --exact makes each one select the case
// of just that name. One test thread keeps the order of the result lines fixed, which the
// full-text comparisons need.
std::vector<std::string> timed(std::string option, std::vector<std::string> more) {
    std::vector<std::string> arguments = {
        "-Z", "unstable-options", std::move(option), "--test-threads", "1", "--exact"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Takes the environment by value, so the caller's variables stay first and the dev channel entry
// is appended to a copy.
e2e::Environment with_dev_channel(e2e::Environment environment) {
    environment.insert(environment.end(), dev_channel.begin(), dev_channel.end());
    return environment;
}

// The slow case sleeps 1.2 s, past the default critical time of 1 s; the brief one sleeps
// 0.2 s, below the default warn time of 0.5 s.
const std::vector<std::string> sleepers = {"ignored_with_message", "sleeps_briefly",
                                           "slow_exceeds_time_limit"};

TEST(Timing, ReportTimeShowsCaseTimesWithoutChangingOutcomes) {
    const auto run = e2e::run_suite(suite, timed("--report-time", sleepers), dev_channel);
    // The ignored case never runs, so its line has no time. The slow case is past its limit and
    // still passes, because --report-time shows times without enforcing them.
    EXPECT_EQ(run.out, "\nrunning 3 tests\n"
                       "test ignored_with_message ... ignored, needs a network\n"
                       "test sleeps_briefly ... ok <T>\n"
                       "test slow_exceeds_time_limit ... ok <T>\n"
                       "\ntest result: ok. 2 passed; 0 failed; 1 ignored; 0 measured; 18 filtered "
                       "out; finished in <T>s\n\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(Timing, EnsureTimeFailsACasePastItsCriticalTime) {
    const auto run = e2e::run_suite(suite, timed("--ensure-time", sleepers), dev_channel);
    // The heading stands twice because the first section is for captured output and the second for
    // names. The slow case printed nothing, which leaves the first one empty. 1.2 s is past the 1
    // s limit, so the case counts as failed and the status becomes 101.
    EXPECT_EQ(run.out, "\nrunning 3 tests\n"
                       "test ignored_with_message ... ignored, needs a network\n"
                       "test sleeps_briefly ... ok <T>\n"
                       "test slow_exceeds_time_limit ... FAILED (time limit exceeded) <T>\n"
                       "\nfailures (time limit exceeded):\n"
                       "\nfailures (time limit exceeded):\n"
                       "    slow_exceeds_time_limit\n"
                       "\ntest result: FAILED. 1 passed; 1 failed; 1 ignored; 0 measured; 18 "
                       "filtered out; finished in <T>s\n\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

TEST(Timing, TerseEnsureTimePrintsAnEmptyFailuresSection) {
    auto arguments = timed("--ensure-time", sleepers);
    arguments.push_back("-q");
    const auto run = e2e::run_suite(suite, arguments, dev_channel);
    // In the progress line i is the ignored case and the dot the passed one, 2 of 3 done when the
    // failure interrupts it. The terse report counts the late case as failed but names it in
    // neither failures section.
    EXPECT_EQ(run.out, "\nrunning 3 tests\n"
                       "i. 2/3\n"
                       "slow_exceeds_time_limit --- FAILED\n"
                       "\nfailures:\n"
                       "\nfailures:\n"
                       "\ntest result: FAILED. 1 passed; 1 failed; 1 ignored; 0 measured; 18 "
                       "filtered out; finished in <T>s\n\n");
    EXPECT_EQ(run.status, 101);
}

TEST(Timing, LimitsComeFromTheVariableOfTheCaseKind) {
    // 0.2 s is past a critical time of 150 ms; a failing case keeps its outcome.
    const auto run =
        e2e::run_suite(suite, timed("--ensure-time", {"sleeps_briefly", "returns_failure_text"}),
                       with_dev_channel({{"TEST_RUNNER_TIME_INTEGRATION", "100,150"},
                                         {"TEST_RUNNER_TIME_UNIT", "0,0"}}));
    // Results come in name order, not in the order of the filters. The case that failed by itself
    // is listed under the plain heading and the late one under the time limit heading, yet both
    // add to the 2 failed.
    EXPECT_EQ(run.out, "\nrunning 2 tests\n"
                       "test returns_failure_text ... FAILED <T>\n"
                       "test sleeps_briefly ... FAILED (time limit exceeded) <T>\n"
                       "\nfailures:\n"
                       "\n---- returns_failure_text stdout ----\n"
                       "Error: the returned failure text\n\n"
                       "\nfailures:\n"
                       "    returns_failure_text\n"
                       "\nfailures (time limit exceeded):\n"
                       "\nfailures (time limit exceeded):\n"
                       "    sleeps_briefly\n"
                       "\ntest result: FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; 19 "
                       "filtered out; finished in <T>s\n\n");
    EXPECT_EQ(run.status, 101);
}

TEST(Timing, MachineReportsCarryTimesAndTheTimeLimitReason) {
    // Both runs below share these limits of 100 ms and 150 ms, so sleeps_briefly at 200 ms is late
    // in each.
    const auto environment = with_dev_channel({{"TEST_RUNNER_TIME_INTEGRATION", "100,150"}});
    auto json_arguments = timed("--ensure-time", {"sleeps_briefly"});
    json_arguments.insert(json_arguments.end(), {"--format", "json"});
    const auto json = e2e::run_suite(suite, json_arguments, environment);
    // The event is a plain "failed"; the reason field is what tells a late case from one that
    // failed by itself.
    EXPECT_EQ(json.out,
              R"({ "type": "suite", "event": "started", "test_count": 1 })"
              "\n"
              R"({ "type": "test", "event": "started", "name": "sleeps_briefly" })"
              "\n"
              R"({ "type": "test", "name": "sleeps_briefly", "event": "failed", )"
              R"("exec_time": <T>, "reason": "time limit exceeded" })"
              "\n"
              R"({ "type": "suite", "event": "failed", "passed": 0, "failed": 1, "ignored": 0, )"
              R"("measured": 0, "filtered_out": 20, "exec_time": <T> })"
              "\n");
    EXPECT_EQ(json.status, 101);

    auto junit_arguments = timed("--ensure-time", {"sleeps_briefly", "passes"});
    junit_arguments.insert(junit_arguments.end(), {"--format", "junit"});
    const auto junit = e2e::run_suite(suite, junit_arguments, environment);
    // JUnit marks the late case with the failure type "timeout" and counts it in failures, not in
    // errors. The document is a single line with one newline at its end.
    EXPECT_EQ(junit.out, R"(<?xml version="1.0" encoding="UTF-8"?><testsuites>)"
                         R"(<testsuite name="test" package="test" id="0" errors="0" )"
                         R"(failures="1" tests="2" skipped="0" >)"
                         R"(<testcase classname="integration" name="passes" time="<T>"/>)"
                         R"(<testcase classname="integration" name="sleeps_briefly" time="<T>">)"
                         R"(<failure type="timeout"/></testcase>)"
                         R"(<system-out/><system-err/></testsuite></testsuites>)"
                         "\n");
    EXPECT_EQ(junit.status, 101);
}

TEST(Timing, LogFileLinesCarryTheCaseTime) {
    // Declared first so that the directory outlives both the run that writes the log and the read
    // that follows.
    const e2e::TempDir dir;
    const auto log = dir.path() / "timed.log";
    auto arguments = timed("--report-time", {"ignored_with_message", "sleeps_briefly"});
    arguments.insert(arguments.end(), {"--logfile", log.string()});
    const auto run = e2e::run_suite(suite, arguments, dev_channel);
    EXPECT_EQ(run.status, 0);
    // The log is read straight from disk, so its times have to be normalized here before the
    // comparison. The ignored line puts the message before the name and has no time.
    EXPECT_EQ(e2e::normalize(e2e::read_file(log)),
              "ignored: needs a network ignored_with_message\nok sleeps_briefly <T>\n");
}

// A value for the integration variable and the exact panic text it must produce.
struct BadLimit {
    std::string value;
    std::string message;
};

class TimeLimitVariable : public testing::TestWithParam<BadLimit> {};

// Uses --report-time, which enforces no limit, to show that the variable is parsed as soon as
// timing is on. Empty output proves that the stop comes before the "running" line.
TEST_P(TimeLimitVariable, MalformedValueStopsTheRunner) {
    const auto run =
        e2e::run_suite(suite, timed("--report-time", {"passes"}),
                       with_dev_channel({{"TEST_RUNNER_TIME_INTEGRATION", GetParam().value}}));
    EXPECT_EQ(e2e::normalize_runner_locations(run.err),
              "\nthread 'main' (<TID>) panicked at <RUNNER>:\n" + GetParam().message +
                  "\nnote: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a "
                  "backtrace\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 101);
}

// Each value breaks one rule: order, count of numbers, or digits. In "100, 200" the space stays
// with the second part, hence the two spaces before 200 in its message. Equal limits are allowed,
// as the "0,0" used above shows.
INSTANTIATE_TEST_SUITE_P(
    Values, TimeLimitVariable,
    testing::Values(BadLimit{"200,100", "Test execution warn time should be less or equal to the "
                                        "critical time"},
                    BadLimit{"100", "Duration variable TEST_RUNNER_TIME_INTEGRATION expected to "
                                    "have 2 numbers separated by comma, but got 100"},
                    BadLimit{"100, 200", "Duration value in variable TEST_RUNNER_TIME_INTEGRATION "
                                         "is expected to be a number, but got  200"},
                    BadLimit{"x,5", "Duration value in variable TEST_RUNNER_TIME_INTEGRATION is "
                                    "expected to be a number, but got x"},
                    BadLimit{"-5,10", "Duration value in variable TEST_RUNNER_TIME_INTEGRATION is "
                                      "expected to be a number, but got -5"}));

// The value "200,100" stops a timed run, but without a timing option it is ignored and the run
// succeeds.
TEST(Timing, LimitVariablesAreNotReadWithoutTiming) {
    const auto run =
        e2e::run_suite(suite, {"--exact", "passes"}, {{"TEST_RUNNER_TIME_INTEGRATION", "200,100"}});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

} // namespace
