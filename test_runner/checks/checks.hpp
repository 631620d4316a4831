/*
 * Expands each check into an evaluation of its operands and, on failure only, a call to a
 * reporter. Relation, closeness and throw checks pass the reporter, their own name and their
 * stringized arguments to a _CALL macro, which counts the arguments and selects either the
 * matching _ARGS macro or a static_assert with the usage text. The _ARGS macro unpacks the
 * arguments for the core macro, which does the work. Conditions and no-throw checks name their
 * first parameter and go to their core macro directly. The std::expected helpers and TR_PANIC do
 * not use the reporters; they call panic.
 */
#pragma once

// The check macros of case bodies. Each reports the position of the macro itself. TR_ASSERT*
// checks are fatal: the first that fails panics and ends the case. TR_CHECK* checks are their
// non-fatal twins: a failure writes the same report and the case goes on, then fails when it
// ends. Every check takes optional trailing arguments, written on a line after the standard
// message and evaluated only when the check fails (check_message.hpp). docs/checks.md lists
// them all with their reports.

#include "test_runner/checks/check_message.hpp"
#include "test_runner/checks/comparisons.hpp"
#include "test_runner/checks/exceptions.hpp"
#include "test_runner/checks/macro_arguments.hpp"
#include "test_runner/run/panic.hpp"
#include "test_runner/values/debug_text.hpp"

#include <expected>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace test_runner::detail {

// Fatal: writes the failure report and panics with the message.
[[noreturn]] void assertion_failed(std::string message, const std::source_location& where);
// Non-fatal: writes the failure report and counts the failure against the running case.
void check_failed(std::string message, const std::source_location& where);

// Requiring one Part besides the pack keeps this overload out of calls without trailing arguments,
// and makes the inner two-argument call reach the plain function instead of recursing. A message
// "m" with the parts "row " and 3 becomes "m", a line feed and "row 3".
template <class Part, class... Parts>
[[noreturn]] void assertion_failed(std::string message, const std::source_location& where,
                                   const Part& part, const Parts&... parts) {
    assertion_failed(with_message_parts(std::move(message), part, parts...), where);
}

// Overloads like the fatal one, but returns to the caller once the failure is reported.
template <class Part, class... Parts>
void check_failed(std::string message, const std::source_location& where, const Part& part,
                  const Parts&... parts) {
    check_failed(with_message_parts(std::move(message), part, parts...), where);
}

// "assertion `left == right` failed", then the left and the right side on lines of their own.
std::string relation_message(Relation relation, const SideTexts& sides);
// "assertion `|left - right| <= tolerance` failed", then the four values.
std::string near_message(const NearTexts& texts);

// Binds only to rvalues, so a named std::expected has to be passed with std::move. The value is
// moved out and returned by value, so it outlives a temporary result.
template <class T, class E>
T expect_ok(std::expected<T, E>&& result, std::string_view message, std::source_location where) {
    if (!result) {
        panic(std::string(message) + ": " + debug_text(result.error()), where);
    }
    // A std::expected<void, E> has no value to move; this branch is discarded and the function
    // simply ends.
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

// Mirrors expect_ok: here holding a value is the failure, and the error is moved out to the
// caller.
template <class T, class E>
E expect_err(std::expected<T, E>&& result, std::string_view message, std::source_location where) {
    if (result) {
        // A void success has nothing to show, so the message stands alone, without ": ".
        if constexpr (std::is_void_v<T>) {
            panic(std::string(message), where);
        } else {
            panic(std::string(message) + ": " + debug_text(*result), where);
        }
    }
    // Relies on panic not returning: calling error() while a value is held is undefined behaviour.
    return std::move(result.error());
}

} // namespace test_runner::detail

// clang-format off
// The texts of conditions and expressions are made by the outer macros, before their
// arguments are expanded.
#define TR_DETAIL_CONDITION(failed, condition, text, ...)                                          \
    ((condition) ? static_cast<void>(0)                                                            \
                 : failed("assertion failed: " text,                                               \
                          std::source_location::current() __VA_OPT__(, ) __VA_ARGS__))

// `relation` is pasted after Relation::, so it must be a bare enumerator such as Equal. The
// operands are function arguments and so are evaluated once; compare returns an empty optional
// when the relation holds, which skips the body. source_location::current() has to stay in the
// macro, since inside a function of this header it would name the header. Trailing arguments
// expand within the scope of tr_sides, so the tr_ prefix avoids hiding a caller's variable. The
// do-while makes the whole a single statement, usable in an unbraced if.
#define TR_DETAIL_RELATION(failed, relation, left, right, ...)                                     \
    do {                                                                                           \
        if (auto tr_sides = ::test_runner::compare<::test_runner::Relation::relation>((left),      \
                                                                                    (right))) {    \
            failed(::test_runner::detail::relation_message(::test_runner::Relation::relation,      \
                                                           *tr_sides),                             \
                   std::source_location::current() __VA_OPT__(, ) __VA_ARGS__);                    \
        }                                                                                          \
    } while (false)

// The tolerance is inclusive: 1.0 and 1.5 pass with 0.5, as the difference equals it, and fail
// with 0.25, reporting a difference of 0.5.
#define TR_DETAIL_NEAR(failed, left, right, tolerance, ...)                                        \
    do {                                                                                           \
        if (auto tr_texts = ::test_runner::compare_near((left), (right), (tolerance))) {           \
            failed(::test_runner::detail::near_message(*tr_texts),                                 \
                   std::source_location::current() __VA_OPT__(, ) __VA_ARGS__);                    \
        }                                                                                          \
    } while (false)

// Yields "text" from ("text", "row ", 3). It is used only inside __VA_OPT__, so there is an
// argument to take.
#define TR_DETAIL_FIRST(first, ...) first
// Brings its own leading comma: ("text", "row ", 3) gives `, "row ", 3`, while ("text") alone
// gives nothing. The caller therefore must not put a comma before it.
#define TR_DETAIL_AFTER_FIRST(first, ...) __VA_OPT__(, ) __VA_ARGS__

// The first trailing argument is the text that what() must contain; the rest are the message.
#define TR_DETAIL_THROWS(failed, expression, expression_text, type, type_text, ...)                \
    do {                                                                                           \
        ::test_runner::detail::Thrown tr_thrown;                                                   \
        try {                                                                                      \
            static_cast<void>(expression);                                                         \
        } catch (const type& tr_error) {                                                           \
            tr_thrown = ::test_runner::detail::thrown_expected(tr_error);                          \
        } catch (...) {                                                                            \
            tr_thrown = ::test_runner::detail::thrown_other();                                     \
        }                                                                                          \
        if (auto tr_message = ::test_runner::detail::throws_failure(                               \
                tr_thrown, expression_text,                                                        \
                type_text __VA_OPT__(, TR_DETAIL_FIRST(__VA_ARGS__)))) {                           \
            failed(std::move(*tr_message),                                                         \
                   std::source_location::current()                                         \
                       __VA_OPT__(TR_DETAIL_AFTER_FIRST(__VA_ARGS__)));                            \
        }                                                                                          \
    } while (false)

// The report is made after the try block, so the panic of a fatal failure cannot be caught here as
// if the expression had thrown it. A Panic from the expression itself is rethrown by thrown_other
// and leaves the macro before any report. The cast to void accepts expressions of any type, void
// included, and discards the value.
#define TR_DETAIL_NO_THROW(failed, expression, expression_text, ...)                               \
    do {                                                                                           \
        ::test_runner::detail::Thrown tr_thrown;                                                   \
        try {                                                                                      \
            static_cast<void>(expression);                                                         \
        } catch (...) {                                                                            \
            tr_thrown = ::test_runner::detail::thrown_other();                                     \
        }                                                                                          \
        if (auto tr_message =                                                                      \
                ::test_runner::detail::no_throw_failure(tr_thrown, expression_text)) {             \
            failed(std::move(*tr_message),                                                         \
                   std::source_location::current() __VA_OPT__(, ) __VA_ARGS__);                    \
        }                                                                                          \
    } while (false)

// What a call with too few arguments gets instead of the check.
#define TR_DETAIL_TOO_FEW(failed, kind, name, usage, all, ...) static_assert(false, name usage)

// Works on the source text because counting arguments cannot find this mistake: TR_ASSERT_EQ(v,
// {1, 2}) arrives as the three arguments `v`, `{1` and `2}`, which is enough to pass. `name` must
// be a string literal, as it is joined to the message.
#define TR_DETAIL_NO_BRACED_LIST(name, all)                                                        \
    static_assert(!::test_runner::detail::has_braced_argument(all),                                \
                  name ": a braced list such as {} or {1, 2} cannot be a macro argument (the "     \
                       "preprocessor splits it at its commas, and alone it has no type): name "    \
                       "its type, as in std::vector<int>{1, 2}")

// `all` is the call's #__VA_ARGS__, for the texts of its arguments as the user wrote them.
#define TR_DETAIL_RELATION_CALL(failed, relation, name, usage, all, ...)                           \
    TR_DETAIL_NEEDS_2(TR_DETAIL_RELATION_ARGS, TR_DETAIL_TOO_FEW, __VA_ARGS__)(                    \
        failed, relation, name, usage, all, __VA_ARGS__)
// Takes the same leading parameters as TR_DETAIL_TOO_FEW, since one argument list is written for
// whichever macro is selected; `usage` matters only to the other one. The static_assert stands
// before the comparison so that its explanation precedes the errors a split list causes there.
#define TR_DETAIL_RELATION_ARGS(failed, relation, name, usage, all, ...)                           \
    do {                                                                                           \
        TR_DETAIL_NO_BRACED_LIST(name, all);                                                       \
        TR_DETAIL_RELATION(failed, relation, __VA_ARGS__);                                         \
    } while (false)

// `name` is passed twice: the first fills the slot where relation checks pass their relation,
// which keeps the parameters lined up with TR_DETAIL_TOO_FEW. Two arguments give the error
// "TR_ASSERT_NEAR(a, b, tol, ...) needs the two values and the tolerance".
#define TR_DETAIL_NEAR_CALL(failed, name, usage, all, ...)                                         \
    TR_DETAIL_NEEDS_3(TR_DETAIL_NEAR_ARGS, TR_DETAIL_TOO_FEW, __VA_ARGS__)(                        \
        failed, name, name, usage, all, __VA_ARGS__)
// `unused` receives the filler copy of the name.
#define TR_DETAIL_NEAR_ARGS(failed, unused, name, usage, all, ...)                                 \
    do {                                                                                           \
        TR_DETAIL_NO_BRACED_LIST(name, all);                                                       \
        TR_DETAIL_NEAR(failed, __VA_ARGS__);                                                       \
    } while (false)

// Two arguments suffice, as the text for what() is optional. The type ends up in `catch (const
// type&)`, so derived exceptions match too, and a type with a comma outside parentheses, such as
// Error<int, 2>, needs an alias.
#define TR_DETAIL_THROWS_CALL(failed, name, usage, all, ...)                                       \
    TR_DETAIL_NEEDS_2(TR_DETAIL_THROWS_ARGS, TR_DETAIL_TOO_FEW, __VA_ARGS__)(                      \
        failed, name, name, usage, all, __VA_ARGS__)
// Takes the texts out of `all` because #expression would show macros already expanded at this
// depth. For `parse(x), Error, "bad"`, argument 0 is `parse(x)` and argument 1 is `Error`; "bad"
// travels on in __VA_ARGS__.
#define TR_DETAIL_THROWS_ARGS(failed, unused, name, usage, all, expression, type, ...)             \
    TR_DETAIL_THROWS(failed, expression, ::test_runner::detail::macro_argument(all, 0), type,      \
                     ::test_runner::detail::macro_argument(all, 1) __VA_OPT__(, ) __VA_ARGS__)

// The leading :: lets the macros expand in any namespace. Each name stands for an overload set, so
// the call in the core macro picks the plain or the message-part version.
#define TR_DETAIL_FATAL ::test_runner::detail::assertion_failed
// This reporter returns, so control continues after the macro.
#define TR_DETAIL_NON_FATAL ::test_runner::detail::check_failed
// clang-format on

// Fatal checks.

// Fails with "assertion failed: " and the condition's text when the condition is false.
#define TR_ASSERT(condition, ...)                                                                  \
    TR_DETAIL_CONDITION(TR_DETAIL_FATAL, condition, #condition, __VA_ARGS__)
// Fail showing both sides when the relation does not hold.
#define TR_ASSERT_EQ(...)                                                                          \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_FATAL, Equal, "TR_ASSERT_EQ",                                \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// Uses `!=`, which C++20 derives from operator== for types that define only that.
#define TR_ASSERT_NE(...)                                                                          \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_FATAL, NotEqual, "TR_ASSERT_NE",                             \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// Strict: 2 and 2 fail.
#define TR_ASSERT_LT(...)                                                                          \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_FATAL, Less, "TR_ASSERT_LT",                                 \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// A floating-point NaN on either side fails, as it does for every relation here except NotEqual.
#define TR_ASSERT_LE(...)                                                                          \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_FATAL, LessEqual, "TR_ASSERT_LE",                            \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// The left side must be the larger one: 3 and 2 pass, 2 and 3 fail.
#define TR_ASSERT_GT(...)                                                                          \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_FATAL, Greater, "TR_ASSERT_GT",                              \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// Not the negation of TR_ASSERT_LT: with a NaN both fail.
#define TR_ASSERT_GE(...)                                                                          \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_FATAL, GreaterEqual, "TR_ASSERT_GE",                         \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// Fails showing both values, their difference and the tolerance when they are further apart.
#define TR_ASSERT_NEAR(...)                                                                        \
    TR_DETAIL_NEAR_CALL(TR_DETAIL_FATAL, "TR_ASSERT_NEAR",                                         \
                        "(a, b, tol, ...) needs the two values and the tolerance", #__VA_ARGS__,   \
                        __VA_ARGS__)
// Fails unless the expression throws the type; TR_ASSERT_THROWS(expr, Type, "text") also
// needs the text in what(), and message arguments follow the text.
#define TR_ASSERT_THROWS(...)                                                                      \
    TR_DETAIL_THROWS_CALL(TR_DETAIL_FATAL, "TR_ASSERT_THROWS",                                     \
                          "(e, T, ...) needs the expression and the exception type", #__VA_ARGS__, \
                          __VA_ARGS__)
// Fails when the expression throws, naming what it threw.
#define TR_ASSERT_NO_THROW(expression, ...)                                                        \
    TR_DETAIL_NO_THROW(TR_DETAIL_FATAL, expression, #expression, __VA_ARGS__)

// Non-fatal twins: the same reports, and the case goes on.
#define TR_CHECK(condition, ...)                                                                   \
    TR_DETAIL_CONDITION(TR_DETAIL_NON_FATAL, condition, #condition, __VA_ARGS__)
// Later statements run even after a mismatch, so a size that following code indexes by belongs in
// TR_ASSERT_EQ.
#define TR_CHECK_EQ(...)                                                                           \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_NON_FATAL, Equal, "TR_CHECK_EQ",                             \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// Does not protect what follows: a division after a failed check against 0 still runs.
#define TR_CHECK_NE(...)                                                                           \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_NON_FATAL, NotEqual, "TR_CHECK_NE",                          \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// A failed bound check such as (i, size) likewise does not stop a later access at i.
#define TR_CHECK_LT(...)                                                                           \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_NON_FATAL, Less, "TR_CHECK_LT",                              \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// In a loop, each failing pass writes its own report; trailing arguments such as "row ", i tell
// them apart.
#define TR_CHECK_LE(...)                                                                           \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_NON_FATAL, LessEqual, "TR_CHECK_LE",                         \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// TR_CHECK_GT(next(), 0) calls next() once, whether it passes or fails.
#define TR_CHECK_GT(...)                                                                           \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_NON_FATAL, Greater, "TR_CHECK_GT",                           \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// Equal sides pass: 2 and 2 hold, 1 and 2 are reported.
#define TR_CHECK_GE(...)                                                                           \
    TR_DETAIL_RELATION_CALL(TR_DETAIL_NON_FATAL, GreaterEqual, "TR_CHECK_GE",                      \
                            "(a, b, ...) needs the two values to compare", #__VA_ARGS__,           \
                            __VA_ARGS__)
// With a tolerance of 0 or below, only equal values pass, since the difference is not negative.
#define TR_CHECK_NEAR(...)                                                                         \
    TR_DETAIL_NEAR_CALL(TR_DETAIL_NON_FATAL, "TR_CHECK_NEAR",                                      \
                        "(a, b, tol, ...) needs the two values and the tolerance", #__VA_ARGS__,   \
                        __VA_ARGS__)
// Non-fatal only for its own verdict: a Panic from the expression still propagates, unless the
// given type catches it.
#define TR_CHECK_THROWS(...)                                                                       \
    TR_DETAIL_THROWS_CALL(TR_DETAIL_NON_FATAL, "TR_CHECK_THROWS",                                  \
                          "(e, T, ...) needs the expression and the exception type", #__VA_ARGS__, \
                          __VA_ARGS__)
// `expression` ends at the first comma outside parentheses, so a call like f<int, 2>() must be
// wrapped in parentheses.
#define TR_CHECK_NO_THROW(expression, ...)                                                         \
    TR_DETAIL_NO_THROW(TR_DETAIL_NON_FATAL, expression, #expression, __VA_ARGS__)

// The value of a std::expected, or a panic with the message, ": " and the error's debug form.
#define TR_EXPECT_OK(result, message)                                                              \
    ::test_runner::detail::expect_ok((result), (message), std::source_location::current())

// The error of a std::expected, or a panic with the message, ": " and the value's debug form.
#define TR_EXPECT_ERR(result, message)                                                             \
    ::test_runner::detail::expect_err((result), (message), std::source_location::current())

// Panics with the message.
#define TR_PANIC(message) ::test_runner::panic((message), std::source_location::current())
