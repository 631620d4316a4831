// A process started with a standard handle closed: the log file never takes its place, the
// report that cannot be written ends the run with status 101, and the log file holds only its
// own lines.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

#ifndef _WIN32

constexpr const char* suite = "credential_config_tests";
// Has no line break at the end: in the expected text the error message follows directly on the
// same line.
constexpr const char* warning = "warning: `--logfile` is deprecated";
constexpr const char* bad_descriptor = "Bad file descriptor (os error 9)\n";

// Goes with the cases that pass `-Z unstable-options`.
const e2e::Environment dev_channel = {{"TEST_RUNNER_DEV_CHANNEL", "1"}};

// On POSIX systems a newly opened file gets the lowest free descriptor. With standard output
// closed that is number 1 if standard input is open, so a log file opened early could receive the
// report.
e2e::Run run_without_stdout(std::vector<std::string> arguments, e2e::Environment environment = {}) {
    auto request = e2e::suite_request(suite, std::move(arguments), std::move(environment));
    request.stdout_mode = e2e::StdoutMode::Closed;
    return e2e::run_request(request);
}

// No log file is involved, so the error stands alone, without the deprecation warning.
TEST(ClosedHandles, ClosedStdoutWithoutLogfileFailsTheRun) {
    const auto run = run_without_stdout({});
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(run.err, std::string("error: io error when running tests: ") + bad_descriptor);
}

struct ClosedStdoutCase {
    std::string name;
    std::vector<std::string> arguments;
    e2e::Environment environment;
    std::string err;
};

// Every format writes its first bytes before the first case is recorded (JUnit its XML
// declaration), so the run stops there and the log file stays empty.
std::vector<ClosedStdoutCase> closed_stdout_cases() {
    // The two messages differ in one word, which shows whether the run or the listing met the
    // failed write.
    const std::string run_error = std::string(warning) + "error: io error when running tests: ";
    const std::string list_error = std::string(warning) + "error: io error when listing tests: ";
    return {
        {"pretty", {"--test-threads", "1"}, {}, run_error + bad_descriptor},
        {"terse", {"-q", "--test-threads", "1"}, {}, run_error + bad_descriptor},
        {"json",
         {"-Z", "unstable-options", "--format", "json", "--test-threads", "1"},
         dev_channel,
         run_error + bad_descriptor},
        {"junit",
         {"-Z", "unstable-options", "--format", "junit", "--test-threads", "1"},
         dev_channel,
         run_error + bad_descriptor},
        {"list", {"--list"}, {}, list_error + bad_descriptor},
        {"list_json",
         {"-Z", "unstable-options", "--format", "json", "--list"},
         dev_channel,
         list_error + bad_descriptor},
    };
}

TEST(ClosedHandles, ClosedStdoutWithLogfileFailsAndKeepsTheLogToItself) {
    for (const auto& c : closed_stdout_cases()) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the log read below can only come from this run.
        const e2e::TempDir dir;
        const auto log = dir.path() / "a.log";
        auto arguments = c.arguments;
        arguments.insert(arguments.end(), {"--logfile", log.string()});
        const auto run = run_without_stdout(arguments, c.environment);
        EXPECT_EQ(run.status, 101);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(e2e::read_file(log), "");
    }
}

TEST(ClosedHandles, ClosedStderrKeepsFailureReportsOutOfTheLog) {
    const e2e::TempDir dir;
    const auto log = dir.path() / "b.log";
    const std::vector<std::string> arguments = {"--nocapture",  "--test-threads", "1",
                                                "fails_assert", "--logfile",      log.string()};

    auto with_stderr = e2e::suite_request("fixture_suite", arguments);
    const auto reference = e2e::run_request(with_stderr);
    // Shows that the failure report does go to standard error when it is open. Without this, the
    // empty text expected from the second run would prove nothing.
    ASSERT_NE(reference.err.find("panicked at"), std::string::npos) << reference.err;
    // Read before the second run, which writes to the same path.
    const std::string expected_log = e2e::read_file(log);
    EXPECT_EQ(expected_log, "failed fails_assert\n");

    // A copy, so the two runs differ only in the closed handle.
    auto without_stderr = with_stderr;
    without_stderr.stderr_mode = e2e::StderrMode::Closed;
    const auto run = e2e::run_request(without_stderr);
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(run.out, reference.out);
    EXPECT_EQ(run.err, "");
    // Still a single line, so the second run must start the file afresh and not add to it.
    EXPECT_EQ(e2e::read_file(log), expected_log);
}

#endif

} // namespace
