#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

namespace test_runner::options {

// Reads an unsigned 64-bit decimal number: an optional "+", then the digits 0 to 9 only.
// The error is the reason shown to the user: "cannot parse integer from empty string",
// "invalid digit found in string" or "number too large to fit in target type".
std::expected<std::uint64_t, std::string_view> parse_u64_decimal(std::string_view text);

} // namespace test_runner::options
