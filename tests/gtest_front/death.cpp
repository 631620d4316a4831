// GoogleTest death tests on the front end: names ending in Passes pass under GoogleTest, names
// ending in Fails fail there.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// Leaves a message on stderr, where death checks look for their pattern, and ends the process with
// the given code. It does not return, so the statement counts as a death.
[[noreturn]] void die(const char* message, int code) {
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::exit(code);
}

class Counter : public ::testing::Test {
protected:
    int start = 4;
};

class Codes : public ::testing::TestWithParam<int> {};

} // namespace

TEST(Death, ExpectDeathPasses) { EXPECT_DEATH(die("fatal: bad input\n", 1), "bad input"); }

TEST(Death, AssertDeathWithAbortPasses) { ASSERT_DEATH(std::abort(), ""); }

// GoogleTest's patterns are POSIX's extended ones there and its own simple ones on Windows.
#if defined(_WIN32)
#define LEAVING "^leav\\w+\\s$"
#else
#define LEAVING "leav(ing|e)"
#endif

TEST(Death, ExitedWithCodePasses) {
    EXPECT_EXIT(die("leaving\n", 4), ::testing::ExitedWithCode(4), LEAVING);
}

// As in GoogleTest, there is no KilledBySignal on Windows.
#if !defined(_WIN32)
TEST(Death, KilledBySignalPasses) {
    EXPECT_EXIT(std::raise(SIGTERM), ::testing::KilledBySignal(SIGTERM), "");
}
#endif

TEST(Death, SeveralInOneCasePasses) {
    EXPECT_DEATH(die("one\n", 1), "one");
    EXPECT_DEATH_IF_SUPPORTED(die("two\n", 2), "two");
    ASSERT_EXIT(die("three\n", 3), ::testing::ExitedWithCode(3), "three") << "a message";
}

// The statement completes without ending the process, which a death check counts as a failure.
TEST(Death, StatementReturnsFails) { EXPECT_DEATH(static_cast<void>(0), ""); }

// Leaving the death test by break or return is no death; the rest of the case would make the
// child die with a message.
TEST(Death, StatementBreaksFails) {
    ASSERT_DEATH(break, "");
    die("the rest ran\n", 1);
}

TEST(Death, StatementReturnsEarlyFails) {
    ASSERT_DEATH(return, "");
    die("the rest ran\n", 1);
}

TEST(Death, WrongExitCodeFails) {
    // The process does exit, but with 2 where the predicate wants 3.
    EXPECT_EXIT(die("code 2\n", 2), ::testing::ExitedWithCode(3), "");
}

TEST(Death, PatternMismatchFails) { EXPECT_DEATH(die("said this\n", 1), "said that"); }

TEST_F(Counter, InFixturePasses) {
    // start is read inside the death statement, so the fixture's state must be available there.
    EXPECT_EXIT(std::exit(start), ::testing::ExitedWithCode(4), "");
}

TEST_P(Codes, ParameterisedPasses) {
    EXPECT_EXIT(std::exit(GetParam()), ::testing::ExitedWithCode(GetParam()), "");
}

// Gives three cases, exiting with 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(Some, Codes, ::testing::Values(1, 2, 3));
