/*
 * Checks how start and finish events of cases become the bars of a timeline, and that the picture
 * is written when the run ends. Two tests call launched and finished with made-up times around a
 * real clock reading, then ask for the timeline directly, which makes slots and durations exact.
 * The third goes through the ordinary reporter calls, where the time is not under its control, and
 * so looks at fixed parts of the text.
 */
#include "test_runner/report/timeline_reporter.hpp"

#include "tests/unit/support/recording_output.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using test_runner::RunSummary;
using test_runner::TestDescriptor;
using test_runner::TestOutcome;
using test_runner::report::BarOutcome;
using test_runner::report::TimelineReporter;

TestDescriptor named(std::string_view name) {
    TestDescriptor d;
    d.name = name;
    return d;
}

// Both times are offsets from t0, the moment the first case is launched, and not from the start of
// the run.
struct Expected {
    std::string name;
    std::uint64_t slot;
    std::chrono::milliseconds launched;
    std::chrono::milliseconds finished;
    BarOutcome outcome;
};

TEST(TimelineReporter, ACaseTakesTheLowestFreeSlot) {
    test_support::RecordingOutput out(false);
    TimelineReporter timed(out);
    ASSERT_TRUE(timed.run_started(4, std::nullopt));
    // Bars are measured from run_started, a moment before t0.
    const auto t0 = TimelineReporter::Clock::now();
    timed.launched(named("a"), t0);
    timed.launched(named("b"), t0 + 1ms);
    timed.launched(named("c"), t0 + 2ms);
    timed.finished(named("b"), TestOutcome::failed(), t0 + 5ms);
    // Slot 1 was freed by b at 5ms while a and c still hold 0 and 2, so d takes 1. Three slots are
    // therefore enough for four cases.
    timed.launched(named("d"), t0 + 6ms);
    timed.finished(named("a"), TestOutcome::ok(), t0 + 7ms);
    timed.finished(named("d"), TestOutcome::ignored(), t0 + 8ms);
    timed.finished(named("c"), TestOutcome::time_limit_exceeded(), t0 + 9ms);

    RunSummary summary;
    const auto timeline = timed.timeline(summary, t0 + 10ms);
    EXPECT_EQ(timeline.slots, 3u);
    ASSERT_EQ(timeline.bars.size(), 4u);
    // Bars stand in the order of launching, not of finishing: b finished first but comes second.
    const std::vector<Expected> expected = {
        {"a", 0, 0ms, 7ms, BarOutcome::Passed},
        {"b", 1, 1ms, 5ms, BarOutcome::Failed},
        {"c", 2, 2ms, 9ms, BarOutcome::TimeLimitExceeded},
        {"d", 1, 6ms, 8ms, BarOutcome::Ignored},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& bar = timeline.bars[i];
        EXPECT_EQ(bar.name, expected[i].name);
        EXPECT_EQ(bar.slot, expected[i].slot) << bar.name;
        // Measured against the first bar, because the time between run_started and t0 is unknown;
        // the difference cancels it out.
        EXPECT_EQ(bar.launched - timeline.bars[0].launched, expected[i].launched);
        EXPECT_EQ(bar.finished - bar.launched, expected[i].finished - expected[i].launched);
        EXPECT_EQ(bar.outcome, expected[i].outcome) << bar.name;
    }
}

TEST(TimelineReporter, CasesStillRunningAtTheEndAreUnfinished) {
    test_support::RecordingOutput out(false);
    TimelineReporter reporter(out);
    (void)reporter.run_started(2, std::nullopt);
    const auto t0 = TimelineReporter::Clock::now();
    reporter.launched(named("fails"), t0);
    reporter.launched(named("runs_on"), t0);
    reporter.finished(named("fails"), TestOutcome::failed(), t0 + 1ms);
    RunSummary summary;
    summary.failed = 1;
    // Far longer than the 2ms covered by the bars, to show which of the two sets the length of the
    // axis.
    summary.exec_time = 1h;
    const auto timeline = reporter.timeline(summary, t0 + 2ms);
    ASSERT_EQ(timeline.bars.size(), 2u);
    EXPECT_EQ(timeline.bars[1].outcome, BarOutcome::Unfinished);
    // A case without a finish is drawn up to the time given to timeline, here t0 + 2ms.
    EXPECT_EQ(timeline.bars[1].finished - timeline.bars[1].launched, 2ms);
    // The axis spans the run's duration when it is the longer.
    EXPECT_EQ(timeline.length, 1h);
    EXPECT_EQ(timeline.caption, "test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; "
                                "0 filtered out; finished in 3600.00s");
}

TEST(TimelineReporter, WritesThePictureWhenTheRunEnds) {
    test_support::RecordingOutput out(false);
    TimelineReporter reporter(out);
    RunSummary summary;
    ASSERT_TRUE(reporter.run_started(1, std::nullopt));
    ASSERT_TRUE(reporter.case_started(named("only")));
    // The start of a case is kept in memory; nothing may reach the output before run_finished.
    EXPECT_EQ(out.text, "");
    ASSERT_TRUE(
        reporter.case_finished(named("only"), TestOutcome::ok(), std::nullopt, "", summary));
    summary.passed = 1;
    const auto finished = reporter.run_finished(summary);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(*finished);
    EXPECT_TRUE(out.text.starts_with("<?xml"));
    // The search stops before the duration, which comes from the real clock and differs from run
    // to run.
    EXPECT_NE(out.text.find("<title>only (passed, "), std::string::npos);
}

} // namespace
