#pragma once

// Check macros for case bodies. Each reports the position of the macro itself and panics at
// the first failed check.

#include "test_runner/run/debug_text.hpp"
#include "test_runner/run/panic.hpp"

#include <expected>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace test_runner::detail {

[[noreturn]] void fail_equality(std::string_view op, const std::string& left,
                                const std::string& right, std::source_location where);

template <class L, class R>
void assert_eq(const L& left, const R& right, std::source_location where) {
    if (!(left == right)) {
        fail_equality("==", debug_text(left), debug_text(right), where);
    }
}

template <class L, class R>
void assert_ne(const L& left, const R& right, std::source_location where) {
    if (left == right) {
        fail_equality("!=", debug_text(left), debug_text(right), where);
    }
}

template <class T, class E>
T expect_ok(std::expected<T, E>&& result, std::string_view message, std::source_location where) {
    if (!result) {
        panic(std::string(message) + ": " + debug_text(result.error()), where);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

template <class T, class E>
E expect_err(std::expected<T, E>&& result, std::string_view message, std::source_location where) {
    if (result) {
        if constexpr (std::is_void_v<T>) {
            panic(std::string(message), where);
        } else {
            panic(std::string(message) + ": " + debug_text(*result), where);
        }
    }
    return std::move(result.error());
}

} // namespace test_runner::detail

// Panics with "assertion failed: " and the condition's text when the condition is false.
#define TR_ASSERT(condition)                                                                       \
    ((condition)                                                                                   \
         ? static_cast<void>(0)                                                                    \
         : ::test_runner::panic("assertion failed: " #condition, std::source_location::current()))

// Panics with both sides in their debug form when they differ.
#define TR_ASSERT_EQ(left, right)                                                                  \
    ::test_runner::detail::assert_eq((left), (right), std::source_location::current())

// Panics with both sides in their debug form when they are equal.
#define TR_ASSERT_NE(left, right)                                                                  \
    ::test_runner::detail::assert_ne((left), (right), std::source_location::current())

// The value of a std::expected, or a panic with the message, ": " and the error's debug form.
#define TR_EXPECT_OK(result, message)                                                              \
    ::test_runner::detail::expect_ok((result), (message), std::source_location::current())

// The error of a std::expected, or a panic with the message, ": " and the value's debug form.
#define TR_EXPECT_ERR(result, message)                                                             \
    ::test_runner::detail::expect_err((result), (message), std::source_location::current())

// Panics with the message.
#define TR_PANIC(message) ::test_runner::panic((message), std::source_location::current())
