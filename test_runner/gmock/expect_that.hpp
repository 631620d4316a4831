/*
 * Converts the matcher to the type of the value, tests it once, and builds the long message only
 * when that test fails. The macros pass the source text of the value along and decide whether a
 * failure is fatal.
 */
#pragma once

// EXPECT_THAT and ASSERT_THAT: a value checked against a matcher, reported as GoogleTest
// reports it ("Value of:", "Expected:", "  Actual:") in this runner's failure form.

#include "test_runner/gmock/matcher.hpp"

#include <sstream>
#include <string>

namespace testing {
namespace detail {

template <class T>
AssertionResult match_failure(const char* expression, const Matcher<const T&>& matcher,
                              const T& value) {
    std::ostringstream os;
    os << "Value of: " << expression << "\nExpected: ";
    matcher.DescribeTo(&os);
    StringMatchResultListener listener;
    // The matcher runs a second time here to collect its explanation, so a matcher with changing
    // state can now pass; the message then says so.
    const bool matched_on_rerun = match_print_and_explain(value, matcher, &listener);
    if (matched_on_rerun) {
        os << "\n  The matcher failed on the initial attempt; but passed when rerun to generate "
              "the explanation.";
    }
    os << "\n  Actual: " << listener.str();
    return AssertionFailure() << os.str();
}

template <class T, class M>
AssertionResult match_value(const char* expression, const M& matcher, const T& value) {
    // Converted once, so that the test and the explanation use the same matcher.
    const Matcher<const T&> m = SafeMatcherCast<const T&>(matcher);
    if (m.Matches(value)) {
        return AssertionSuccess();
    }
    return match_failure(expression, m, value);
}

} // namespace detail
} // namespace testing

#define EXPECT_THAT(value, matcher)                                                                \
    GTEST_DETAIL_NONFATAL(::testing::detail::match_value(#value, matcher, value))
#define ASSERT_THAT(value, matcher)                                                                \
    GTEST_DETAIL_FATAL(::testing::detail::match_value(#value, matcher, value))
