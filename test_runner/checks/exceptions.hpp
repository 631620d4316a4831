#pragma once

// What an expression of TR_ASSERT_THROWS / TR_ASSERT_NO_THROW (and their TR_CHECK twins) threw,
// and the failure message when that is not what the check expects.

#include <optional>
#include <string>
#include <string_view>

namespace test_runner::detail {

struct Thrown {
    enum class Kind { Nothing, Expected, Other };
    Kind kind = Kind::Nothing;
    // What the exception says: its what() when it has one.
    std::optional<std::string> what;
    // An exception of another type: its type name and, for a std::exception, its what().
    std::string description;
};

template <class E> Thrown thrown_expected(const E& error) {
    if constexpr (requires { error.what(); }) {
        return Thrown{Thrown::Kind::Expected, std::string(error.what()), {}};
    } else {
        return Thrown{Thrown::Kind::Expected, std::nullopt, {}};
    }
}

// Describes the exception being handled. A panic (a failed fatal check inside the expression)
// and thread cancellation are rethrown: they end the case as they would have anyway.
Thrown thrown_other();

// The message of a failed TR_ASSERT_THROWS; nothing when the expected type was thrown and, if
// a text is given, its what() contains it.
std::optional<std::string> throws_failure(const Thrown& thrown, std::string_view expression,
                                          std::string_view type);
std::optional<std::string> throws_failure(const Thrown& thrown, std::string_view expression,
                                          std::string_view type, std::string_view contained);
// The message of a failed TR_ASSERT_NO_THROW; nothing when nothing was thrown.
std::optional<std::string> no_throw_failure(const Thrown& thrown, std::string_view expression);

} // namespace test_runner::detail
