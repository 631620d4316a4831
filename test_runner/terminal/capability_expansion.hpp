#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace test_runner::terminal {

// The variables of the terminfo expansion language: static A to Z and dynamic a to z, all 0
// when created. The runner creates a fresh set for every expansion.
struct ExpansionVariables {
    std::array<std::int32_t, 26> static_variables{};
    std::array<std::int32_t, 26> dynamic_variables{};
};

inline constexpr std::size_t max_expansion_parameters = 9;

// Expands a parameterized capability string (the terminfo language: %p, %d, %?...%t...%e...%;
// and the rest) into the bytes to send. `parameters` holds up to 9 values, parameter 1 first;
// missing ones are 0 and any beyond the ninth are ignored. Arithmetic wraps at 32 bits;
// division by zero, the smallest value divided by -1 and widths or precisions above 65535 are
// errors, as is every malformed construct.
std::expected<std::string, std::string> expand_capability(std::string_view capability,
                                                          std::span<const std::int32_t> parameters,
                                                          ExpansionVariables& variables);

} // namespace test_runner::terminal
