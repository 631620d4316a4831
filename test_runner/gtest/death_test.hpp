#pragma once

// GoogleTest's death tests on the runner's death checks: the statement runs in a child process
// that starts the executable again for the one case and the one check; the check passes when
// the child ends as the predicate says (EXPECT_DEATH: a non-zero exit or a signal) and its
// standard error matches the regular expression. GoogleTest's regular expressions on POSIX are
// the extended ones: the pattern is a std::regex with the extended grammar, searched anywhere;
// on Windows they are its own simple ones (simple_regex.hpp).
// Written in C++14: suites include this at their own standard; the work is done in compiled
// code of the runner.

#include "test_runner/gtest/assertions.hpp"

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

// One execution of a death test in a case, known by its source place. In the process that
// runs the case it is false and checks the child; in the child it is true, and
// runs_statement() tells whether its statement is the one to run.
class DeathTestRun {
public:
    DeathTestRun(const char* file, int line);
    explicit operator bool() const { return in_child_; }
    bool runs_statement() const { return runs_statement_; }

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

    bool in_child_ = false;
    bool runs_statement_ = false;
    std::string file_;
    int line_ = 0;
    std::uint64_t count_ = 0;
    std::string message_;
};

// In the child, around the statement in its own scope: leaving that scope in any way but the
// end of the process (falling through, return, break, continue, an exception) fails the death
// test, and nothing after it runs in the child.
class DeathStatementGuard {
public:
    DeathStatementGuard();
    DeathStatementGuard(const DeathStatementGuard&) = delete;
    DeathStatementGuard& operator=(const DeathStatementGuard&) = delete;
    void finished() { finished_ = true; }
    void threw() { threw_ = true; }
    ~DeathStatementGuard();

private:
    bool finished_ = false;
    bool threw_ = false;
};

// Out of sight of the compilers' dead-code warnings.
inline bool always_true() { return true; }

} // namespace detail
} // namespace testing

#define GTEST_HAS_DEATH_TEST 1

// The statement in the child; without exceptions one that throws cannot be built at all.
#if GTEST_DETAIL_HAS_EXCEPTIONS
#define GTEST_DETAIL_DEATH_STATEMENT(statement)                                                    \
    try {                                                                                          \
        statement;                                                                                 \
        gtest_death_guard.finished();                                                              \
    } catch (...) {                                                                                \
        gtest_death_guard.threw();                                                                 \
    }
#else
#define GTEST_DETAIL_DEATH_STATEMENT(statement)                                                    \
    statement;                                                                                     \
    gtest_death_guard.finished();
#endif

#define GTEST_DETAIL_DEATH_TEST(statement, check, prefix, kind)                                    \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (::testing::detail::DeathTestRun gtest_death_run{__FILE__, __LINE__}) {                     \
        if (gtest_death_run.runs_statement()) {                                                    \
            ::testing::detail::DeathStatementGuard gtest_death_guard;                              \
            GTEST_DETAIL_DEATH_STATEMENT(statement)                                                \
        }                                                                                          \
    } else if (gtest_death_run.check) {                                                            \
    } else                                                                                         \
        prefix ::testing::detail::Failure(::testing::detail::FailureKind::kind,                    \
                                          gtest_death_run.message()) = ::testing::Message()

#define EXPECT_DEATH(statement, regex)                                                             \
    GTEST_DETAIL_DEATH_TEST(statement, passed_death(regex, #statement), , NonFatal)
#define ASSERT_DEATH(statement, regex)                                                             \
    GTEST_DETAIL_DEATH_TEST(statement, passed_death(regex, #statement), GTEST_DETAIL_FATAL_RETURN, \
                            GTEST_DETAIL_FATAL_KIND)
#define EXPECT_EXIT(statement, predicate, regex)                                                   \
    GTEST_DETAIL_DEATH_TEST(statement, passed(predicate, regex, #statement), , NonFatal)
#define ASSERT_EXIT(statement, predicate, regex)                                                   \
    GTEST_DETAIL_DEATH_TEST(statement, passed(predicate, regex, #statement),                       \
                            GTEST_DETAIL_FATAL_RETURN, GTEST_DETAIL_FATAL_KIND)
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
