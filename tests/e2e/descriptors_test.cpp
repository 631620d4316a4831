// Cases that point descriptors 1 and 2 elsewhere: what they write there reaches that
// descriptor, as under GoogleTest, and the report around them is the one the user would see
// without them, in every mode.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32

namespace {

// Each case's result: "ok" or "FAILED", by GoogleTest's name of the case.
using Results = std::map<std::string, std::string>;

Results real_results(const std::string& out) {
    Results results;
    for (const std::string& line : e2e::lines_of(out)) {
        for (const auto& [mark, result] :
             {std::pair<std::string, std::string>{"[       OK ] ", "ok"},
              std::pair<std::string, std::string>{"[  FAILED  ] ", "FAILED"}}) {
            const auto end = line.find(" (");
            if (line.starts_with(mark) && end != std::string::npos) {
                results[line.substr(mark.size(), end - mark.size())] = result;
            }
        }
    }
    return results;
}

Results our_results(const std::string& out) {
    Results results;
    for (const std::string& line : e2e::lines_of(out)) {
        const auto dots = line.find(" ... ");
        if (line.starts_with("test ") && dots != std::string::npos) {
            std::string name = line.substr(5, dots - 5);
            name.replace(name.find("::"), 2, ".");
            results[name] = line.substr(dots + 5);
        }
    }
    return results;
}

TEST(Descriptors, EachCaseHasGoogleTestsResultInEveryMode) {
    const e2e::Run real = e2e::run_suite("real_gtest_front_descriptors", {});
    EXPECT_EQ(real.status, 0) << real.out;
    const Results expected = real_results(real.out);
    ASSERT_EQ(expected.size(), 15U) << real.out;
    const std::vector<std::pair<std::vector<std::string>, e2e::Environment>> modes = {
        {{}, {}},
        {{"--test-threads", "1"}, {}},
        {{"--test-threads", "8"}, {}},
        {{}, {{"TEST_RUNNER_PARALLEL", "none"}}},
        {{}, {{"TEST_RUNNER_ON_CRASH", "stop"}, {"TEST_RUNNER_THREADS", "1"}}},
    };
    for (const auto& [arguments, environment] : modes) {
        const e2e::Run run = e2e::run_suite("gtest_front_descriptors", arguments, environment);
        EXPECT_EQ(our_results(run.out), expected) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

const std::string report_head = "\nrunning 4 tests\n";

const std::string report_lines = "test Moved::FailsWhilePointedAtAPipe ... FAILED\n"
                                 "test Moved::LeavesBothOnTheNullDevice ... ok\n"
                                 "test Moved::FailsAfterwards ... FAILED\n"
                                 "test Moved::PassesLast ... ok\n";

// What was written into the pipe reached it and stayed out of the case's output; the runner's
// failure text did not go into the pipe. What the third case prints goes where the second left
// the descriptor, as under GoogleTest; its failure and the rest of the report do not.
const std::string report_tail =
    "\nfailures:\n"
    "\n---- Moved::FailsWhilePointedAtAPipe stdout ----\n"
    "before the pipe\n"
    "\ntests/gtest_front/descriptor_report.cpp:21: Failure\n"
    "Expected equality of these values:\n"
    "  1\n"
    "  2\n"
    "the pipe had: into the pipe\n"
    "\n---- Moved::FailsAfterwards stdout ----\n"
    "\ntests/gtest_front/descriptor_report.cpp:44: Failure\n"
    "Failed\n"
    "the report still shows this\n"
    "\n\nfailures:\n"
    "    Moved::FailsAfterwards\n"
    "    Moved::FailsWhilePointedAtAPipe\n"
    "\ntest result: FAILED. 2 passed; 2 failed; 0 ignored; 0 measured; 0 filtered out; "
    "finished in <T>s\n\n";

TEST(Descriptors, TheReportIsUnaffectedByMovedDescriptors) {
    const std::vector<e2e::Environment> modes = {
        {},
        {{"TEST_RUNNER_THREADS", "1"}},
        {{"TEST_RUNNER_PARALLEL", "none"}},
        {{"TEST_RUNNER_PARALLEL", "suites"}},
        {{"TEST_RUNNER_ON_CRASH", "stop"}, {"TEST_RUNNER_THREADS", "1"}},
    };
    for (const e2e::Environment& environment : modes) {
        const e2e::Run run = e2e::run_suite("gtest_front_descriptor_report", {}, environment);
        EXPECT_EQ(e2e::normalize(run.out), report_head + report_lines + report_tail)
            << testing::PrintToString(environment);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 101);
    }
}

// JSON events are written by the process the user started in `processes` and by the process
// that runs the cases in the thread modes: the same bytes either way.
TEST(Descriptors, TheJsonEventsAreUnaffectedByMovedDescriptors) {
    const std::string expected =
        R"({ "type": "suite", "event": "started", "test_count": 4 }
{ "type": "test", "event": "started", "name": "Moved::FailsWhilePointedAtAPipe" }
{ "type": "test", "name": "Moved::FailsWhilePointedAtAPipe", "event": "failed", "stdout": "before the pipe\n\ntests/gtest_front/descriptor_report.cpp:21: Failure\nExpected equality of these values:\n  1\n  2\nthe pipe had: into the pipe\n" }
{ "type": "test", "event": "started", "name": "Moved::LeavesBothOnTheNullDevice" }
{ "type": "test", "name": "Moved::LeavesBothOnTheNullDevice", "event": "ok" }
{ "type": "test", "event": "started", "name": "Moved::FailsAfterwards" }
{ "type": "test", "name": "Moved::FailsAfterwards", "event": "failed", "stdout": "\ntests/gtest_front/descriptor_report.cpp:44: Failure\nFailed\nthe report still shows this\n" }
{ "type": "test", "event": "started", "name": "Moved::PassesLast" }
{ "type": "test", "name": "Moved::PassesLast", "event": "ok" }
{ "type": "suite", "event": "failed", "passed": 2, "failed": 2, "ignored": 0, "measured": 0, "filtered_out": 0, "exec_time": <T> }
)";
    for (const char* mode : {"processes", "none"}) {
        const e2e::Run run = e2e::run_suite(
            "gtest_front_descriptor_report", {"-Z", "unstable-options", "--format", "json"},
            {{"TEST_RUNNER_DEV_CHANNEL", "1"}, {"TEST_RUNNER_PARALLEL", mode}});
        EXPECT_EQ(e2e::normalize(run.out), expected) << mode;
        EXPECT_EQ(run.err, "") << mode;
        EXPECT_EQ(run.status, 101) << mode;
    }
}

// With the cases side by side on threads, descriptors are the process's: what a case prints
// may go where another case pointed them (the null device, or the run's standard output while
// the other puts it back), and the lines come in the order the cases end. The runner's own
// text is all there.
TEST(Descriptors, TheReportIsUnaffectedWhenCasesOverlap) {
    const e2e::Run run = e2e::run_suite("gtest_front_descriptor_report", {"--test-threads", "4"},
                                        {{"TEST_RUNNER_PARALLEL", "all"}});
    const std::string out = e2e::normalize(run.out);
    ASSERT_TRUE(out.starts_with(report_head)) << out;
    const std::vector<std::string> lines = e2e::lines_of(out);
    for (const std::string& line : e2e::lines_of(report_lines)) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << out;
    }
    for (const char* text :
         {"\n\nfailures:\n\n---- Moved::", "Failed\nthe report still shows this\n",
          "Expected equality of these values:\n  1\n  2\n"}) {
        EXPECT_NE(out.find(text), std::string::npos) << text;
    }
    EXPECT_TRUE(out.ends_with("\n\nfailures:\n"
                              "    Moved::FailsAfterwards\n"
                              "    Moved::FailsWhilePointedAtAPipe\n"
                              "\ntest result: FAILED. 2 passed; 2 failed; 0 ignored; 0 measured; 0 "
                              "filtered out; finished in <T>s\n\n"))
        << out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

} // namespace

#endif
