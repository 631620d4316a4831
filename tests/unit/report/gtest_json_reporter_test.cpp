/*
 * Drives GtestJsonReporter through scripted runs and compares the JSON document it writes. The
 * fixture gives the reporter a recording output and two clocks that read the fixture's own fields,
 * so a test moves time by changing a field. A case goes through case_started, a step of both
 * clocks and finish, and the document comes out once the run is finished or interrupted. Further
 * tests check how failures are cut out of the printed output, that the piece size does not change
 * the document, and that a write error is returned.
 */
#include "test_runner/report/gtest_json_reporter.hpp"

#include "tests/unit/report/console_test_support.hpp"
#include "tests/unit/report/every_escape_class.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace console_test;
using test_runner::report::GtestJsonReporter;

// 2027-01-03T07:10:39Z
const GtestJsonReporter::WallClock::time_point wall_start{std::chrono::seconds(1'798'960'239)};

// The name carries the suite as a prefix, and the document splits them again: "Math::Fails" in
// suite "Math" appears as name "Fails" with classname "Math". The line matters too, because it
// decides where the case stands in the document.
TestDescriptor gtest_case(std::string_view name, std::string_view suite, std::uint64_t line) {
    TestDescriptor d = named(name);
    d.suite = suite;
    d.source_path = "tests/a_test.cpp";
    d.start_line = line;
    d.case_kind = CaseKind::Unit;
    return d;
}

class GtestJsonReporterTest : public testing::Test {
protected:
    // Both clocks capture this and read now and wall at each call, so a later change of the fields
    // is what the reporter sees next.
    GtestJsonReporter reporter{out, [this] { return now; }, [this] { return wall; }};

    // Starts the case, lets `took` pass and reports the result.
    void run_case(const TestDescriptor& d, const TestOutcome& outcome, Duration took,
                  std::string output = {}) {
        // The start has to be reported before the clocks move. finish is given no duration, so the
        // time in the document can only come from the reporter's own clock readings.
        ASSERT_TRUE(reporter.case_started(d));
        now += took;
        // The cast is needed because chrono does not convert implicitly to a coarser tick, and the
        // wall clock may have one.
        wall += std::chrono::duration_cast<GtestJsonReporter::WallClock::duration>(took);
        ASSERT_TRUE(finish(reporter, summary, d, outcome, std::move(output)));
    }

    test_support::RecordingOutput out{false};
    GtestJsonReporter::Clock::time_point now{};
    GtestJsonReporter::WallClock::time_point wall = wall_start;
    RunSummary summary;
};

TEST_F(GtestJsonReporterTest, WritesGoogleTestsLayoutInDeclarationOrder) {
    ASSERT_TRUE(reporter.run_started(4, std::nullopt));
    TestDescriptor disabled = gtest_case("Math::DISABLED_Later", "Math", 9);
    // The flag on the descriptor, not the outcome, makes a case disabled. This one becomes NOTRUN
    // and SUPPRESSED with the 1970 timestamp, while Math::Skips has the same ignored outcome
    // without the flag and becomes RUN and SKIPPED.
    disabled.ignore = true;
    // Results arrive out of declaration order: the document puts them back.
    run_case(gtest_case("Text::Passes", "Text", 20), TestOutcome::ok(), 1500ms);
    // Two of the three located reports here become failures. "printed first" stands before any
    // location and is dropped, as are the column and the backtrace note. The last report holds
    // just the count "2 checks failed", which adds nothing once other failures exist.
    run_case(gtest_case("Math::Fails", "Math", 7), TestOutcome::failed(), 12ms,
             "printed first\n"
             "\n"
             "thread 'Math::Fails' (42) panicked at tests/a_test.cpp:8:5:\n"
             "Expected equality of these values:\n"
             "  \"a/b\"\n"
             "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a "
             "backtrace\n"
             "\n"
             "tests/a_test.cpp:9: Failure\n"
             "second\n"
             "\n"
             "thread 'Math::Fails' (42) panicked at tests/a_test.cpp:7:6:\n"
             "2 checks failed\n");
    run_case(disabled, TestOutcome::ignored(), 0ms);
    // The wall clock stands at 40.512 seconds here: 39 plus 1.5 plus 0.012. Timestamps drop the
    // fraction, so the Math cases that ran both show 07:10:40. The suite's time is 12 ms + 0 ms +
    // 1 ms = 0.013s.
    run_case(gtest_case("Math::Skips", "Math", 8), TestOutcome::ignored(), 1ms);
    // The document's own time is taken from this value and prints as "2s"; the cases add up to
    // just 1.513s.
    summary.exec_time = 2s;
    // Comparing with false demands a result that holds false, meaning the document was written but
    // a case failed. A write error would not compare equal.
    ASSERT_EQ(reporter.run_finished(summary), false);
    EXPECT_EQ(out.text, R"({
  "tests": 4,
  "failures": 1,
  "disabled": 1,
  "errors": 0,
  "timestamp": "2027-01-03T07:10:39Z",
  "time": "2s",
  "name": "AllTests",
  "testsuites": [
    {
      "name": "Math",
      "tests": 3,
      "failures": 1,
      "disabled": 1,
      "errors": 0,
      "timestamp": "2027-01-03T07:10:40Z",
      "time": "0.013s",
      "testsuite": [
        {
          "name": "Fails",
          "file": "tests\/a_test.cpp",
          "line": 7,
          "status": "RUN",
          "result": "COMPLETED",
          "timestamp": "2027-01-03T07:10:40Z",
          "time": "0.012s",
          "classname": "Math",
          "failures": [
            {
              "failure": "tests\/a_test.cpp:8\nExpected equality of these values:\n  \"a\/b\"",
              "type": ""
            },
            {
              "failure": "tests\/a_test.cpp:9\nsecond",
              "type": ""
            }
          ]
        },
        {
          "name": "Skips",
          "file": "tests\/a_test.cpp",
          "line": 8,
          "status": "RUN",
          "result": "SKIPPED",
          "timestamp": "2027-01-03T07:10:40Z",
          "time": "0.001s",
          "classname": "Math"
        },
        {
          "name": "DISABLED_Later",
          "file": "tests\/a_test.cpp",
          "line": 9,
          "status": "NOTRUN",
          "result": "SUPPRESSED",
          "timestamp": "1970-01-01T00:00:00Z",
          "time": "0s",
          "classname": "Math"
        }
      ]
    },
    {
      "name": "Text",
      "tests": 1,
      "failures": 0,
      "disabled": 0,
      "errors": 0,
      "timestamp": "2027-01-03T07:10:39Z",
      "time": "1.5s",
      "testsuite": [
        {
          "name": "Passes",
          "file": "tests\/a_test.cpp",
          "line": 20,
          "status": "RUN",
          "result": "COMPLETED",
          "timestamp": "2027-01-03T07:10:39Z",
          "time": "1.5s",
          "classname": "Text"
        }
      ]
    }
  ]
}
)");
    // At the default piece size the whole document leaves in a single write.
    EXPECT_EQ(out.writes, 1);
}

TEST(GtestJsonFailures, EachReportIsOneFailureAtItsLocation) {
    struct Row {
        const char* label;
        std::string output;
        TestOutcome outcome;
        // Each entry is "file:line", a newline and the text. An empty list means that no location
        // was found in the output.
        std::vector<std::string> expected;
    };
    // The third row keeps "1 check failed" because it is the sole report; dropping it as a closing
    // count would lose the failure. In the fourth row the outcome's message is appended to the
    // text of the report already found.
    const std::vector<Row> rows = {
        {"runner's report, column dropped",
         "thread 'S::c' (1) panicked at f.cpp:3:9:\nboom\n\n",
         TestOutcome::failed(),
         {"f.cpp:3\nboom"}},
        {"GoogleTest's form",
         "f.cpp:4: Failure\nValue of: x\n",
         TestOutcome::failed(),
         {"f.cpp:4\nValue of: x"}},
        {"the closing count stays when it is alone",
         "thread 'S::c' (1) panicked at f.cpp:3:9:\n1 check failed\n",
         TestOutcome::failed(),
         {"f.cpp:3\n1 check failed"}},
        {"a returned failure adds its note",
         "thread 'S::c' (1) panicked at f.cpp:3:9:\nboom\n",
         TestOutcome::failed_with_message("test did not panic as expected"),
         {"f.cpp:3\nboom\ntest did not panic as expected"}},
        {"no location: nothing", "just text\n", TestOutcome::failed(), {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GtestJsonReporter::failures_of(row.output, row.outcome), row.expected)
            << row.label;
    }
}

// When the output names no location, the failure takes the path and start line of the descriptor,
// here 3 and 5. The text is the output if there is one, otherwise a description of the outcome
// such as "time limit exceeded".
TEST_F(GtestJsonReporterTest, AFailureWithoutLocationIsPlacedAtTheCase) {
    ASSERT_TRUE(reporter.run_started(2, std::nullopt));
    run_case(gtest_case("S::crashes", "S", 3), TestOutcome::crash(), 0ms,
             "test crashed: segmentation fault (SIGSEGV)\n");
    run_case(gtest_case("S::slow", "S", 5), TestOutcome::time_limit_exceeded(), 0ms);
    // This asks only whether a value came back, not which one, so it holds although both cases
    // failed.
    ASSERT_TRUE(reporter.run_finished(summary));
    EXPECT_NE(out.text.find("\"failure\": \"tests\\/a_test.cpp:3\\ntest crashed: segmentation "
                            "fault (SIGSEGV)\""),
              std::string::npos)
        << out.text;
    EXPECT_NE(out.text.find("\"failure\": \"tests\\/a_test.cpp:5\\ntime limit exceeded\""),
              std::string::npos)
        << out.text;
}

// The document of a run whose failures carry large texts, written in pieces of the size.
std::string document_with_large_failures(std::size_t piece_size, std::size_t& largest_write) {
    report_test::LargestWriteOutput out;
    // The clocks are constant so that two documents can differ by nothing but the piece size.
    GtestJsonReporter reporter(
        out, [] { return GtestJsonReporter::Clock::time_point{}; }, [] { return wall_start; },
        piece_size);
    RunSummary summary;
    const std::string big = report_test::every_escape_class_output(40000);
    // EXPECT is used throughout because the ASSERT macros return without a value and do not
    // compile in a function that returns a string.
    EXPECT_TRUE(reporter.run_started(2, std::nullopt));
    EXPECT_TRUE(
        finish(reporter, summary, gtest_case("S::crashes", "S", 3), TestOutcome::crash(), big));
    // The header line gives this failure a location of its own, so it takes the other path than
    // the crash above, which falls back to the line of the case.
    EXPECT_TRUE(finish(reporter, summary, gtest_case("S::fails", "S", 5), TestOutcome::failed(),
                       "tests/a_test.cpp:6: Failure\n" + big.substr(3, 5000)));
    EXPECT_TRUE(reporter.run_finished(summary));
    largest_write = out.largest;
    return out.text;
}

TEST(GtestJsonReporter, LargeFailuresGiveTheSameDocumentInPiecesOfAnySize) {
    std::size_t largest = 0;
    const std::string whole =
        document_with_large_failures(test_runner::report::default_piece_size, largest);
    // The largest write being as long as the document shows that it was not split.
    EXPECT_EQ(largest, whole.size());
    EXPECT_NE(whole.find(R"("failure": "tests\/a_test.cpp:3\nplain text \"quoted\" and )"
                         R"(\\backslash\\ b\ncc\r\nddd)"),
              std::string::npos)
        << whole.substr(0, 1000);
    for (const std::size_t piece_size : report_test::small_piece_sizes) {
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two very large texts.
        EXPECT_TRUE(document_with_large_failures(piece_size, largest) == whole) << piece_size;
        EXPECT_LE(largest, piece_size + 24) << piece_size;
    }
}

TEST_F(GtestJsonReporterTest, AnInterruptedRunWritesTheFinishedCases) {
    ASSERT_TRUE(reporter.run_started(2, std::nullopt));
    run_case(gtest_case("S::done", "S", 3), TestOutcome::ok(), 0ms);
    // This case is started but never finished, so it must not be counted or listed: "tests" is 1
    // although two were announced.
    ASSERT_TRUE(reporter.case_started(gtest_case("S::running", "S", 4)));
    summary.exec_time = 100ms;
    ASSERT_TRUE(reporter.run_interrupted(summary, 1));
    EXPECT_TRUE(out.text.starts_with("{\n  \"tests\": 1,\n")) << out.text;
    EXPECT_NE(out.text.find("\"name\": \"done\""), std::string::npos);
    EXPECT_EQ(out.text.find("\"name\": \"running\""), std::string::npos);
    // The closing brackets are written even on interruption, so the document is complete JSON.
    EXPECT_TRUE(out.text.ends_with("\n  ]\n}\n"));
}

// An empty list of suites still prints its brackets, with a blank line between them.
TEST_F(GtestJsonReporterTest, ARunWithoutCasesHasNoSuites) {
    ASSERT_TRUE(reporter.run_started(0, std::nullopt));
    summary.exec_time = 0ms;
    ASSERT_TRUE(reporter.run_finished(summary));
    EXPECT_EQ(out.text, "{\n"
                        "  \"tests\": 0,\n"
                        "  \"failures\": 0,\n"
                        "  \"disabled\": 0,\n"
                        "  \"errors\": 0,\n"
                        "  \"timestamp\": \"2027-01-03T07:10:39Z\",\n"
                        "  \"time\": \"0s\",\n"
                        "  \"name\": \"AllTests\",\n"
                        "  \"testsuites\": [\n"
                        "\n"
                        "  ]\n"
                        "}\n");
}

TEST(GtestJsonReporter, AWriteErrorComesBack) {
    FailingOutput out(FailingOutput::Call::Write, 0);
    GtestJsonReporter reporter(out);
    // This succeeds even on a failing output because nothing is written before the end of the run.
    ASSERT_TRUE(reporter.run_started(0, std::nullopt));
    const auto result = reporter.run_finished(RunSummary{});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, IoErrorKind::BrokenPipe);
}

} // namespace
