/*
 * Runs list_cases with the pretty and terse reporters over a recording output, and with a reporter
 * that only notes its calls, to pin down what a listing prints and in which order. A listing opens
 * the log file first if one is asked for, announces the start, reports each case before logging
 * it, and closes with the counts. The first error ends it and goes back to the caller.
 */
#include "test_runner/report/listing.hpp"

#include "test_runner/report/pretty_reporter.hpp"
#include "test_runner/report/terse_reporter.hpp"
#include "tests/unit/report/console_test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace console_test;
using test_runner::ListingSummary;
using test_runner::RunOptions;
using test_runner::report::list_cases;
using test_runner::report::PrettyReporter;
using test_runner::report::TerseReporter;

// Keeps the listing events as text; discovered cases can be made to fail.
class EventReporter final : public test_runner::Reporter {
public:
    IoResult discovery_started() override {
        events.push_back("started");
        return {};
    }
    IoResult case_discovered(const TestDescriptor& d, std::string_view kind) override {
        // The event is noted before the failure check, so the case that fails is still the last
        // entry in events.
        events.push_back(std::string(kind) + " " + std::string(d.name) +
                         (d.ignore ? " ignored" : ""));
        if (d.name == fail_on) {
            return std::unexpected(broken_pipe);
        }
        return {};
    }
    IoResult discovery_finished(const ListingSummary& s) override {
        // An ignored case counts twice, as a test and as ignored: three cases with one of them
        // ignored give "finished 3 0 1".
        events.push_back("finished " + std::to_string(s.tests) + " " +
                         std::to_string(s.benchmarks) + " " + std::to_string(s.ignored) +
                         (s.log_file ? " with log" : ""));
        return {};
    }
    IoResult run_started(std::uint64_t, std::optional<std::uint64_t>) override { return {}; }
    IoResult case_started(const TestDescriptor&) override { return {}; }
    IoResult case_timeout(const TestDescriptor&) override { return {}; }
    IoResult case_finished(const TestDescriptor&, const TestOutcome&, std::optional<Duration>,
                           std::string_view, const RunSummary&) override {
        return {};
    }
    std::expected<bool, IoError> run_finished(const RunSummary&) override { return true; }

    std::vector<std::string> events;
    // Only a view: the text assigned here must live as long as the reporter compares against it,
    // as the string literal in the test does.
    std::string_view fail_on;
};

std::string read_file(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty string, the same as an empty file, so a caller
    // who needs the difference has to check for existence.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name in the path keeps tests running side by side from sharing a log. A
        // leftover from an interrupted run is deleted below; a missing file is no error for
        // remove.
        log_path = std::filesystem::path(::testing::TempDir()) /
                   (std::string("listing_") + info->name() + ".log");
        std::filesystem::remove(log_path);
    }
    void TearDown() override { std::filesystem::remove(log_path); }

    std::filesystem::path log_path;
};

const std::vector<TestDescriptor> four_cases = {
    named("credential_config_tests_enforces_format_only_validation"),
    named("credential_config_tests_fallback_roundtrip"),
    named("credential_config_tests_redacts_token_output"),
    named("credential_config_tests_reports_missing_secret_without_disclosure"),
};

TEST_F(Listing, PrettyListingOfTheFourCases) {
    test_support::RecordingOutput out;
    PrettyReporter reporter(out, false, false, std::nullopt);
    ASSERT_TRUE(list_cases(RunOptions{}, four_cases, reporter));
    EXPECT_EQ(out.text, "credential_config_tests_enforces_format_only_validation: test\n"
                        "credential_config_tests_fallback_roundtrip: test\n"
                        "credential_config_tests_redacts_token_output: test\n"
                        "credential_config_tests_reports_missing_secret_without_disclosure: test\n"
                        "\n"
                        "4 tests, 0 benchmarks\n");
}

TEST_F(Listing, EmptyListingInBothFormats) {
    test_support::RecordingOutput pretty_out;
    PrettyReporter pretty(pretty_out, false, false, std::nullopt);
    ASSERT_TRUE(list_cases(RunOptions{}, {}, pretty));
    // With no cases the blank line in front of the totals is gone too, and the terse format prints
    // nothing at all.
    EXPECT_EQ(pretty_out.text, "0 tests, 0 benchmarks\n");

    test_support::RecordingOutput terse_out;
    TerseReporter terse(terse_out, false, false);
    ASSERT_TRUE(list_cases(RunOptions{}, {}, terse));
    EXPECT_EQ(terse_out.text, "");
}

TEST_F(Listing, EventsInOrderWithCounts) {
    EventReporter reporter;
    const std::vector<TestDescriptor> selected = {named("a"), ignored_case("b", "why"), named("c")};
    ASSERT_TRUE(list_cases(RunOptions{}, selected, reporter));
    EXPECT_EQ(reporter.events, (std::vector<std::string>{"started", "test a", "test b ignored",
                                                         "test c", "finished 3 0 1"}));
}

TEST_F(Listing, LogFileGetsOneLinePerCaseAndIsTruncated) {
    // The old content shows whether the log is replaced or appended to. The temporary stream
    // closes the file at the end of the statement, before list_cases opens it.
    std::ofstream(log_path, std::ios::binary) << "left over from an earlier listing\n";
    RunOptions options;
    options.logfile = log_path.string();
    EventReporter reporter;
    ASSERT_TRUE(list_cases(options, {four_cases.data(), 2}, reporter));
    EXPECT_EQ(reporter.events.back(), "finished 2 0 0 with log");
    // The log puts the kind in front of the name, while the pretty listing puts it behind.
    EXPECT_EQ(read_file(log_path), "test credential_config_tests_enforces_format_only_validation\n"
                                   "test credential_config_tests_fallback_roundtrip\n");
}

TEST_F(Listing, EmptyListingLeavesAnEmptyLogFile) {
    RunOptions options;
    options.logfile = log_path.string();
    EventReporter reporter;
    ASSERT_TRUE(list_cases(options, {}, reporter));
    // Checked first because read_file cannot tell a missing file from an empty one.
    ASSERT_TRUE(std::filesystem::exists(log_path));
    EXPECT_EQ(read_file(log_path), "");
}

TEST_F(Listing, LogFileThatCannotBeCreatedStopsBeforeAnyReport) {
    RunOptions options;
    // The parent directory does not exist, so opening the log fails. No event at all, not even
    // "started", shows that the log is opened before the reporter is called.
    options.logfile = (log_path.parent_path() / "no_such_directory" / "list.log").string();
    EventReporter reporter;
    const auto result = list_cases(options, four_cases, reporter);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, IoErrorKind::NotFound);
    EXPECT_TRUE(reporter.events.empty());
}

TEST_F(Listing, ReporterErrorEndsTheListing) {
    RunOptions options;
    options.logfile = log_path.string();
    EventReporter reporter;
    reporter.fail_on = "credential_config_tests_fallback_roundtrip";
    const auto result = list_cases(options, four_cases, reporter);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, broken_pipe.message);
    EXPECT_EQ(reporter.events,
              (std::vector<std::string>{
                  "started", "test credential_config_tests_enforces_format_only_validation",
                  "test credential_config_tests_fallback_roundtrip"}));
    // The second case reached the reporter but not the log: a line is logged only after the
    // reporter has accepted the case.
    EXPECT_EQ(read_file(log_path),
              "test credential_config_tests_enforces_format_only_validation\n");
}

TEST_F(Listing, OutputErrorOfTheReporterIsReturned) {
    FailingOutput out(FailingOutput::Call::Write, 2);
    PrettyReporter reporter(out, false, false, std::nullopt);
    const auto result = list_cases(RunOptions{}, four_cases, reporter);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, broken_pipe.message);
    // After the failed write neither another case nor the totals may be sent to the output.
    EXPECT_EQ(out.calls_after_failure, 0);
}

} // namespace
