/*
 * Gives hand-written check macros the GoogleTest helpers they call, as thin layers over this
 * runner's own detail functions. A check evaluates its expression to an AssertionResult held in an
 * if; when that is false, the else branch passes the message to a reporter macro, which builds an
 * AssertHelper for the source place and assigns a Message to it. That assignment hands the
 * streamed text to the helper's Failure. The reporters for fatal failures and skips also return,
 * so they fit only in functions returning void. The flag saver is separate from this path.
 */
#pragma once

// The names from GoogleTest's internal headers that suites build their own checks on (custom
// EXPECT_THROW_MSG-style macros, predicate formatters, flag savers), with GoogleTest's meaning.
// Written in C++14: suites include this at their own standard.

#include "test_runner/gtest/assertions.hpp"
#include "test_runner/gtest/flags.hpp"
#include "test_runner/gtest/test_part_result.hpp"
#include "test_runner/gtest/type_name.hpp"

#include <cstdint>
#include <string>

namespace testing {
namespace internal {

// True and false where the compiler cannot see it, so that the code after them is not
// reported unreachable.
bool AlwaysTrue();
// Negates a function that is only declared here; a visible body would let the compiler work out
// the value.
inline bool AlwaysFalse() { return !AlwaysTrue(); }

// Always true, with a text a check fills before it jumps to its failure branch.
struct TrueWithString {
    TrueWithString() = default;
    explicit TrueWithString(const char* text) : value(text) {}
    explicit TrueWithString(const std::string& text) : value(text) {}
    // Never looks at the text, so filling it does not change the outcome. Being explicit, it still
    // serves a variable declared in an if condition, which stays in scope in the else branch.
    explicit operator bool() const { return true; }
    std::string value;
};

inline AssertionResult EqFailure(const char* expected_expression, const char* actual_expression,
                                 const std::string& expected_value, const std::string& actual_value,
                                 bool ignoring_case) {
    return detail::eq_failure(expected_expression, actual_expression, expected_value, actual_value,
                              ignoring_case);
}

// Takes the result first, while detail::bool_failure takes the expression first. The last two
// arguments are words for the message, not values to test: GTEST_TEST_BOOLEAN_ passes the tokens
// it was given, such as "false" and "true".
inline std::string GetBoolAssertionFailureMessage(const AssertionResult& assertion_result,
                                                  const char* expression_text,
                                                  const char* actual_predicate_value,
                                                  const char* expected_predicate_value) {
    return detail::bool_failure(expression_text, assertion_result, actual_predicate_value,
                                expected_predicate_value)
        .message();
}

#if GTEST_DETAIL_HAS_RTTI
inline std::string GetTypeName(const std::type_info& type) { return detail::type_name_of(type); }
#endif
template <class T> std::string GetTypeName() { return detail::type_name<T>(); }

// Reports an outcome of the given type at a source place once the streamed message is
// assigned to it. A fatal failure ends the case as ASSERT_* does when built with exceptions;
// without, it is recorded and the caller's own `return` ends the function.
class AssertHelper {
public:
    // Settles the kind and the place; the text streamed by the user arrives later through the
    // assignment. The two kind parameters let a caller choose what kFatalFailure and kSkip turn
    // into, as GTEST_MESSAGE_AT_ does.
    AssertHelper(TestPartResult::Type type, const char* file, int line, const char* message,
                 detail::FailureKind fatal_kind = detail::FailureKind::Fatal,
                 detail::FailureKind skip_kind = detail::FailureKind::Skip)
        : failure_(detail::Failure::at(kind_of(type, fatal_kind, skip_kind), message, file, line)) {
    }
    // Assignment binds more loosely than <<, so in helper = Message() << a << b the whole message
    // is streamed before this runs. The void result lets the reporter macros put a return in front
    // of the expression inside a void function.
    void operator=(const Message& message) const { failure_ = message; }

private:
    static detail::FailureKind kind_of(TestPartResult::Type type, detail::FailureKind fatal_kind,
                                       detail::FailureKind skip_kind) {
        switch (type) {
        case TestPartResult::kSuccess:
            return detail::FailureKind::Success;
        case TestPartResult::kNonFatalFailure:
            return detail::FailureKind::NonFatal;
        case TestPartResult::kFatalFailure:
            return fatal_kind;
        case TestPartResult::kSkip:
            return skip_kind;
        }
        // Reached only by a value outside the four enumerators above, which then counts as a
        // non-fatal failure.
        return detail::FailureKind::NonFatal;
    }

    detail::Failure failure_;
};

// Keeps the values of GoogleTest's flags and puts them back when it goes out of scope, for
// cases that change flags.
class GTestFlagSaver {
public:
    // Copies by value, so later writes to the flags leave the saved values alone. A new flag needs
    // a member, an initialiser here and an assignment in the destructor; without them a change to
    // it would outlast the saver. The initialisers follow the members' declaration order, which is
    // the order C++ runs them in.
    GTestFlagSaver()
        : filter_(FLAGS_gtest_filter), output_(FLAGS_gtest_output), color_(FLAGS_gtest_color),
          death_test_style_(FLAGS_gtest_death_test_style),
          stream_result_to_(FLAGS_gtest_stream_result_to), flagfile_(FLAGS_gtest_flagfile),
          internal_run_death_test_(FLAGS_gtest_internal_run_death_test),
          random_seed_(FLAGS_gtest_random_seed), repeat_(FLAGS_gtest_repeat),
          stack_trace_depth_(FLAGS_gtest_stack_trace_depth),
          also_run_disabled_tests_(FLAGS_gtest_also_run_disabled_tests),
          list_tests_(FLAGS_gtest_list_tests), fail_fast_(FLAGS_gtest_fail_fast),
          brief_(FLAGS_gtest_brief), print_time_(FLAGS_gtest_print_time),
          shuffle_(FLAGS_gtest_shuffle), break_on_failure_(FLAGS_gtest_break_on_failure),
          catch_exceptions_(FLAGS_gtest_catch_exceptions),
          throw_on_failure_(FLAGS_gtest_throw_on_failure), print_utf8_(FLAGS_gtest_print_utf8),
          death_test_use_fork_(FLAGS_gtest_death_test_use_fork),
          show_internal_stack_frames_(FLAGS_gtest_show_internal_stack_frames),
          install_failure_signal_handler_(FLAGS_gtest_install_failure_signal_handler),
          recreate_environments_when_repeating_(FLAGS_gtest_recreate_environments_when_repeating) {}
    // Runs on a normal exit and also during the unwinding after an ASSERT_* that throws, so a
    // failed case does not pass its flags on. Of nested savers the inner one restores first, and
    // the outermost one's values stand at the end.
    ~GTestFlagSaver() {
        FLAGS_gtest_filter = filter_;
        FLAGS_gtest_output = output_;
        FLAGS_gtest_color = color_;
        FLAGS_gtest_death_test_style = death_test_style_;
        FLAGS_gtest_stream_result_to = stream_result_to_;
        FLAGS_gtest_flagfile = flagfile_;
        FLAGS_gtest_internal_run_death_test = internal_run_death_test_;
        FLAGS_gtest_random_seed = random_seed_;
        FLAGS_gtest_repeat = repeat_;
        FLAGS_gtest_stack_trace_depth = stack_trace_depth_;
        FLAGS_gtest_also_run_disabled_tests = also_run_disabled_tests_;
        FLAGS_gtest_list_tests = list_tests_;
        FLAGS_gtest_fail_fast = fail_fast_;
        FLAGS_gtest_brief = brief_;
        FLAGS_gtest_print_time = print_time_;
        FLAGS_gtest_shuffle = shuffle_;
        FLAGS_gtest_break_on_failure = break_on_failure_;
        FLAGS_gtest_catch_exceptions = catch_exceptions_;
        FLAGS_gtest_throw_on_failure = throw_on_failure_;
        FLAGS_gtest_print_utf8 = print_utf8_;
        FLAGS_gtest_death_test_use_fork = death_test_use_fork_;
        FLAGS_gtest_show_internal_stack_frames = show_internal_stack_frames_;
        FLAGS_gtest_install_failure_signal_handler = install_failure_signal_handler_;
        FLAGS_gtest_recreate_environments_when_repeating = recreate_environments_when_repeating_;
    }
    // A copy would write the same old values back at its own end of scope and so undo flag changes
    // made in between.
    GTestFlagSaver(const GTestFlagSaver&) = delete;
    GTestFlagSaver& operator=(const GTestFlagSaver&) = delete;

private:
    std::string filter_;
    std::string output_;
    std::string color_;
    std::string death_test_style_;
    std::string stream_result_to_;
    std::string flagfile_;
    std::string internal_run_death_test_;
    std::int32_t random_seed_;
    std::int32_t repeat_;
    std::int32_t stack_trace_depth_;
    bool also_run_disabled_tests_;
    bool list_tests_;
    bool fail_fast_;
    bool brief_;
    bool print_time_;
    bool shuffle_;
    bool break_on_failure_;
    bool catch_exceptions_;
    bool throw_on_failure_;
    bool print_utf8_;
    bool death_test_use_fork_;
    bool show_internal_stack_frames_;
    bool install_failure_signal_handler_;
    bool recreate_environments_when_repeating_;
};

} // namespace internal
} // namespace testing

// clang-format off
#define GTEST_CONCAT_TOKEN_IMPL_(left, right) left##right
#define GTEST_CONCAT_TOKEN_(left, right) GTEST_CONCAT_TOKEN_IMPL_(left, right)
#define GTEST_AMBIGUOUS_ELSE_BLOCKER_ GTEST_DETAIL_BLOCKER
// The statement runs; the code after it is not reported unreachable when it returns or throws.
#define GTEST_SUPPRESS_UNREACHABLE_CODE_WARNING_BELOW_(statement)                                  \
    if (::testing::internal::AlwaysTrue()) {                                                       \
        statement;                                                                                 \
    } else                                                                                         \
        static_assert(true, "")
// clang-format on

#define GTEST_MESSAGE_AT_(file, line, message, result_type)                                        \
    ::testing::internal::AssertHelper(                                                             \
        result_type, file, line, message, ::testing::detail::FailureKind::GTEST_DETAIL_FATAL_KIND, \
        ::testing::detail::FailureKind::GTEST_DETAIL_SKIP_KIND) = ::testing::Message()
// __FILE__ and __LINE__ expand where the outermost macro is used, so the report points at the test
// and not at this header. The expansion ends in Message(), open for the user's << text.
#define GTEST_MESSAGE_(message, result_type)                                                       \
    GTEST_MESSAGE_AT_(__FILE__, __LINE__, message, result_type)
// The return covers the whole assignment, including text streamed after the macro, so the failure
// is handed over before the function ends. It leaves only the function it is written in: a
// helper's caller goes on unless the failure throws.
#define GTEST_FATAL_FAILURE_(message)                                                              \
    return GTEST_MESSAGE_(message, ::testing::TestPartResult::kFatalFailure)
#define GTEST_NONFATAL_FAILURE_(message)                                                           \
    GTEST_MESSAGE_(message, ::testing::TestPartResult::kNonFatalFailure)
#define GTEST_SUCCESS_(message) GTEST_MESSAGE_(message, ::testing::TestPartResult::kSuccess)
#define GTEST_SKIP_(message) return GTEST_MESSAGE_(message, ::testing::TestPartResult::kSkip)

// The shapes every check reduces to, with the failure reporter (GTEST_NONFATAL_FAILURE_ or
// GTEST_FATAL_FAILURE_) as the last argument.
#define GTEST_ASSERT_(expression, on_failure)                                                      \
    GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                  \
    if (const ::testing::AssertionResult gtest_ar = (expression)) {                                \
    } else                                                                                         \
        on_failure(gtest_ar.failure_message())
// The explicit conversion accepts a bool as well as an AssertionResult. The text, actual and
// expected arguments only feed the message: a check that x is false passes !(x) with the text "x",
// actual true and expected false, so that a failure speaks of x itself. The string behind c_str()
// lives until the end of the full expression, which includes the reporter and the text streamed to
// it.
#define GTEST_TEST_BOOLEAN_(expression, text, actual, expected, fail)                              \
    GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                  \
    if (const ::testing::AssertionResult gtest_ar_ = ::testing::AssertionResult(expression)) {     \
    } else                                                                                         \
        fail(::testing::internal::GetBoolAssertionFailureMessage(gtest_ar_, text, #actual,         \
                                                                 #expected)                        \
                 .c_str())

// The format function gets the source texts first and then the values, in the same order. Quoting
// with # evaluates nothing, so an argument with side effects still runs once.
#define GTEST_PRED_FORMAT1_(format, v1, on_failure) GTEST_ASSERT_(format(#v1, v1), on_failure)
#define GTEST_PRED_FORMAT2_(format, v1, v2, on_failure)                                            \
    GTEST_ASSERT_(format(#v1, #v2, v1, v2), on_failure)
#define GTEST_PRED_FORMAT3_(format, v1, v2, v3, on_failure)                                        \
    GTEST_ASSERT_(format(#v1, #v2, #v3, v1, v2, v3), on_failure)
#define GTEST_PRED_FORMAT4_(format, v1, v2, v3, v4, on_failure)                                    \
    GTEST_ASSERT_(format(#v1, #v2, #v3, #v4, v1, v2, v3, v4), on_failure)
#define GTEST_PRED_FORMAT5_(format, v1, v2, v3, v4, v5, on_failure)                                \
    GTEST_ASSERT_(format(#v1, #v2, #v3, #v4, #v5, v1, v2, v3, v4, v5), on_failure)
// Here pred gets no source texts; they go to detail::predicate beside it. GTEST_PRED2_(Near, a, b
// + 1, f) passes "Near", the list {"a", "b + 1"}, then Near, a and b + 1.
#define GTEST_PRED1_(pred, v1, on_failure)                                                         \
    GTEST_ASSERT_(::testing::detail::predicate(#pred, {#v1}, pred, v1), on_failure)
#define GTEST_PRED2_(pred, v1, v2, on_failure)                                                     \
    GTEST_ASSERT_(::testing::detail::predicate(#pred, {#v1, #v2}, pred, v1, v2), on_failure)
#define GTEST_PRED3_(pred, v1, v2, v3, on_failure)                                                 \
    GTEST_ASSERT_(::testing::detail::predicate(#pred, {#v1, #v2, #v3}, pred, v1, v2, v3),          \
                  on_failure)
#define GTEST_PRED4_(pred, v1, v2, v3, v4, on_failure)                                             \
    GTEST_ASSERT_(::testing::detail::predicate(#pred, {#v1, #v2, #v3, #v4}, pred, v1, v2, v3, v4), \
                  on_failure)
#define GTEST_PRED5_(pred, v1, v2, v3, v4, v5, on_failure)                                         \
    GTEST_ASSERT_(                                                                                 \
        ::testing::detail::predicate(#pred, {#v1, #v2, #v3, #v4, #v5}, pred, v1, v2, v3, v4, v5),  \
        on_failure)

#if GTEST_DETAIL_HAS_EXCEPTIONS
// The statement sits in a lambda that captures by reference, so it can change the test's locals,
// but a return in it, also one from a fatal reporter, leaves only the lambda. An exception type
// with a bare comma, such as std::pair<int, int>, would split into two macro arguments and needs
// an alias.
#define GTEST_TEST_THROW_(statement, expected_exception, fail)                                     \
    GTEST_ASSERT_(::testing::detail::throws_type<expected_exception>(                              \
                      [&] { statement; }, #statement, #expected_exception),                        \
                  fail)
#define GTEST_TEST_NO_THROW_(statement, fail)                                                      \
    GTEST_ASSERT_(::testing::detail::throws_nothing([&] { statement; }, #statement), fail)
#define GTEST_TEST_ANY_THROW_(statement, fail)                                                     \
    GTEST_ASSERT_(::testing::detail::throws_any([&] { statement; }, #statement), fail)
#endif
