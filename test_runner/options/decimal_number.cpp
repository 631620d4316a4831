#include "test_runner/options/decimal_number.hpp"

#include <algorithm>
#include <limits>

namespace test_runner::options {

std::expected<std::uint64_t, std::string_view> parse_u64_decimal(std::string_view text) {
    if (text.empty()) {
        return std::unexpected("cannot parse integer from empty string");
    }
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    // Any character but a digit makes the text no number at all, so it is judged before the
    // size: "99999999999999999999x" has an invalid digit rather than being too large.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::unexpected("invalid digit found in string");
    }
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (max - digit) / 10) {
            return std::unexpected("number too large to fit in target type");
        }
        value = value * 10 + digit;
    }
    return value;
}

} // namespace test_runner::options
