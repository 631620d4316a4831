#pragma once

// GoogleTest's death tests, as GoogleTest has them where it cannot make a child process: the
// statement is compiled (so what it alone uses is used) in a branch that never runs, the check
// writes a warning into the case's output, and the case goes on with its next check.
// GTEST_HAS_DEATH_TEST stays undefined, as GoogleTest leaves it on such platforms.
// Written in C++14: suites include this at their own standard.

#include <iostream>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace testing {

// The predicates of EXPECT_EXIT: the status a death test's child process ended with.
class ExitedWithCode {
public:
    explicit ExitedWithCode(int exit_code) : exit_code_(exit_code) {}
    ExitedWithCode(const ExitedWithCode&) = default;
    void operator=(const ExitedWithCode& other) = delete;
    bool operator()(int exit_status) const {
#if defined(_WIN32)
        return exit_status == exit_code_;
#else
        return WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == exit_code_;
#endif
    }

private:
    const int exit_code_;
};

#if !defined(_WIN32)
class KilledBySignal {
public:
    explicit KilledBySignal(int signum) : signum_(signum) {}
    bool operator()(int exit_status) const {
        return WIFSIGNALED(exit_status) && WTERMSIG(exit_status) == signum_;
    }

private:
    const int signum_;
};
#endif

namespace detail {
// Out of sight of the compilers' dead-code warnings.
inline bool always_true() { return true; }
inline void death_test_not_run(const char* statement) {
    std::cerr << "Death tests are not supported by this runner yet.\nStatement '" << statement
              << "' cannot be verified.\n";
}
} // namespace detail

} // namespace testing

#define GTEST_DETAIL_DEATH_TEST_NOT_RUN(statement, predicate, matcher)                             \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (::testing::detail::always_true()) {                                                        \
        ::testing::detail::death_test_not_run(#statement);                                         \
    } else if (!::testing::detail::always_true()) {                                                \
        static_cast<void>(predicate);                                                              \
        static_cast<void>(matcher);                                                                \
        statement;                                                                                 \
    } else                                                                                         \
        ::testing::Message()

#define EXPECT_DEATH(statement, matcher) GTEST_DETAIL_DEATH_TEST_NOT_RUN(statement, 0, matcher)
#define ASSERT_DEATH(statement, matcher) GTEST_DETAIL_DEATH_TEST_NOT_RUN(statement, 0, matcher)
#define EXPECT_EXIT(statement, predicate, matcher)                                                 \
    GTEST_DETAIL_DEATH_TEST_NOT_RUN(statement, predicate, matcher)
#define ASSERT_EXIT(statement, predicate, matcher)                                                 \
    GTEST_DETAIL_DEATH_TEST_NOT_RUN(statement, predicate, matcher)
#define EXPECT_DEBUG_DEATH(statement, matcher)                                                     \
    GTEST_DETAIL_DEATH_TEST_NOT_RUN(statement, 0, matcher)
#define ASSERT_DEBUG_DEATH(statement, matcher)                                                     \
    GTEST_DETAIL_DEATH_TEST_NOT_RUN(statement, 0, matcher)
#define EXPECT_DEATH_IF_SUPPORTED(statement, matcher)                                              \
    GTEST_DETAIL_DEATH_TEST_NOT_RUN(statement, 0, matcher)
#define ASSERT_DEATH_IF_SUPPORTED(statement, matcher)                                              \
    GTEST_DETAIL_DEATH_TEST_NOT_RUN(statement, 0, matcher)
