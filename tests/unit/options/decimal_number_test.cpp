/*
 * Feeds a table of texts to the decimal parser and compares either the number or the exact reason
 * for refusal. The reasons are shared constants, so rows that fail alike must give the same
 * wording.
 */
#include "test_runner/options/decimal_number.hpp"

#include <gtest/gtest.h>

#include <string>

namespace test_runner::options {
namespace {

// A plain number converts to a success, while a refusal has to be wrapped in std::unexpected.
struct NumberCase {
    std::string text;
    std::expected<std::uint64_t, std::string_view> expected;
};

class DecimalNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DecimalNumber, ParsesOrGivesTheReason) {
    // Comparing the two expected objects checks success or failure and the content in one step.
    EXPECT_EQ(parse_u64_decimal(GetParam().text), GetParam().expected) << GetParam().text;
}

constexpr std::string_view empty = "cannot parse integer from empty string";
constexpr std::string_view invalid = "invalid digit found in string";
constexpr std::string_view too_large = "number too large to fit in target type";

// The limit is on the value, not the length: 18446744073709551615 is the largest 64-bit number and
// still fits behind a plus and a leading zero, while one more is too large. One leading plus is
// accepted, but a sign alone, a minus, blanks and separators are invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, DecimalNumber,
    ::testing::Values(
        NumberCase{"0", 0}, NumberCase{"00", 0}, NumberCase{"+0", 0}, NumberCase{"4", 4},
        NumberCase{"+4", 4}, NumberCase{"007", 7},
        NumberCase{"18446744073709551615", 18446744073709551615ULL},
        NumberCase{"+018446744073709551615", 18446744073709551615ULL},
        NumberCase{"", std::unexpected(empty)}, NumberCase{"+", std::unexpected(invalid)},
        NumberCase{"-", std::unexpected(invalid)}, NumberCase{"-1", std::unexpected(invalid)},
        NumberCase{"++1", std::unexpected(invalid)}, NumberCase{" 1", std::unexpected(invalid)},
        NumberCase{"1 ", std::unexpected(invalid)}, NumberCase{"1_000", std::unexpected(invalid)},
        NumberCase{"0x10", std::unexpected(invalid)},
        NumberCase{"\xD9\xA3", std::unexpected(invalid)}, // Arabic-Indic three
        NumberCase{"18446744073709551616", std::unexpected(too_large)},
        NumberCase{"99999999999999999999", std::unexpected(too_large)},
        // a stray character makes it no number, however long
        NumberCase{"99999999999999999999x", std::unexpected(invalid)}));

} // namespace
} // namespace test_runner::options
