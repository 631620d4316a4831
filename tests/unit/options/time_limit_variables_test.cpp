/*
 * Checks how pairs of time limits are read from named variables without touching the process
 * environment. A map wrapped by lookup_in answers each query and can log the names asked for, so
 * the tests pin the order of reading as well as the values. The table drives read_limits on one
 * variable, comparing either the limits or the exact error text. The later tests drive
 * read_timing_options, which asks for three variables and gives up at the first malformed one.
 */
#include "test_runner/options/time_limit_variables.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace test_runner::options {
namespace {

using std::chrono::milliseconds;

// The map is moved into the returned callable, which therefore owns its data. The reads vector is
// held only by pointer and must outlive the lookup.
EnvLookup lookup_in(std::map<std::string, std::string, std::less<>> vars,
                    std::vector<std::string>* reads = nullptr) {
    return [vars = std::move(vars), reads](std::string_view name) -> std::optional<std::string> {
        if (reads) {
            // Logged before the search, so a name that turns out to be unset still counts as read;
            // the order and count checks rely on this.
            reads->emplace_back(name);
        }
        const auto it = vars.find(name);
        if (it == vars.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

struct LimitCase {
    std::string value;
    std::expected<TimeLimits, std::string> expected;
};

class ReadLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ReadLimits, ReadsTwoMillisecondCountsOrStops) {
    const auto read = read_limits("TR_X", lookup_in({{"TR_X", GetParam().value}}));
    if (GetParam().expected) {
        // The message is evaluated only when the assertion fails, so error() is not called on a
        // result that holds a value.
        ASSERT_TRUE(read) << read.error();
        // The result is an optional inside an expected; comparing with an engaged optional also
        // rules out the answer given for an unset variable.
        EXPECT_EQ(*read, std::optional<TimeLimits>(*GetParam().expected));
    } else {
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), GetParam().expected.error());
    }
}

// The part is quoted exactly as it was split off, with spaces kept: "100, 200" complains about "
// 200".
std::unexpected<std::string> not_a_number(const std::string& part) {
    return std::unexpected("Duration value in variable TR_X is expected to be a number, but got " +
                           part);
}

const std::unexpected<std::string>
    below_warn("Test execution warn time should be less or equal to the critical time");

// The split is at the first comma only, so "1,2,3" fails on "2,3". The first half is judged first:
// "x,y" reports "x". Equal limits pass, a leading plus is accepted and a minus is not.
// 18446744073709551616 is 2^64, one more than a 64-bit unsigned count can hold, so it is reported
// as not a number, while 2^64 - 1 still parses.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadLimits,
    ::testing::Values(
        LimitCase{"100,200", TimeLimits{milliseconds(100), milliseconds(200)}},
        LimitCase{"+5,+10", TimeLimits{milliseconds(5), milliseconds(10)}},
        LimitCase{"0,0", TimeLimits{milliseconds(0), milliseconds(0)}},
        LimitCase{"7,7", TimeLimits{milliseconds(7), milliseconds(7)}},
        LimitCase{"200,100", below_warn},
        LimitCase{"100", std::unexpected("Duration variable TR_X expected to have 2 numbers "
                                         "separated by comma, but got 100")},
        LimitCase{"", std::unexpected("Duration variable TR_X expected to have 2 numbers "
                                      "separated by comma, but got ")},
        LimitCase{"100, 200", not_a_number(" 200")}, LimitCase{"1,2,3", not_a_number("2,3")},
        LimitCase{"x,5", not_a_number("x")}, LimitCase{"x,y", not_a_number("x")},
        LimitCase{"-5,10", not_a_number("-5")}, LimitCase{",5", not_a_number("")},
        LimitCase{"5,", not_a_number("")},
        LimitCase{"1,18446744073709551616", not_a_number("18446744073709551616")},
        // beyond what a nanosecond count holds: saturated, still judged on the numbers given
        LimitCase{"18446744073709551615,18446744073709551615",
                  TimeLimits{Duration::max(), Duration::max()}},
        LimitCase{"18446744073709551615,18446744073709551614", below_warn}));

// Unset is a success without limits, unlike the empty string in the table, which is an error.
TEST(ReadLimits, AnUnsetVariableGivesNothing) {
    const auto read = read_limits("TR_X", lookup_in({}));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::nullopt);
}

TEST(ReadTimingOptions, ReadsTheThreeVariablesInOrderWithDefaults) {
    std::vector<std::string> reads;
    const auto timing =
        read_timing_options(true, lookup_in({{"TEST_RUNNER_TIME_UNIT", "100,200"}}, &reads));
    ASSERT_TRUE(timing);
    TimingOptions expected;
    expected.ensure_time = true;
    expected.unit_limits = {milliseconds(100), milliseconds(200)};
    EXPECT_EQ(*timing, expected);
    EXPECT_EQ(reads,
              (std::vector<std::string>{"TEST_RUNNER_TIME_UNIT", "TEST_RUNNER_TIME_INTEGRATION",
                                        "TEST_RUNNER_TIME_DOCTEST"}));
}

// Four different numbers expose a swap between kinds or between warn and critical. The unit
// variable is unset and keeps its default.
TEST(ReadTimingOptions, EachVariableSetsItsOwnKind) {
    const auto timing = read_timing_options(
        false,
        lookup_in({{"TEST_RUNNER_TIME_INTEGRATION", "1,2"}, {"TEST_RUNNER_TIME_DOCTEST", "3,4"}}));
    ASSERT_TRUE(timing);
    EXPECT_FALSE(timing->ensure_time);
    EXPECT_EQ(timing->unit_limits, default_unit_limits);
    EXPECT_EQ(timing->integration_limits, (TimeLimits{milliseconds(1), milliseconds(2)}));
    EXPECT_EQ(timing->doctest_limits, (TimeLimits{milliseconds(3), milliseconds(4)}));
}

// The unit variable is unset and passes, then "9" has no comma and fails. The malformed doctest
// value is not asked for, hence two reads.
TEST(ReadTimingOptions, TheFirstMalformedVariableStopsTheReading) {
    std::vector<std::string> reads;
    const auto timing = read_timing_options(
        false, lookup_in({{"TEST_RUNNER_TIME_INTEGRATION", "9"}, {"TEST_RUNNER_TIME_DOCTEST", "x"}},
                         &reads));
    ASSERT_FALSE(timing);
    EXPECT_EQ(timing.error(), "Duration variable TEST_RUNNER_TIME_INTEGRATION expected to have 2 "
                              "numbers separated by comma, but got 9");
    EXPECT_EQ(reads.size(), 2u);
}

} // namespace
} // namespace test_runner::options
