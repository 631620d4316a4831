#pragma once

// The checks of the GoogleTest front end: the result of one check, the comparisons with
// GoogleTest's wording of their failures, and the object that reports a failed check once the
// streamed message is complete. Written in C++14: suites include this at their own standard.

#include "test_runner/gtest/printing.hpp"
#include "test_runner/gtest/source_place.hpp"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <type_traits>

// Whether the suite is built with exceptions. With them a fatal failure ends the case by
// unwinding it from wherever it happens; without, ASSERT_*, FAIL() and GTEST_SKIP() record the
// outcome and return from the function they are in, as GoogleTest's do.
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
#define GTEST_DETAIL_HAS_EXCEPTIONS 1
#define GTEST_DETAIL_FATAL_KIND Fatal
#define GTEST_DETAIL_SKIP_KIND Skip
#define GTEST_DETAIL_FATAL_RETURN
#else
#define GTEST_DETAIL_HAS_EXCEPTIONS 0
#define GTEST_DETAIL_FATAL_KIND FatalReturning
#define GTEST_DETAIL_SKIP_KIND SkipReturning
#define GTEST_DETAIL_FATAL_RETURN return
#endif

namespace testing {

// A check's verdict with the text that explains a failure.
class AssertionResult {
public:
    explicit AssertionResult(bool success) : success_(success) {}
    template <class T,
              class = std::enable_if_t<!std::is_convertible<T, AssertionResult>::value &&
                                       !std::is_same<T, bool>::value>,
              class = decltype(static_cast<bool>(std::declval<const T&>()))>
    explicit AssertionResult(const T& success) : success_(static_cast<bool>(success)) {}

    explicit operator bool() const { return success_; }
    AssertionResult operator!() const {
        AssertionResult negated(!success_);
        negated.message_ = message_;
        return negated;
    }
    const char* message() const { return message_.c_str(); }
    const char* failure_message() const { return message(); }

    template <class T> AssertionResult& operator<<(const T& value) {
        message_ += (Message() << value).GetString();
        return *this;
    }

private:
    bool success_;
    std::string message_;
};

inline AssertionResult AssertionSuccess() { return AssertionResult(true); }
inline AssertionResult AssertionFailure() { return AssertionResult(false); }
inline AssertionResult AssertionFailure(const Message& message) {
    return AssertionFailure() << message;
}

// Adds "file:line: message" to the failure reports of the checks in its scope on its thread.
class ScopedTrace {
public:
    template <class T>
    ScopedTrace(const char* file, int line, const T& message)
        : ScopedTrace(file, line, (Message() << message).GetString()) {}
    ScopedTrace(const char* file, int line, const std::string& message);
    ~ScopedTrace();
    ScopedTrace(const ScopedTrace&) = delete;
    ScopedTrace& operator=(const ScopedTrace&) = delete;

private:
    std::string line_;
    const ScopedTrace* outer_;
    friend std::string trace_text();
    friend struct TraceAccess;
};

namespace detail {

// FatalReturning and SkipReturning only record the outcome: the check that reports one returns
// from its function itself (suites built without exceptions).
enum class FailureKind : std::uint8_t {
    NonFatal,
    Fatal,
    Success,
    Skip,
    FatalReturning,
    SkipReturning
};

// Reports a check's outcome when the streamed message is assigned to it: a non-fatal failure
// lets the case go on, a fatal one ends it by a panic, a skip ends it as ignored.
class Failure {
public:
    Failure(FailureKind kind, const char* text, GTEST_DETAIL_CALLER_PARAMETERS)
        : kind_(kind), text_(text), where_(GTEST_DETAIL_CALLER_VALUE) {}
    // A failure reported at a place the suite names (ADD_FAILURE_AT).
    static Failure at(FailureKind kind, const char* text, const char* file, int line) {
        Failure failure(kind, text);
        failure.where_ = SourcePlace{file, static_cast<std::uint32_t>(line), 1};
        return failure;
    }

    void operator=(const Message& message) const;

private:
    FailureKind kind_;
    const char* text_;
    SourcePlace where_;
};

AssertionResult eq_failure(const char* left_expression, const char* right_expression,
                           const std::string& left_value, const std::string& right_value,
                           bool ignoring_case);
AssertionResult comparison_failure(const char* left_expression, const char* right_expression,
                                   const char* op, const std::string& left_value,
                                   const std::string& right_value);

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
// The failure paths are cold and out of line: a check that passes costs its comparison.
template <class L, class R>
[[gnu::noinline, gnu::cold]] AssertionResult eq_failure_of(const char* le, const char* re,
                                                           const L& left, const R& right) {
    return eq_failure(le, re, PrintToString(left), PrintToString(right), false);
}
template <class L, class R>
[[gnu::noinline, gnu::cold]] AssertionResult comparison_failure_of(const char* le, const char* re,
                                                                   const char* op, const L& left,
                                                                   const R& right) {
    return comparison_failure(le, re, op, PrintToString(left), PrintToString(right));
}

// An integer against a pointer is GoogleTest's EXPECT_EQ(NULL, pointer) or EXPECT_EQ(0,
// pointer): the null-pointer overload below takes it.
template <class L, class R,
          std::enable_if_t<!(std::is_integral<L>::value && std::is_pointer<R>::value), int> = 0>
AssertionResult cmp_eq(const char* le, const char* re, const L& left, const R& right) {
    if (left == right) {
        return AssertionSuccess();
    }
    return eq_failure_of(le, re, left, right);
}
template <class T>
AssertionResult cmp_eq(const char* le, const char* re, std::nullptr_t, T* right) {
    if (right == nullptr) {
        return AssertionSuccess();
    }
    return eq_failure_of(le, re, nullptr, right);
}

#define GTEST_DETAIL_COMPARISON(name, op)                                                          \
    template <class L, class R>                                                                    \
    AssertionResult name(const char* le, const char* re, const L& left, const R& right) {          \
        if (left op right) {                                                                       \
            return AssertionSuccess();                                                             \
        }                                                                                          \
        return comparison_failure_of(le, re, #op, left, right);                                    \
    }
GTEST_DETAIL_COMPARISON(cmp_ne, !=)
GTEST_DETAIL_COMPARISON(cmp_lt, <)
GTEST_DETAIL_COMPARISON(cmp_le, <=)
GTEST_DETAIL_COMPARISON(cmp_gt, >)
GTEST_DETAIL_COMPARISON(cmp_ge, >=)
#undef GTEST_DETAIL_COMPARISON
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

AssertionResult cmp_str_eq(const char* le, const char* re, const char* left, const char* right);
AssertionResult cmp_str_ne(const char* le, const char* re, const char* left, const char* right);
AssertionResult cmp_str_eq(const char* le, const char* re, const wchar_t* left,
                           const wchar_t* right);
AssertionResult cmp_str_ne(const char* le, const char* re, const wchar_t* left,
                           const wchar_t* right);
AssertionResult cmp_str_case_eq(const char* le, const char* re, const char* left,
                                const char* right);
AssertionResult cmp_str_case_ne(const char* le, const char* re, const char* left,
                                const char* right);
// Within 4 units in the last place, as GoogleTest compares floating-point values.
AssertionResult cmp_float_eq(const char* le, const char* re, float left, float right);
AssertionResult cmp_double_eq(const char* le, const char* re, double left, double right);
AssertionResult cmp_near(const char* le, const char* re, const char* tolerance_expression,
                         double left, double right, double tolerance);

AssertionResult bool_failure(const char* expression, const AssertionResult& result,
                             const char* actual, const char* expected);

// Whether an HRESULT (a long: negative means failed) is what the check expects.
AssertionResult hresult_check(const char* expression, long result, bool expect_success);

// How many fatal failures the calling thread's case has had, for checks that see whether a
// statement added one (EXPECT_NO_FATAL_FAILURE built without exceptions).
unsigned fatal_failure_count();
template <class F> bool without_new_fatal_failure(F&& statement) {
    const unsigned before = fatal_failure_count();
    statement();
    return fatal_failure_count() == before;
}

// The type and what() of the exception being handled, for "it throws ..." texts.
std::string current_exception_text();
bool current_exception_is_runner_control();

#if GTEST_DETAIL_HAS_EXCEPTIONS
template <class E, class F>
AssertionResult throws_type(F&& statement, const char* statement_text, const char* type_text) {
    try {
        statement();
    } catch (const E&) {
        return AssertionSuccess();
    } catch (...) {
        if (current_exception_is_runner_control()) {
            throw;
        }
        return AssertionFailure() << "Expected: " << statement_text
                                  << " throws an exception of type " << type_text
                                  << ".\n  Actual: it throws " << current_exception_text() << ".";
    }
    return AssertionFailure() << "Expected: " << statement_text << " throws an exception of type "
                              << type_text << ".\n  Actual: it throws nothing.";
}

template <class F> AssertionResult throws_any(F&& statement, const char* statement_text) {
    try {
        statement();
    } catch (...) {
        if (current_exception_is_runner_control()) {
            throw;
        }
        return AssertionSuccess();
    }
    return AssertionFailure() << "Expected: " << statement_text
                              << " throws an exception.\n  Actual: it doesn't.";
}

template <class F> AssertionResult throws_nothing(F&& statement, const char* statement_text) {
    try {
        statement();
    } catch (...) {
        if (current_exception_is_runner_control()) {
            throw;
        }
        return AssertionFailure() << "Expected: " << statement_text
                                  << " doesn't throw an exception.\n  Actual: it throws "
                                  << current_exception_text() << ".";
    }
    return AssertionSuccess();
}
#endif

template <class P, class... V>
AssertionResult predicate(const char* predicate_text,
                          std::initializer_list<const char*> expressions, const P& pred,
                          const V&... values) {
    if (pred(values...)) {
        return AssertionSuccess();
    }
    AssertionResult failure = AssertionFailure();
    failure << predicate_text << "(";
    const char* separator = "";
    for (const char* expression : expressions) {
        failure << separator << expression;
        separator = ", ";
    }
    failure << ") evaluates to false, where";
    const char* const* expression = expressions.begin();
    const int expand[] = {0,
                          ((failure << "\n"
                                    << *expression++ << " evaluates to " << PrintToString(values)),
                           0)...};
    static_cast<void>(expand);
    return failure;
}

} // namespace detail

// GoogleTest's predicate formatters for texts: whether the needle is (not) in the haystack.
AssertionResult IsSubstring(const char* needle_expression, const char* haystack_expression,
                            const char* needle, const char* haystack);
AssertionResult IsSubstring(const char* needle_expression, const char* haystack_expression,
                            const std::string& needle, const std::string& haystack);
AssertionResult IsNotSubstring(const char* needle_expression, const char* haystack_expression,
                               const char* needle, const char* haystack);
AssertionResult IsNotSubstring(const char* needle_expression, const char* haystack_expression,
                               const std::string& needle, const std::string& haystack);

// GoogleTest's predicate-formatter helpers for floating-point values.
AssertionResult FloatLE(const char* left_expression, const char* right_expression, float left,
                        float right);
AssertionResult DoubleLE(const char* left_expression, const char* right_expression, double left,
                         double right);

} // namespace testing
