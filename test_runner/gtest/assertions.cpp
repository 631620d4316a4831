/*
 * Builds the verdicts and failure texts of the checks, and turns a failed or skipped check into an
 * outcome of the running case. The comparison helpers return an AssertionResult and print the
 * values only when the check fails. Assigning a message to a Failure joins the check's text, the
 * streamed message and the calling thread's traces, offers the result to an interceptor, and notes
 * and reports it only if that declines. The traces are a per-thread linked list running through
 * the ScopedTrace objects themselves, so they must be destroyed in reverse order of construction,
 * on the thread that made them.
 */
#include "test_runner/gtest/assertions.hpp"

#include "test_runner/gtest/case_state.hpp"
#include "test_runner/gtest/failure_report.hpp"
#include "test_runner/gtest/fake_reporter.hpp"
#include "test_runner/gtest/internal_names.hpp"
#include "test_runner/run/case_skip.hpp"
#include "test_runner/test_runner.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>

namespace testing {

namespace {
// The innermost trace of the calling thread; a plain pointer, so trivially destructible.
thread_local const ScopedTrace* innermost_trace = nullptr;
} // namespace

// Reads the private fields of a trace through the friend declaration in ScopedTrace.
struct TraceAccess {
    static const std::string& line(const ScopedTrace& trace) { return trace.line_; }
    static const ScopedTrace* outer(const ScopedTrace& trace) { return trace.outer_; }
};

// The initializer of outer_ saves the old head of the list before the body makes this object the
// new one. The list holds the object's address, so a trace must stay where it was constructed.
ScopedTrace::ScopedTrace(const char* file, int line, const std::string& message)
    : line_(std::string(file) + ":" + std::to_string(line) + ": " + message),
      outer_(innermost_trace) {
    innermost_trace = this;
}

// Unlinks the trace by restoring the head it saw at construction. If an outer trace died first,
// the inner one would later restore a pointer to a dead object.
ScopedTrace::~ScopedTrace() { innermost_trace = outer_; }

// Walks from the innermost scope outwards, so the nearest trace is listed first. Without traces
// the text is empty, which lets the caller append it unconditionally.
std::string trace_text() {
    if (innermost_trace == nullptr) {
        return {};
    }
    std::string text = "\nGoogle Test trace:";
    for (const ScopedTrace* trace = innermost_trace; trace != nullptr;
         trace = TraceAccess::outer(*trace)) {
        text += "\n" + TraceAccess::line(*trace);
    }
    return text;
}

namespace detail {

// Runs once the whole streamed message on the right-hand side has been built. The order matters:
// success leaves first, a skip leaves before traces are added, and a failure is offered for
// interception before it touches the case.
void Failure::operator=(const Message& message) const {
    if (kind_ == FailureKind::Success) {
        return;
    }
    // The check's own text, then the streamed message on a line of its own.
    std::string text = text_;
    // With an empty check text, as the mock layer passes, the message stands alone without a
    // leading line break.
    if (const std::string user = message.GetString(); !user.empty()) {
        if (!text.empty()) {
            text += '\n';
        }
        text += user;
    }
    // Both kinds note the skip. Skip then hands its text to the runner to end the case, while
    // SkipReturning leaves the text pending, because the check itself returns from its function.
    if (kind_ == FailureKind::Skip || kind_ == FailureKind::SkipReturning) {
        note_skip();
        if (kind_ == FailureKind::Skip) {
            test_runner::skip_case(std::move(text));
        }
        note_pending_skip(std::move(text));
        return;
    }
    const bool fatal = kind_ == FailureKind::Fatal || kind_ == FailureKind::FatalReturning;
    // Added before interception, so an interceptor sees the same text that a report would show.
    text += trace_text();
    // An intercepted failure is neither noted nor reported for the case. The fatal kind must still
    // abandon the statement, so it throws a type of its own instead of the Panic that would end
    // the case.
    if (intercept_failure(fatal, where_.file, static_cast<int>(where_.line), text)) {
        if (kind_ == FailureKind::Fatal) {
            throw InterceptedFatalFailure{};
        }
        return;
    }
    note_failure(fatal);
    // Counted like a non-fatal failure too, so that a catch (...) in the code under test that
    // swallows the unwinding cannot make the case pass.
    report_failure(where_, text);
    // FatalReturning falls through here and relies on the check to return. The text may be moved
    // because the report above was its last other use.
    if (kind_ == FailureKind::Fatal) {
        throw test_runner::Panic(std::move(text));
    }
}

// A running count: without_new_fatal_failure reads it before and after a statement and compares
// the two.
unsigned fatal_failure_count() { return case_state().fatal_failures; }

AssertionResult eq_failure(const char* left_expression, const char* right_expression,
                           const std::string& left_value, const std::string& right_value,
                           bool ignoring_case) {
    AssertionResult failure = AssertionFailure();
    failure << "Expected equality of these values:\n  " << left_expression;
    // A literal prints as its own expression, so repeating it is pointless. For 3 against x with x
    // = 4, the left side shows just 3, and the right side shows x followed by "Which is: 4".
    if (left_value != left_expression) {
        failure << "\n    Which is: " << left_value;
    }
    failure << "\n  " << right_expression;
    if (right_value != right_expression) {
        failure << "\n    Which is: " << right_value;
    }
    if (ignoring_case) {
        failure << "\nIgnoring case";
    }
    return failure;
}

// For a < b with values 5 and 3 the text is "Expected: (a) < (b), actual: 5 vs 3".
AssertionResult comparison_failure(const char* left_expression, const char* right_expression,
                                   const char* op, const std::string& left_value,
                                   const std::string& right_value) {
    return AssertionFailure() << "Expected: (" << left_expression << ") " << op << " ("
                              << right_expression << "), actual: " << left_value << " vs "
                              << right_value;
}

namespace {

bool same_text(const char* left, const char* right, bool ignoring_case) {
    // Null equals only null, so a null pointer and an empty string differ. The test also keeps
    // null away from strcmp and the loop below.
    if (left == nullptr || right == nullptr) {
        return left == right;
    }
    if (!ignoring_case) {
        return std::strcmp(left, right) == 0;
    }
    for (;; ++left, ++right) {
        // Folds only the letters A to Z, whatever the locale; other bytes must match exactly.
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(*left) != lower(*right)) {
            return false;
        }
        // The characters are already known to match, so a terminator on the left means both texts
        // end here. A shorter text differs at its terminator and returns above, so neither pointer
        // runs past its end.
        if (*left == '\0') {
            return true;
        }
    }
}

// The bits of a floating-point value mapped so that adjacent values differ by one.
template <class F, class U> U biased(F value) {
    // U must be an unsigned type as wide as F, since memcpy fills it with the value's bytes.
    // Copying avoids the undefined behaviour of reading a float through an integer pointer.
    U bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    constexpr U sign = U{1} << (sizeof(U) * 8 - 1);
    // Negative values are negated to count down from the middle, the others count up from it. For
    // float, both zeros map to 0x80000000, the smallest positive value to 0x80000001 and the
    // smallest negative one to 0x7FFFFFFF.
    return (bits & sign) != 0 ? ~bits + 1 : bits | sign;
}

template <class F, class U> bool almost_equal(F left, F right) {
    // NaN equals nothing, not even itself. Without this test, two NaNs with the same bits would be
    // at distance 0 and pass.
    if (std::isnan(left) || std::isnan(right)) {
        return false;
    }
    const U a = biased<F, U>(left);
    const U b = biased<F, U>(right);
    // The smaller is taken from the larger because unsigned subtraction would wrap. As float, 1.0
    // maps to 0xBF800000, so 0xBF800004 still matches it and 0xBF800005 does not.
    return (a >= b ? a - b : b - a) <= 4;
}

} // namespace

AssertionResult cmp_str_eq(const char* le, const char* re, const char* left, const char* right) {
    if (same_text(left, right, false)) {
        return AssertionSuccess();
    }
    return eq_failure(le, re, PrintToString(left), PrintToString(right), false);
}

// Passes for a null pointer against an empty string, as same_text holds them to be different.
AssertionResult cmp_str_ne(const char* le, const char* re, const char* left, const char* right) {
    if (!same_text(left, right, false)) {
        return AssertionSuccess();
    }
    return AssertionFailure() << "Expected: (" << le << ") != (" << re
                              << "), actual: " << PrintToString(left) << " vs "
                              << PrintToString(right);
}

namespace {
bool same_wide_text(const wchar_t* left, const wchar_t* right) {
    // Settled before wcscmp, which needs two valid strings.
    if (left == nullptr || right == nullptr) {
        return left == right;
    }
    return std::wcscmp(left, right) == 0;
}
} // namespace

AssertionResult cmp_str_eq(const char* le, const char* re, const wchar_t* left,
                           const wchar_t* right) {
    if (same_wide_text(left, right)) {
        return AssertionSuccess();
    }
    return eq_failure(le, re, PrintToString(left), PrintToString(right), false);
}

AssertionResult cmp_str_ne(const char* le, const char* re, const wchar_t* left,
                           const wchar_t* right) {
    if (!same_wide_text(left, right)) {
        return AssertionSuccess();
    }
    return AssertionFailure() << "Expected: (" << le << ") != (" << re
                              << "), actual: " << PrintToString(left) << " vs "
                              << PrintToString(right);
}

// The final true makes eq_failure add the line "Ignoring case", so a reader knows why a difference
// in case alone was not the cause.
AssertionResult cmp_str_case_eq(const char* le, const char* re, const char* left,
                                const char* right) {
    if (same_text(left, right, true)) {
        return AssertionSuccess();
    }
    return eq_failure(le, re, PrintToString(left), PrintToString(right), true);
}

AssertionResult cmp_str_case_ne(const char* le, const char* re, const char* left,
                                const char* right) {
    if (!same_text(left, right, true)) {
        return AssertionSuccess();
    }
    return AssertionFailure() << "Expected: (" << le << ") != (" << re
                              << ") (ignoring case), actual: " << PrintToString(left) << " vs "
                              << PrintToString(right);
}

// The integer type must match the width of the compared type: 32 bits here, 64 bits for double
// below.
AssertionResult cmp_float_eq(const char* le, const char* re, float left, float right) {
    if (almost_equal<float, std::uint32_t>(left, right)) {
        return AssertionSuccess();
    }
    return eq_failure(le, re, PrintToString(left), PrintToString(right), false);
}

AssertionResult cmp_double_eq(const char* le, const char* re, double left, double right) {
    if (almost_equal<double, std::uint64_t>(left, right)) {
        return AssertionSuccess();
    }
    return eq_failure(le, re, PrintToString(left), PrintToString(right), false);
}

AssertionResult cmp_near(const char* le, const char* re, const char* tolerance_expression,
                         double left, double right, double tolerance) {
    const double difference = std::fabs(left - right);
    // The bound is inclusive: 1.0 and 1.5 pass with a tolerance of 0.5. A NaN operand or tolerance
    // makes the comparison false, so the check fails.
    if (difference <= tolerance) {
        return AssertionSuccess();
    }
    return AssertionFailure() << "The difference between " << le << " and " << re << " is "
                              << PrintToString(difference) << ", which exceeds "
                              << tolerance_expression << ", where\n"
                              << le << " evaluates to " << PrintToString(left) << ",\n"
                              << re << " evaluates to " << PrintToString(right) << ", and\n"
                              << tolerance_expression << " evaluates to "
                              << PrintToString(tolerance) << ".";
}

AssertionResult bool_failure(const char* expression, const AssertionResult& result,
                             const char* actual, const char* expected) {
    AssertionResult failure = AssertionFailure();
    failure << "Value of: " << expression << "\n  Actual: " << actual;
    // An explanation carried by the result follows the value in brackets, as in "Actual: false
    // (reason)"; a plain bool has none.
    if (*result.message() != '\0') {
        failure << " (" << result.message() << ")";
    }
    failure << "\nExpected: " << expected;
    return failure;
}

AssertionResult hresult_check(const char* expression, long result, bool expect_success) {
    // Passes when the sign agrees with the expectation: -1 passes if failure is expected, 0 if
    // success is.
    if ((result >= 0) == expect_success) {
        return AssertionSuccess();
    }
    char hex[16];
    // The mask drops the sign extension of a 64-bit long, so -1 prints as 0xFFFFFFFF. That is ten
    // characters and a terminator, which fit the buffer.
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(result) & 0xFFFFFFFFul);
    return AssertionFailure() << "Expected: (" << expression << ") "
                              << (expect_success ? "succeeds" : "fails") << ".\n  Actual: " << hex;
}

// Rethrows the exception being handled to learn its type, so it must be called from within a catch
// handler; a bare throw with nothing in flight terminates the program.
std::string current_exception_text() {
    try {
        throw;
    } catch (const std::exception& e) {
        return test_runner::demangled_type_name(typeid(e)) + " with description \"" + e.what() +
               "\"";
    } catch (...) {
        return "an exception of another type";
    }
}

// The throws_* checks ask this in their catch (...) and rethrow on true. Otherwise a fatal failure
// or a skip inside the tested statement would be taken for an exception of the code under test.
// Like the function above, it needs an exception in flight.
bool current_exception_is_runner_control() {
    try {
        throw;
    } catch (const test_runner::Panic&) {
        return true;
    } catch (const test_runner::CaseSkipped&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace detail

namespace internal {
bool AlwaysTrue() {
    // Out of line, so that the compiler cannot fold the branches it guards.
    static volatile bool always = true;
    return always;
}
} // namespace internal

namespace {
// GoogleTest's wording: Value of: needle / Actual: "x" / Expected: a substring of haystack.
AssertionResult substring_check(bool expect_found, const char* needle_expression,
                                const char* haystack_expression, const char* needle,
                                const char* haystack) {
    // The null tests come first because strstr needs two valid strings. An empty needle is found
    // in any non-null haystack.
    const bool found =
        needle != nullptr && haystack != nullptr && std::strstr(haystack, needle) != nullptr;
    // One comparison serves both directions, since expect_found is true for IsSubstring and false
    // for IsNotSubstring.
    if (found == expect_found) {
        return AssertionSuccess();
    }
    return AssertionFailure() << "Value of: " << needle_expression
                              << "\n  Actual: " << PrintToString(needle)
                              << "\nExpected: " << (expect_found ? "" : "not ") << "a substring of "
                              << haystack_expression << "\nWhich is: " << PrintToString(haystack);
}
} // namespace

AssertionResult IsSubstring(const char* needle_expression, const char* haystack_expression,
                            const char* needle, const char* haystack) {
    return substring_check(true, needle_expression, haystack_expression, needle, haystack);
}
AssertionResult IsSubstring(const char* needle_expression, const char* haystack_expression,
                            const std::string& needle, const std::string& haystack) {
    return substring_check(true, needle_expression, haystack_expression, needle.c_str(),
                           haystack.c_str());
}
AssertionResult IsNotSubstring(const char* needle_expression, const char* haystack_expression,
                               const char* needle, const char* haystack) {
    return substring_check(false, needle_expression, haystack_expression, needle, haystack);
}
AssertionResult IsNotSubstring(const char* needle_expression, const char* haystack_expression,
                               const std::string& needle, const std::string& haystack) {
    return substring_check(false, needle_expression, haystack_expression, needle.c_str(),
                           haystack.c_str());
}

AssertionResult FloatLE(const char* left_expression, const char* right_expression, float left,
                        float right) {
    // The second test also admits a left value up to four representable steps above the right one.
    // NaN fails both tests, so it is never accepted.
    if (left < right || detail::almost_equal<float, std::uint32_t>(left, right)) {
        return AssertionSuccess();
    }
    return AssertionFailure() << "Expected: (" << left_expression << ") <= (" << right_expression
                              << ")\n  Actual: " << PrintToString(left) << " vs "
                              << PrintToString(right);
}

AssertionResult DoubleLE(const char* left_expression, const char* right_expression, double left,
                         double right) {
    // The same four steps are far finer for double: just above 1.0 they span about 8.9e-16,
    // against 4.8e-7 for float.
    if (left < right || detail::almost_equal<double, std::uint64_t>(left, right)) {
        return AssertionSuccess();
    }
    return AssertionFailure() << "Expected: (" << left_expression << ") <= (" << right_expression
                              << ")\n  Actual: " << PrintToString(left) << " vs "
                              << PrintToString(right);
}

} // namespace testing
