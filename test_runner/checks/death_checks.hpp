#pragma once

// Death checks: TR_ASSERT_DEATH(statement, pattern) passes when the statement ends the process
// by a non-zero exit or a signal and what the process wrote to standard error matches the
// pattern (an ECMAScript regular expression, searched anywhere; an empty pattern matches all).
// TR_ASSERT_EXIT(statement, predicate, pattern) asks the predicate instead:
// test_runner::exited_with_code(n), test_runner::killed_by_signal(n) (POSIX), or any callable
// taking a test_runner::ChildEnd. The statement runs in a new run of the executable that runs
// only the check's case up to that check (death checks before it are passed over there) and
// then only the statement. TR_CHECK_DEATH and TR_CHECK_EXIT are the non-fatal twins.

#include "test_runner/checks/checks.hpp"
#include "test_runner/run/death_test.hpp"

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace test_runner {

// The process exited with the code.
struct exited_with_code {
    explicit exited_with_code(int exit_code) : code(exit_code) {}
    bool operator()(const ChildEnd& end) const { return !end.signalled && end.code == code; }
    std::string description() const;
    int code;
};

#ifndef _WIN32
// The process was killed by the signal. Not on Windows, where no signal ends a process.
struct killed_by_signal {
    explicit killed_by_signal(int number) : signal_number(number) {}
    bool operator()(const ChildEnd& end) const {
        return end.signalled && end.code == signal_number;
    }
    std::string description() const;
    int signal_number;
};
#endif

namespace detail {

// Any end but a zero exit: what a death is.
struct any_death {
    bool operator()(const ChildEnd& end) const { return end.signalled || end.code != 0; }
    std::string description() const;
};

// How the child ended, as the report says it: "exited with code 3", "killed by signal 11
// (SIGSEGV)".
std::string child_end_text(const ChildEnd& end);

enum class PatternSyntax : std::uint8_t { Ecmascript, Extended };

// The failure message of a death check, or nothing when it passed.
std::optional<std::string> death_failure(std::string_view statement_text,
                                         const death::ChildOutcome& outcome, bool end_accepted,
                                         std::string_view expected_end, std::string_view pattern,
                                         PatternSyntax syntax);

template <class Predicate> std::string predicate_description(const Predicate& predicate) {
    if constexpr (requires { predicate.description(); }) {
        return predicate.description();
    } else {
        return "an end the predicate accepts";
    }
}

template <class Predicate>
std::optional<std::string> evaluate_death(const death::DeathCheck& check,
                                          std::string_view statement_text,
                                          const Predicate& predicate, std::string_view pattern,
                                          PatternSyntax syntax = PatternSyntax::Ecmascript) {
    const death::ChildOutcome outcome = check.run_child();
    const bool accepted = outcome.reached == death::Reached::Died && predicate(outcome.end);
    return death_failure(statement_text, outcome, accepted, predicate_description(predicate),
                         pattern, syntax);
}

} // namespace detail
} // namespace test_runner

// clang-format off
// The guard lives in the statement's own scope: a statement that leaves it by falling through,
// return, break or continue is seen there as one that did not end the process.
#define TR_DETAIL_DEATH(failed, statement, statement_text, predicate, pattern, ...)               \
    do {                                                                                           \
        const ::test_runner::death::DeathCheck tr_death{std::source_location::current()};        \
        if (tr_death.runs_statement()) {                                                           \
            ::test_runner::death::StatementGuard tr_guard;                                         \
            try {                                                                                  \
                statement;                                                                         \
                tr_guard.finished();                                                               \
            } catch (...) {                                                                        \
                tr_guard.threw();                                                                  \
            }                                                                                      \
        } else if (tr_death.evaluates()) {                                                         \
            if (auto tr_message = ::test_runner::detail::evaluate_death(                           \
                    tr_death, statement_text, (predicate), (pattern))) {                           \
                failed(std::move(*tr_message),                                                     \
                       std::source_location::current() __VA_OPT__(, ) __VA_ARGS__);                \
            }                                                                                      \
        }                                                                                          \
    } while (false)
// clang-format on

#define TR_ASSERT_DEATH(statement, pattern, ...)                                                   \
    TR_DETAIL_DEATH(TR_DETAIL_FATAL, statement, #statement, ::test_runner::detail::any_death{},    \
                    pattern, __VA_ARGS__)
#define TR_ASSERT_EXIT(statement, predicate, pattern, ...)                                         \
    TR_DETAIL_DEATH(TR_DETAIL_FATAL, statement, #statement, predicate, pattern, __VA_ARGS__)
#define TR_CHECK_DEATH(statement, pattern, ...)                                                    \
    TR_DETAIL_DEATH(TR_DETAIL_NON_FATAL, statement, #statement,                                    \
                    ::test_runner::detail::any_death{}, pattern, __VA_ARGS__)
#define TR_CHECK_EXIT(statement, predicate, pattern, ...)                                          \
    TR_DETAIL_DEATH(TR_DETAIL_NON_FATAL, statement, #statement, predicate, pattern, __VA_ARGS__)
