/*
 * Pins how durations are printed and classed, and what freshly built options and summaries
 * contain. The class table runs against a default TimingOptions, so changing a default limit means
 * changing its rows too.
 */
#include "test_runner/records/durations.hpp"
#include "test_runner/records/run_options.hpp"
#include "test_runner/records/run_summary.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using test_runner::CaseKind;
using test_runner::TimeClass;

// Case times carry three decimals and run times two, so 1234ms prints as 1.23s. Seconds are not
// split into minutes: 61s and 2ms stay 61.002s.
TEST(Durations, TextForms) {
    EXPECT_EQ(test_runner::format_case_time(13ms), "0.013s");
    EXPECT_EQ(test_runner::format_run_time(10ms), "0.01s");
    EXPECT_EQ(test_runner::format_case_time(0ns), "0.000s");
    EXPECT_EQ(test_runner::format_case_time(61s + 2ms), "61.002s");
    EXPECT_EQ(test_runner::format_run_time(1234ms), "1.23s");
    EXPECT_DOUBLE_EQ(test_runner::duration_seconds(1s + 500ms), 1.5);
}

struct ClassCase {
    CaseKind kind;
    test_runner::Duration measured;
    TimeClass expected;
};

class TimeClasses : public testing::TestWithParam<ClassCase> {};

// A measurement equal to a limit already counts as reaching it: for unit tests 49ms is normal,
// 50ms a warning and 100ms critical.
TEST_P(TimeClasses, LimitsBelongToTheHigherClass) {
    const test_runner::TimingOptions timing;
    EXPECT_EQ(test_runner::time_class(timing, GetParam().kind, GetParam().measured),
              GetParam().expected);
}

// Unknown has limits of its own, far wider than the others: 59s is still normal there.
INSTANTIATE_TEST_SUITE_P(
    Defaults, TimeClasses,
    testing::Values(ClassCase{CaseKind::Unit, 49ms, TimeClass::Normal},
                    ClassCase{CaseKind::Unit, 50ms, TimeClass::Warning},
                    ClassCase{CaseKind::Unit, 100ms, TimeClass::Critical},
                    ClassCase{CaseKind::Integration, 700ms, TimeClass::Warning},
                    ClassCase{CaseKind::Integration, 1000ms, TimeClass::Critical},
                    ClassCase{CaseKind::Doctest, 499ms, TimeClass::Normal},
                    ClassCase{CaseKind::Unknown, 59s, TimeClass::Normal},
                    ClassCase{CaseKind::Unknown, 60s, TimeClass::Warning},
                    ClassCase{CaseKind::Unknown, 120s, TimeClass::Critical}));

TEST(RunOptions, DefaultsAndFreshSummary) {
    const test_runner::RunOptions options;
    EXPECT_FALSE(options.list);
    EXPECT_TRUE(options.run_tests);
    EXPECT_EQ(options.ignored_selection, test_runner::IgnoredSelection::Exclude);
    EXPECT_EQ(options.color, test_runner::ColorChoice::Auto);
    EXPECT_EQ(options.format, test_runner::ReportFormat::Pretty);
    // Timing is absent by default, which differs from a TimingOptions filled with default limits.
    EXPECT_FALSE(options.timing.has_value());
    EXPECT_EQ(test_runner::RunSummary{}.current_test_count(), 0U);
}

} // namespace
