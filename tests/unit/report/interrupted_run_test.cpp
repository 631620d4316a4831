// What each report writes when a run is stopped before every case has a result.

#include "test_runner/report/ci_junit_reporter.hpp"
#include "test_runner/report/json_reporter.hpp"
#include "test_runner/report/junit_reporter.hpp"
#include "test_runner/report/pretty_reporter.hpp"
#include "test_runner/report/status_line_reporter.hpp"
#include "test_runner/report/tee_reporter.hpp"
#include "test_runner/report/terse_reporter.hpp"

#include "tests/unit/report/console_test_support.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace console_test;
using test_runner::Reporter;
using namespace test_runner::report;

// Three cases launched: "a" passes, "b" fails with output, "c" is still running when the run
// is stopped 1.5 seconds in.
void run_until_stopped(Reporter& reporter, RunSummary& summary, bool one_worker = false) {
    // Set by hand because the summary belongs to the caller, and it has to agree with the count
    // given to run_started.
    summary.total = 3;
    ASSERT_TRUE(reporter.run_started(3, std::nullopt));
    // On one worker each case ends before the next starts, so starts and results alternate.
    // Otherwise all three are started before the first result. In both orders "c" has a start and
    // no result.
    if (one_worker) {
        ASSERT_TRUE(reporter.case_started(named("a")));
        ASSERT_TRUE(finish(reporter, summary, named("a"), TestOutcome::ok()));
        ASSERT_TRUE(reporter.case_started(named("b")));
        ASSERT_TRUE(finish(reporter, summary, named("b"), TestOutcome::failed(), "boom\n"));
        ASSERT_TRUE(reporter.case_started(named("c")));
    } else {
        for (const auto* name : {"a", "b", "c"}) {
            ASSERT_TRUE(reporter.case_started(named(name)));
        }
        ASSERT_TRUE(finish(reporter, summary, named("a"), TestOutcome::ok()));
        ASSERT_TRUE(finish(reporter, summary, named("b"), TestOutcome::failed(), "boom\n"));
    }
    // The time is set just before the stop, and each format prints it its own way: "1.50s" in the
    // result line, 1.5 in JSON and "1.500" in the CI JUnit header.
    summary.exec_time = 1500ms;
    // One case is unfinished: three were started and two have results.
    ASSERT_TRUE(reporter.run_interrupted(summary, 1));
}

// Shared by the pretty and the terse tests, which must print the same section: first the output of
// each failed case, then the list of names. The leading newline is the blank line after the
// progress output.
constexpr std::string_view failures_section = "\n"
                                              "failures:\n"
                                              "\n"
                                              "---- b stdout ----\n"
                                              "boom\n"
                                              "\n"
                                              "\n"
                                              "failures:\n"
                                              "    b\n";

// Follows the failures section directly, so its first newline separates the two. The last part
// appears because run_until_stopped sets exec_time.
constexpr std::string_view interrupted_line =
    "\n"
    "test result: INTERRUPTED. 1 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
    "1 did not finish; interrupted after 1.50s\n"
    "\n";

TEST(InterruptedRun, PrettyShowsTheFailuresSoFarAndTheUnfinishedCount) {
    test_support::RecordingOutput out;
    // With true as the third argument a case gets its line when its result arrives, so "c" leaves
    // no trace except in the unfinished count.
    PrettyReporter reporter(out, false, true, std::nullopt);
    RunSummary summary;
    run_until_stopped(reporter, summary);
    EXPECT_EQ(out.text, "\nrunning 3 tests\n"
                        "test a ... ok\n"
                        "test b ... FAILED\n" +
                            std::string(failures_section) + std::string(interrupted_line));
}

TEST(InterruptedRun, PrettyOnOneWorkerClosesTheOpenLine) {
    test_support::RecordingOutput out;
    // With false as the third argument the name is printed at the start and the result is added to
    // the same line later. The stop therefore finds "test c ... " open and has to end that line
    // before the failures section.
    PrettyReporter reporter(out, false, false, std::nullopt);
    RunSummary summary;
    run_until_stopped(reporter, summary, true);
    EXPECT_EQ(out.text, "\nrunning 3 tests\n"
                        "test a ... ok\n"
                        "test b ... FAILED\n"
                        "test c ... \n" +
                            std::string(failures_section) + std::string(interrupted_line));
}

// The summary is filled by hand and no run is started, so the result line stands alone. There are
// no failed cases, hence no failures section, and exec_time is unset, hence no "interrupted after"
// part. The markers in angle brackets are how the recording output shows a change of colour.
TEST(InterruptedRun, ResultLineWordIsColouredAndTheTimeOnlyWhenKnown) {
    test_support::RecordingOutput out;
    PrettyReporter reporter(out, true, true, std::nullopt);
    RunSummary summary;
    summary.passed = 2;
    summary.ignored = 1;
    summary.filtered_out = 4;
    ASSERT_TRUE(reporter.run_interrupted(summary, 7));
    EXPECT_EQ(out.text, "\ntest result: <fg 1>INTERRUPTED<reset>. 2 passed; 0 failed; 1 ignored; "
                        "0 measured; 4 filtered out; 7 did not finish\n\n");
}

// The dot for "a" is closed by the count 1/3 before "b" gets a line of its own, since one of three
// cases was done at that point.
TEST(InterruptedRun, TerseShowsTheFailuresSoFarAndTheUnfinishedCount) {
    test_support::RecordingOutput out;
    TerseReporter reporter(out, false, true);
    RunSummary summary;
    run_until_stopped(reporter, summary);
    EXPECT_EQ(out.text, "\nrunning 3 tests\n"
                        ". 1/3\n"
                        "b --- FAILED\n" +
                            std::string(failures_section) + std::string(interrupted_line));
}

TEST(InterruptedRun, JsonEndsTheStreamWithAnInterruptedRecord) {
    test_support::RecordingOutput out(false);
    JsonReporter reporter(out);
    RunSummary summary;
    run_until_stopped(reporter, summary);
    const std::string text = out.text;
    // Starting the search at size - 2 skips the newline that ends the text and finds the one
    // before the last record. For "x\ny\n" the search starts at index 2, finds index 1 and leaves
    // "y\n". Without an earlier newline, npos + 1 wraps to 0 and the whole text is kept.
    const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_EQ(last, "{ \"type\": \"suite\", \"event\": \"interrupted\", \"passed\": 1, "
                    "\"failed\": 1, \"ignored\": 0, \"measured\": 0, \"filtered_out\": 0, "
                    "\"unfinished\": 1, \"exec_time\": 1.5 }\n");
}

TEST(InterruptedRun, JunitWritesTheWholeDocumentOfTheFinishedCases) {
    test_support::RecordingOutput out(false);
    JunitReporter reporter(out);
    RunSummary summary;
    run_until_stopped(reporter, summary);
    // The counts cover finished cases only, so tests is 2 and "c" has no element. The newline of
    // "boom\n" is written as a character reference between two CDATA sections rather than inside
    // one.
    EXPECT_EQ(
        out.text,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" "
        "failures=\"1\" tests=\"2\" skipped=\"0\" >"
        "<testcase classname=\"integration\" name=\"a\" time=\"0\"/>"
        "<testcase classname=\"integration\" name=\"b\" time=\"0\">"
        "<failure "
        "type=\"assert\"/><system-out><![CDATA[boom]]>&#xA;<![CDATA[]]></system-out></testcase>"
        "<system-out/><system-err/></testsuite></testsuites>\n");
}

TEST(InterruptedRun, CiJunitWritesTheDocumentOfTheFinishedCases) {
    test_support::RecordingOutput out(false);
    CiJunitReporter::Clock::time_point now{};
    // The clock reads a local that never moves and the timestamp is always "T", so nothing in the
    // document depends on real time.
    CiJunitReporter reporter(
        out, "s", [&] { return now; }, [] { return std::string("T"); });
    RunSummary summary;
    run_until_stopped(reporter, summary);
    // Only the part before the first suite is compared. Its time of 1.500 has to come from the
    // summary, because the reporter's clock stands still.
    EXPECT_EQ(out.text.substr(0, out.text.find("  <testsuite ")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<testsuites name=\"s\" tests=\"2\" failures=\"1\" errors=\"0\" skipped=\"0\" "
              "time=\"1.500\">\n");
    EXPECT_TRUE(out.text.ends_with("</testsuites>\n")) << out.text;
    // The interrupted case must not show up as a test case at all.
    EXPECT_EQ(out.text.find("name=\"c\""), std::string::npos) << out.text;
}

TEST(InterruptedRun, WrappersHandTheCallOn) {
    test_support::RecordingOutput first(false);
    test_support::RecordingOutput second(false);
    // The outputs are declared before the tee, so they outlive the two reporters that write to
    // them.
    TeeReporter tee(std::make_unique<JsonReporter>(first), std::make_unique<JsonReporter>(second));
    RunSummary summary;
    ASSERT_TRUE(tee.run_interrupted(summary, 2));
    // No exec_time field is expected, as the summary has none, while the unfinished count of 2
    // reaches both reporters unchanged.
    const std::string expected =
        "{ \"type\": \"suite\", \"event\": \"interrupted\", \"passed\": 0, "
        "\"failed\": 0, \"ignored\": 0, \"measured\": 0, "
        "\"filtered_out\": 0, \"unfinished\": 2 }\n";
    EXPECT_EQ(first.text, expected);
    EXPECT_EQ(second.text, expected);
}

TEST(InterruptedRun, StatusLineIsErasedBeforeTheReport) {
    test_support::RecordingOutput out(false);
    StatusLineReporter::Clock::time_point now{};
    // The second argument gives a width of 80 and a callback that returns visible text instead of
    // a control sequence, so the erased column and width can be read in the result. The factory
    // builds the inner reporter on the output it is handed, not on out itself.
    StatusLineReporter reporter(
        out,
        {80,
         [](unsigned column, unsigned width) {
             return "<erase " + std::to_string(column) + "+" + std::to_string(width) + ">";
         },
         {},
         {}},
        [](test_runner::TerminalOutput& tracked) {
            return std::make_unique<PrettyReporter>(tracked, false, true, std::nullopt);
        },
        false, [&] { return now; });
    RunSummary summary;
    summary.total = 1;
    ASSERT_TRUE(reporter.run_started(1, std::nullopt));
    ASSERT_TRUE(reporter.case_started(named("slow")));
    // The status line is drawn by tick, and both the run and the case are 0.2s old by then.
    now += 200ms;
    reporter.tick();
    ASSERT_TRUE(reporter.run_interrupted(summary, 1));
    // The status text is 44 characters long and starts at column 0, which gives "0+44". The erase
    // has to come before the report, or the result would be printed behind the status text.
    EXPECT_EQ(out.text, "\nrunning 1 test\n"
                        "0/1 done, 0 failed, 0.2s; running: slow 0.2s<erase 0+44>"
                        "\ntest result: INTERRUPTED. 0 passed; 0 failed; 0 ignored; 0 measured; "
                        "0 filtered out; 1 did not finish\n\n");
}

TEST(InterruptedRun, AReporterWithoutItsOwnWritesNothing) {
    // The default of the interface: a format with nothing to add.
    class Silent final : public Reporter {
    public:
        // Every call of the interface used in these tests is overridden except run_interrupted, so
        // the call below reaches the inherited one.
        IoResult discovery_started() override { return {}; }
        IoResult case_discovered(const TestDescriptor&, std::string_view) override { return {}; }
        IoResult discovery_finished(const test_runner::ListingSummary&) override { return {}; }
        IoResult run_started(std::uint64_t, std::optional<std::uint64_t>) override { return {}; }
        IoResult case_started(const TestDescriptor&) override { return {}; }
        IoResult case_timeout(const TestDescriptor&) override { return {}; }
        IoResult case_finished(const TestDescriptor&, const TestOutcome&, std::optional<Duration>,
                               std::string_view, const RunSummary&) override {
            return {};
        }
        std::expected<bool, IoError> run_finished(const RunSummary&) override { return true; }
    };
    Silent silent;
    // The inherited version reports success, even with three unfinished cases.
    EXPECT_TRUE(silent.run_interrupted(RunSummary{}, 3));
}

TEST(InterruptedRun, WriteErrorsComeBack) {
    FailingOutput out(FailingOutput::Call::Write, 0);
    PrettyReporter reporter(out, false, true, std::nullopt);
    RunSummary summary;
    // No run was started, so the failing write can only come from the interruption itself.
    const IoResult result = reporter.run_interrupted(summary, 1);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, IoErrorKind::BrokenPipe);
}

} // namespace
