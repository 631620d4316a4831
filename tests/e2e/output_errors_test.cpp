// Standard output that cannot be written: the run or listing ends with status 101 and an error
// line on standard error, never by a signal.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The last two tests rely on this suite having exactly four tests.
constexpr const char* suite = "credential_config_tests";

// Starts from the usual request for the suite and changes only where standard output goes. The
// file matters for StdoutMode::File; the closed-pipe tests leave it empty.
e2e::Run run_with_stdout(std::vector<std::string> arguments, e2e::StdoutMode mode,
                         std::filesystem::path file = {}) {
    auto request = e2e::suite_request(suite, std::move(arguments));
    request.stdout_mode = mode;
    request.stdout_file = std::move(file);
    return e2e::run_request(request);
}

// An empty prefix accepts any beginning, which the run tests use, while the listing tests fix the
// wording. The system's own error text is compared only outside Windows, so the parameter is
// unused there.
void expect_one_error_line(const std::string& err, const std::string& prefix,
                           [[maybe_unused]] const std::string& system_text) {
    EXPECT_TRUE(err.starts_with(prefix)) << err;
    EXPECT_TRUE(err.ends_with("\n")) << err;
    // Together with the check for a final newline, a count of one means the message is a single
    // complete line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
#ifndef _WIN32
    EXPECT_NE(err.find(system_text), std::string::npos) << err;
#endif
}

TEST(OutputErrors, ClosedPipeEndsTheRunWithAnError) {
    const auto run = run_with_stdout({}, e2e::StdoutMode::ClosedPipe);
    EXPECT_EQ(run.status, 101);
    expect_one_error_line(run.err, "", "Broken pipe");
}

TEST(OutputErrors, ClosedPipeEndsTheListingWithAnError) {
    const auto run = run_with_stdout({"--list"}, e2e::StdoutMode::ClosedPipe);
    EXPECT_EQ(run.status, 101);
    expect_one_error_line(run.err, "error: io error when listing tests: ", "Broken pipe");
}

#ifndef _WIN32
TEST(OutputErrors, FullDeviceEndsTheRunWithAnError) {
    // On Linux /dev/full opens normally and fails each write with "No space left on device", so
    // this reaches the write error and not the open error.
    const auto run = run_with_stdout({}, e2e::StdoutMode::File, "/dev/full");
    EXPECT_EQ(run.status, 101);
    expect_one_error_line(run.err, "", "No space left on device");
}

// A log file that cannot be written is named in the error, as it is when it cannot be opened.
TEST(OutputErrors, LogFileWriteErrorsNameTheFile) {
    // The warning carries no newline, so the error is expected to follow it directly on the same
    // line.
    const std::string warning = "warning: `--logfile` is deprecated";
    const auto run = e2e::run_suite(suite, {"--logfile", "/dev/full", "--test-threads", "1"});
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(run.err, warning + "error: io error when running tests: log file `/dev/full`: No "
                                 "space left on device (os error 28)\n");
    const auto listed = e2e::run_suite(suite, {"--logfile", "/dev/full", "--list"});
    EXPECT_EQ(listed.status, 101);
    EXPECT_EQ(listed.err, warning + "error: io error when listing tests: log file `/dev/full`: "
                                    "No space left on device (os error 28)\n");
    // Here the open itself fails because the parent directory does not exist; the message must
    // have the same form as for a failed write, with only the system text differing.
    const auto missing = e2e::run_suite(suite, {"--logfile", "/nonexistent/log", "--list"});
    EXPECT_EQ(missing.status, 101);
    EXPECT_EQ(missing.err, warning + "error: io error when listing tests: log file "
                                     "`/nonexistent/log`: No such file or directory (os error "
                                     "2)\n");
}

TEST(OutputErrors, FullDeviceEndsTheListingWithAnError) {
    const auto run = run_with_stdout({"--list"}, e2e::StdoutMode::File, "/dev/full");
    EXPECT_EQ(run.status, 101);
    expect_one_error_line(run.err,
                          "error: io error when listing tests: ", "No space left on device");
}
#endif

TEST(OutputErrors, FileOutputReceivesTheWholeReport) {
    const e2e::TempDir dir;
    const auto out = dir.path() / "out.txt";
    const auto run = run_with_stdout({"--list"}, e2e::StdoutMode::File, out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The count line closes the listing, so finding it at the very end of the file shows that
    // nothing was cut off or added after it.
    EXPECT_TRUE(e2e::read_file(out).ends_with("\n4 tests, 0 benchmarks\n")) << e2e::read_file(out);
}

TEST(OutputErrors, ClosedStandardInputIsNoConcern) {
    auto request = e2e::suite_request(suite, {"--test-threads", "1"});
    // Only standard input differs from a normal run, so the usual heading and status 0 show that
    // the runner does not depend on it.
    request.stdin_mode = e2e::StdinMode::Closed;
    const auto run = e2e::run_request(request);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("\nrunning 4 tests\n")) << run.out;
}

} // namespace
