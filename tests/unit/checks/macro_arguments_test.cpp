/*
 * Checks how the text of a macro call is cut back into single arguments, first directly on
 * argument lists and then through the reports of real checks. The splitter has to agree with the
 * preprocessor, since the reports quote the pieces it returns.
 */
#include "test_runner/checks/checks.hpp"
#include "test_runner/checks/macro_arguments.hpp"
#include "test_runner/run/capture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using test_runner::detail::has_braced_argument;
using test_runner::detail::macro_argument;

// The argument lists as #__VA_ARGS__ spells them, and where the preprocessor splits them.
TEST(MacroArgument, SplitsWhereThePreprocessorSplits) {
    struct Row {
        std::string_view all;
        std::size_t index;
        std::string_view want;
    };
    // Commas within parentheses, strings or character literals do not split, and an escaped quote
    // does not end a string. The quote in 1'000 or 0xFF'FF separates digits and opens no literal.
    // Braces give no protection: "v, {1, 2}" has the three pieces v, {1 and 2}. An index past the
    // last piece gives an empty text.
    const Row rows[] = {
        {"parse(\"-1\"), std::length_error", 0, "parse(\"-1\")"},
        {"parse(\"-1\"), std::length_error", 1, "std::length_error"},
        {"f(a, b), T", 1, "T"},
        {"f(\"a,)\"), T", 0, "f(\"a,)\")"},
        {"f(\"\\\",\"), T", 1, "T"},
        {"f(','), T", 1, "T"},
        {"f(L','), T", 1, "T"},
        {"f(u8','), T", 1, "T"},
        {"f(1'000, 2), T", 1, "T"},
        {"f(0xFF'FF), T", 1, "T"},
        {"v, {1, 2}", 1, "{1"},
        {"v, {1, 2}", 2, "2}"},
        {"a", 1, ""},
        {"", 0, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(macro_argument(row.all, row.index), row.want) << row.all << " #" << row.index;
    }
}

TEST(MacroArgument, FindsBracedLists) {
    // A list counts only when an argument starts with the brace, so a brace after a type name,
    // inside a call or in a string does not. Using static_assert also requires the function to
    // work at compile time.
    static_assert(has_braced_argument("v, {}"));
    static_assert(has_braced_argument("v, {1, 2}"));
    static_assert(has_braced_argument("{1}, v"));
    static_assert(!has_braced_argument("v, std::vector<int>{}"));
    static_assert(!has_braced_argument("v, f({1, 2})"));
    static_assert(!has_braced_argument("s, \"{\""));
}

#define TR_TEST_TWICE(x) ((x)*2)

// The texts in a failure report are the call's own spelling, macros unexpanded.
TEST(MacroArgument, ThrowsReportShowsTheArgumentsAsWritten) {
    const auto buffer = std::make_shared<test_runner::CaptureBuffer>();
    const test_runner::CaptureScope scope(buffer);
    std::string message;
    try {
        // The expression computes 4 and throws nothing, so the check fails and its message has to
        // quote the macro call rather than ((2)*2).
        TR_ASSERT_THROWS(static_cast<void>(TR_TEST_TWICE(2)), std::runtime_error);
    } catch (const test_runner::Panic& panic) {
        message = test_runner::payload_text(panic.payload()).value_or("");
    }
    EXPECT_EQ(message, "expected `static_cast<void>(TR_TEST_TWICE(2))` to throw "
                       "std::runtime_error, but it threw nothing");
}

// Message parts behind the two values go through the argument count unchanged.
TEST(MacroArgument, ManyMessageArgumentsPassThrough) {
    const auto buffer = std::make_shared<test_runner::CaptureBuffer>();
    const test_runner::CaptureScope scope(buffer);
    std::string message;
    try {
        // Ten parts follow the two compared values; losing or reordering one would change the
        // ending abcdefghij.
        TR_ASSERT_EQ(1, 2, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j');
    } catch (const test_runner::Panic& panic) {
        message = test_runner::payload_text(panic.payload()).value_or("");
    }
    EXPECT_TRUE(message.ends_with("\nabcdefghij")) << message;
}

} // namespace
