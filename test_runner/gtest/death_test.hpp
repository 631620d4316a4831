#pragma once

// GoogleTest's death tests on the runner's death checks: the statement runs in a child process
// that starts the executable again for the one case and the one check; the check passes when
// the child ends as the predicate says (EXPECT_DEATH: a non-zero exit or a signal) and its
// standard error matches the regular expression. GoogleTest's regular expressions on POSIX are
// the extended ones: the pattern is a std::regex with the extended grammar, searched anywhere.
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
inline void death_test_not_run(const char* statement) {
    std::cerr << "Death tests are not supported by this runner on Windows yet.\nStatement '"
              << statement << "' cannot be verified.\n";
}

} // namespace detail
} // namespace testing

#if !defined(_WIN32)
#define GTEST_HAS_DEATH_TEST 1

#define GTEST_DETAIL_DEATH_TEST(statement, check, kind)                                            \
    GTEST_DETAIL_BLOCKER                                                                           \
    if (::testing::detail::DeathTestRun gtest_death_run{__FILE__, __LINE__}) {                     \
        if (gtest_death_run.runs_statement()) {                                                    \
            ::testing::detail::DeathStatementGuard gtest_death_guard;                              \
            try {                                                                                  \
                statement;                                                                         \
                gtest_death_guard.finished();                                                      \
            } catch (...) {                                                                        \
                gtest_death_guard.threw();                                                         \
            }                                                                                      \
        }                                                                                          \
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

#else
// This build starts no child process on Windows: as GoogleTest where it cannot make one, the
// statement is compiled (so what it alone uses is used) in a branch that never runs, the check
// writes a warning into the case's output, and the case goes on with its next check.
// GTEST_HAS_DEATH_TEST stays undefined.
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
#endif
