#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

namespace test_runner {

// The quoted form of a text: between double quotes, with backslash escapes for quotes,
// backslashes, control characters, combining marks (Grapheme_Extend) and invalid bytes.
std::string quoted(std::string_view text);

namespace detail {
template <class T>
concept HasDebugRepr = requires(const T& value) {
    { debug_repr(value) } -> std::convertible_to<std::string>;
};
} // namespace detail

// How a check shows a value: a debug_repr(value) found by argument-dependent lookup when the
// value's type offers one; texts quoted; numbers and booleans as written in source.
template <class T> std::string debug_text(const T& value) {
    if constexpr (detail::HasDebugRepr<T>) {
        return debug_repr(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return quoted(std::string_view(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_arithmetic_v<T>) {
        return std::to_string(value);
    } else {
        return "<value>";
    }
}

} // namespace test_runner
