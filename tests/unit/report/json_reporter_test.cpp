/*
 * Checks the lines that JsonReporter writes, one JSON object for each event. Most tests send a
 * single event through the fixture's reporter and let expect_one_line compare the text together
 * with the number of writes and flushes. The table of finished cases uses a new reporter for each
 * row instead. The last tests cover a failing output and a large output that is split into pieces,
 * where the joined text must stay the same.
 */
#include "test_runner/report/json_reporter.hpp"

#include "test_runner/report/json_encoding.hpp"
#include "tests/unit/report/every_escape_class.hpp"
#include "tests/unit/support/recording_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::literals;
using test_runner::Duration;
using test_runner::IoError;
using test_runner::IoErrorKind;
using test_runner::IoResult;
using test_runner::ListingSummary;
using test_runner::RunSummary;
using test_runner::TestDescriptor;
using test_runner::TestOutcome;
using test_runner::report::JsonReporter;
using test_support::RecordingOutput;

constexpr std::string_view case_name = "credential_config_tests_fallback_roundtrip";

// The location is the same for whatever name is passed, and its path has backslashes so that
// escaping shows. Columns 4 to 46 span the 42 characters of case_name.
TestDescriptor descriptor_named(std::string_view name) {
    TestDescriptor d;
    d.name = name;
    d.source_path = "crates\\service\\tests\\credential_config_tests.cpp";
    d.start_line = 120;
    d.start_col = 4;
    d.end_line = 120;
    d.end_col = 46;
    return d;
}

// An output whose writes fail, to see that the error comes back and nothing else happens.
class FailingOutput : public RecordingOutput {
public:
    // Only write is replaced, so the flush counter of the base class still works and can show that
    // no flush followed the error.
    IoResult write(std::string_view) override {
        return std::unexpected(IoError{IoErrorKind::BrokenPipe, "pipe closed"});
    }
};

class JsonReporterTest : public testing::Test {
protected:
    // Every event is exactly one write of one line, then one flush.
    void expect_one_line(std::string_view expected) {
        // The whole recorded text is compared, so a test may cause just one event before it calls
        // this.
        EXPECT_EQ(out.text, expected);
        EXPECT_EQ(out.writes, 1);
        EXPECT_EQ(out.flushes, 1);
    }

    // Declared before the reporter that is built on it, since members are initialised in this
    // order.
    RecordingOutput out{false};
    JsonReporter reporter{out};
    RunSummary summary;
};

TEST_F(JsonReporterTest, DiscoveryStarted) {
    ASSERT_TRUE(reporter.discovery_started());
    expect_one_line("{ \"type\": \"suite\", \"event\": \"discovery\" }\n");
}

TEST_F(JsonReporterTest, CaseDiscoveredDoublesBackslashesOfThePath) {
    ASSERT_TRUE(reporter.case_discovered(descriptor_named(case_name), "test"));
    // Inside the raw string each pair of backslashes is really two characters, the escaped form of
    // one in the path. The final newline needs an ordinary literal, because a raw one would hold a
    // backslash and an "n".
    expect_one_line(
        R"({ "type": "test", "event": "discovered", "name": "credential_config_tests_fallback_roundtrip", "ignore": false, "ignore_message": "", "source_path": "crates\\service\\tests\\credential_config_tests.cpp", "start_line": 120, "start_col": 4, "end_line": 120, "end_col": 46 })"
        "\n");
}

TEST_F(JsonReporterTest, CaseDiscoveredIgnoredWithMessage) {
    TestDescriptor d = descriptor_named("slow");
    d.ignore = true;
    d.ignore_message = "needs \"network\"";
    d.source_path = "a.cpp";
    // The second argument becomes the "type" of the record; the descriptor has no part in it here.
    ASSERT_TRUE(reporter.case_discovered(d, "benchmark"));
    expect_one_line(
        R"({ "type": "benchmark", "event": "discovered", "name": "slow", "ignore": true, "ignore_message": "needs \"network\"", "source_path": "a.cpp", "start_line": 120, "start_col": 4, "end_line": 120, "end_col": 46 })"
        "\n");
}

// The total is computed by the reporter as 4 + 2 = 6. Ignored cases are not added, as they would
// be counted twice.
TEST_F(JsonReporterTest, DiscoveryFinishedAddsTheTotal) {
    ListingSummary listing;
    listing.tests = 4;
    listing.benchmarks = 2;
    listing.ignored = 1;
    ASSERT_TRUE(reporter.discovery_finished(listing));
    expect_one_line(
        R"({ "type": "suite", "event": "completed", "tests": 4, "benchmarks": 2, "total": 6, "ignored": 1 })"
        "\n");
}

TEST_F(JsonReporterTest, RunStartedWithoutSeedEndsWithTheCount) {
    ASSERT_TRUE(reporter.run_started(4, std::nullopt));
    expect_one_line("{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 4 }\n");
}

TEST_F(JsonReporterTest, RunStartedWithSeed) {
    // The largest 64-bit value must keep all its digits. Passing through a double would turn it
    // into 18446744073709551616.
    ASSERT_TRUE(reporter.run_started(0, 18446744073709551615ULL));
    expect_one_line(
        R"({ "type": "suite", "event": "started", "test_count": 0, "shuffle_seed": 18446744073709551615 })"
        "\n");
}

TEST_F(JsonReporterTest, CaseStartedAndTimeout) {
    ASSERT_TRUE(reporter.case_started(descriptor_named(case_name)));
    ASSERT_TRUE(reporter.case_timeout(descriptor_named(case_name)));
    EXPECT_EQ(out.text, "{ \"type\": \"test\", \"event\": \"started\", \"name\": "
                        "\"credential_config_tests_fallback_roundtrip\" }\n"
                        "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": "
                        "\"credential_config_tests_fallback_roundtrip\" }\n");
    // Two events give two writes and two flushes, so a reader of the stream sees each event as it
    // happens.
    EXPECT_EQ(out.writes, 2);
    EXPECT_EQ(out.flushes, 2);
}

TEST_F(JsonReporterTest, NamesAreEscaped) {
    ASSERT_TRUE(reporter.case_started(descriptor_named("q\"b\\t\tn\nc\x01"
                                                       "d\x7f\xC3\xA9")));
    expect_one_line("{ \"type\": \"test\", \"event\": \"started\", \"name\": "
                    "\"q\\\"b\\\\t\\tn\\nc\\u0001d\\u007f\xC3\xA9\" }\n");
}

// One row of the table below. An empty exec_time means that the record has no such field, and
// ignore_message sets a text on the descriptor, not on the outcome.
struct FinishedCase {
    const char* label;
    TestOutcome outcome;
    bool ignore_message;
    std::optional<Duration> exec_time;
    std::string_view output;
    bool show_output;
    std::string_view expected_tail; // after the name
};

TEST_F(JsonReporterTest, CaseFinishedByOutcome) {
    // Output of a passed case appears only with show_output, that of a failed case regardless of
    // it, and empty output gives no "stdout" field. Times are seconds without trailing zeros:
    // 1234567ns is 0.001234567 and 2s is 2. In the last row the byte FF is not valid UTF-8 and is
    // replaced by the three bytes of U+FFFD.
    const FinishedCase cases[] = {
        {"ok", TestOutcome::ok(), false, std::nullopt, "", false, R"(, "event": "ok" })"},
        {"ok hides output", TestOutcome::ok(), false, std::nullopt, "out", false,
         R"(, "event": "ok" })"},
        {"ok shows output", TestOutcome::ok(), false, std::nullopt, "out\n", true,
         R"(, "event": "ok", "stdout": "out\n" })"},
        {"ok with time", TestOutcome::ok(), false, 1234567ns, "", true,
         R"(, "event": "ok", "exec_time": 0.001234567 })"},
        {"failed", TestOutcome::failed(), false, std::nullopt, "boom\n", false,
         R"(, "event": "failed", "stdout": "boom\n" })"},
        {"failed, empty output", TestOutcome::failed(), false, std::nullopt, "", true,
         R"(, "event": "failed" })"},
        {"failed with message, all parts", TestOutcome::failed_with_message("said \"no\""), false,
         2s, "x", false,
         R"(, "event": "failed", "exec_time": 2, "stdout": "x", "message": "said \"no\"" })"},
        {"time limit", TestOutcome::time_limit_exceeded(), false, 500ms, "", false,
         R"(, "event": "failed", "exec_time": 0.5, "reason": "time limit exceeded" })"},
        {"ignored", TestOutcome::ignored(), false, std::nullopt, "", true,
         R"(, "event": "ignored" })"},
        {"ignored with message", TestOutcome::ignored(), true, std::nullopt, "", true,
         R"(, "event": "ignored", "message": "later\tmaybe" })"},
        {"invalid utf-8 output", TestOutcome::failed(), false, std::nullopt, "a\xFF", false,
         ", \"event\": \"failed\", \"stdout\": \"a\xEF\xBF\xBD\" }"},
    };
    for (const auto& c : cases) {
        // Each row needs its own output, because the text and both counters are compared from
        // zero.
        RecordingOutput line_out{false};
        JsonReporter json{line_out};
        TestDescriptor d = descriptor_named("n");
        if (c.ignore_message) {
            d.ignore_message = "later\tmaybe";
        }
        RunSummary s;
        s.show_output = c.show_output;
        ASSERT_TRUE(json.case_finished(d, c.outcome, c.exec_time, c.output, s)) << c.label;
        // The name comes before the event in this record, unlike in the started and timeout
        // records.
        EXPECT_EQ(line_out.text,
                  "{ \"type\": \"test\", \"name\": \"n\"" + std::string(c.expected_tail) + "\n")
            << c.label;
        EXPECT_EQ(line_out.writes, 1) << c.label;
        EXPECT_EQ(line_out.flushes, 1) << c.label;
    }
}

TEST_F(JsonReporterTest, RunFinishedOk) {
    summary.passed = 4;
    // 14320100ns is 0.0143201 seconds once the trailing zeros are dropped.
    summary.exec_time = 14320100ns;
    const auto result = reporter.run_finished(summary);
    // The first check is that a result came back, the second that it says the run passed. Both are
    // needed, because a failed run also returns a value.
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    expect_one_line(
        R"({ "type": "suite", "event": "ok", "passed": 4, "failed": 0, "ignored": 0, "measured": 0, "filtered_out": 0, "exec_time": 0.0143201 })"
        "\n");
}

TEST_F(JsonReporterTest, RunFinishedFailed) {
    // Five different numbers, so that two swapped counters would show in the line.
    summary.passed = 1;
    summary.failed = 2;
    summary.ignored = 3;
    summary.measured = 4;
    summary.filtered_out = 5;
    const auto result = reporter.run_finished(summary);
    ASSERT_TRUE(result);
    // A failed run is not an error: the record is written as usual and the value is false.
    EXPECT_FALSE(*result);
    expect_one_line(
        R"({ "type": "suite", "event": "failed", "passed": 1, "failed": 2, "ignored": 3, "measured": 4, "filtered_out": 5 })"
        "\n");
}

TEST(JsonReporterFailure, WriteErrorEndsTheOperationWithoutFlush) {
    FailingOutput failing;
    JsonReporter json{failing};
    const auto started = json.run_started(4, std::nullopt);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind, IoErrorKind::BrokenPipe);
    // The error ends the call before the flush.
    EXPECT_EQ(failing.flushes, 0);
    const auto finished = json.run_finished(RunSummary{});
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().message, "pipe closed");
}

TEST(JsonReporterPieces, ALargeOutputGivesTheSameLineInPiecesOfAnySize) {
    const std::string output = report_test::every_escape_class_output(40000);
    // The line is assembled by hand, but the output goes through the reporter's own escaping
    // function. The test is therefore about splitting the text; the escaping rules are checked
    // above.
    std::string expected = "{ \"type\": \"test\", \"name\": \"" + std::string(case_name) +
                           "\", \"event\": \"failed\", \"exec_time\": 0.5, \"stdout\": \"";
    test_runner::report::json::append_escaped(expected, output);
    expected += "\", \"message\": \"said \\\"no\\\"\" }\n";
    // Returns the output itself, so that the counters and the largest write can be checked along
    // with the text.
    const auto line = [&](std::size_t piece_size) {
        report_test::LargestWriteOutput out;
        JsonReporter reporter(out, piece_size);
        RunSummary summary;
        EXPECT_TRUE(reporter.case_finished(descriptor_named(case_name),
                                           TestOutcome::failed_with_message("said \"no\""),
                                           std::chrono::milliseconds(500), output, summary));
        return out;
    };
    const auto whole = line(test_runner::report::default_piece_size);
    EXPECT_TRUE(whole.text == expected);
    EXPECT_EQ(whole.writes, 1);
    for (const std::size_t piece_size : report_test::small_piece_sizes) {
        const auto pieces = line(piece_size);
        EXPECT_TRUE(pieces.text == expected) << piece_size;
        // Proves that the text really was split; without it an unsplit write would pass the
        // comparison above.
        EXPECT_GT(pieces.writes, 1) << piece_size;
        // Every piece is flushed, not just the last one.
        EXPECT_EQ(pieces.flushes, pieces.writes) << piece_size;
        // A piece ends once it holds the size; its last part may grow it by a few escapes.
        EXPECT_LE(pieces.largest, piece_size + 4 * test_runner::report::json::max_escape_growth)
            << piece_size;
    }
}

} // namespace
