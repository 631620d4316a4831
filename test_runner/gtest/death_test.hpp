#pragma once

// GoogleTest's death tests on the runner's death checks: the statement runs in a child process
// that starts the executable again for the one case and the one check; the check passes when
// the child ends as the predicate says (EXPECT_DEATH: a non-zero exit or a signal) and its
// standard error matches the regular expression. GoogleTest's regular expressions on POSIX are
// the extended ones: the pattern is a std::regex with the extended grammar, searched anywhere;
// on Windows they are its own simple ones (simple_regex.hpp).
// Written in C++14: suites include this at their own standard; the work is done in compiled
// code of the runner.

#include <cstdint>
#include <iostream>
#include <string>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace testing {

// The predicates of EXPECT_EXIT: the status a death test's child process ended with.
class ExitedWithCode {
public:
    explicit ExitedWithCode(int exit_code) : exit_code_(exit_code) {}
    bool operator()(int exit_status) const {
#if defined(_WIN32)
        return exit_status == exit_code_;
#else
        return WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == exit_code_;
#endif
    }

private:
    int exit_code_;
};

#if !defined(_WIN32)
class KilledBySignal {
public:
    explicit KilledBySignal(int signum) : signum_(signum) {}
    bool operator()(int exit_status) const {
        return WIFSIGNALED(exit_status) && WTERMSIG(exit_status) == signum_;
    }

private:
    int signum_;
};
#endif

namespace detail {

// One execution of a death test in a case. In the process that runs the case it is false and
// checks the child; in the child it is true and runs the statement when it is the one.
class DeathTestRun {
public:
    DeathTestRun();
    explicit operator bool() const { return in_child_; }

    template <class Statement> void run_statement(Statement statement) const {
        if (!runs_statement_) {
            return;
        }
        statement_begins();
        bool threw = false;
        try {
            statement();
        } catch (...) {
            threw = true;
        }
        statement_ended(threw);
    }

    // Runs the child; true when it ended as asked. Otherwise message() tells why.
    template <class Predicate>
    bool passed(Predicate predicate, const std::string& pattern, const char* statement_text) {
        return check(&call_predicate<Predicate>, &predicate, pattern, statement_text);
    }
    bool passed_death(const std::string& pattern, const char* statement_text) {
        return check(nullptr, nullptr, pattern, statement_text);
    }
    const char* message() const { return message_.c_str(); }

private:
    template <class Predicate> static bool call_predicate(const void* predicate, int exit_status) {
        return (*static_cast<const Predicate*>(predicate))(exit_status);
    }
    using PredicateCall = bool (*)(const void*, int);
    bool check(PredicateCall call, const void* predicate, const std::string& pattern,
               const char* statement_text);
    void statement_begins() const;
    [[noreturn]] void statement_ended(bool threw) const;

    bool in_child_ = false;
    bool runs_statement_ = false;
    std::uint64_t index_ = 0;
    std::string message_;
};

// Out of sight of the compilers' dead-code warnings.
inline bool always_true() { return true; }

} // namespace detail
} // namespace testing

#define GTEST_HAS_DEATH_TEST 1

#define GTEST_DETAIL_DEATH_TEST(statement, check, kind)                                            \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (::testing::detail::DeathTestRun gtest_death_run{}) {                                       \
        gtest_death_run.run_statement([&]() { statement; });                                       \
    } else if (gtest_death_run.check) {                                                            \
    } else                                                                                         \
        ::testing::detail::Failure(kind, gtest_death_run.message()) = ::testing::Message()

#define EXPECT_DEATH(statement, regex)                                                             \
    GTEST_DETAIL_DEATH_TEST(statement, passed_death(regex, #statement),                            \
                            ::testing::detail::FailureKind::NonFatal)
#define ASSERT_DEATH(statement, regex)                                                             \
    GTEST_DETAIL_DEATH_TEST(statement, passed_death(regex, #statement),                            \
                            ::testing::detail::FailureKind::Fatal)
#define EXPECT_EXIT(statement, predicate, regex)                                                   \
    GTEST_DETAIL_DEATH_TEST(statement, passed(predicate, regex, #statement),                       \
                            ::testing::detail::FailureKind::NonFatal)
#define ASSERT_EXIT(statement, predicate, regex)                                                   \
    GTEST_DETAIL_DEATH_TEST(statement, passed(predicate, regex, #statement),                       \
                            ::testing::detail::FailureKind::Fatal)
#define EXPECT_DEATH_IF_SUPPORTED(statement, regex) EXPECT_DEATH(statement, regex)
#define ASSERT_DEATH_IF_SUPPORTED(statement, regex) ASSERT_DEATH(statement, regex)

// As in GoogleTest: a death test in debug builds, the statement alone with NDEBUG.
#ifdef NDEBUG
#define GTEST_DETAIL_RUN_ONLY(statement, regex)                                                    \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (::testing::detail::always_true()) {                                                        \
        static_cast<void>(regex);                                                                  \
        statement;                                                                                 \
    } else                                                                                         \
        ::testing::Message()
#define EXPECT_DEBUG_DEATH(statement, regex) GTEST_DETAIL_RUN_ONLY(statement, regex)
#define ASSERT_DEBUG_DEATH(statement, regex) GTEST_DETAIL_RUN_ONLY(statement, regex)
#else
#define EXPECT_DEBUG_DEATH(statement, regex) EXPECT_DEATH(statement, regex)
#define ASSERT_DEBUG_DEATH(statement, regex) ASSERT_DEATH(statement, regex)
#endif
