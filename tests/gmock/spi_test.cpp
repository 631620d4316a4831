// Checks of checks: what a fake reporter takes, in which threads, and that it keeps the
// case from failing.

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <sstream>
#include <string>
#include <thread>

namespace {

using testing::ScopedFakeTestPartResultReporter;
using testing::TestPartResult;
using testing::TestPartResultArray;

TEST(FakeReporter, TakesTheFailuresOfItsScope) {
    TestPartResultArray results;
    {
        // Takes failures until the closing brace destroys it. The inner block makes sure that the
        // checks below report to the real test again.
        const ScopedFakeTestPartResultReporter reporter(&results);
        // The file and line are given by hand, so the expected texts don't change when this file
        // is edited.
        ADD_FAILURE_AT("helper.cpp", 12) << "first";
        EXPECT_EQ(1, 2);
    }
    // Fatal, because the lookup by index that follows needs the results to be there.
    ASSERT_EQ(results.size(), 2);
    const TestPartResult& first = results.GetTestPartResult(0);
    EXPECT_EQ(first.type(), TestPartResult::kNonFatalFailure);
    EXPECT_TRUE(first.nonfatally_failed());
    EXPECT_TRUE(first.failed());
    EXPECT_FALSE(first.fatally_failed());
    EXPECT_STREQ(first.file_name(), "helper.cpp");
    EXPECT_EQ(first.line_number(), 12);
    EXPECT_STREQ(first.message(), "Failed\nfirst");
    std::ostringstream shown;
    shown << first;
    EXPECT_EQ(shown.str(), "helper.cpp:12: Non-fatal failure:\nFailed\nfirst\n");
    // The two failures went into results alone, so the running case still counts as passed.
    EXPECT_FALSE(::testing::Test::HasFailure());
}

TEST(FakeReporter, OnlyTheCurrentThreadUnlessAskedForAll) {
    TestPartResultArray results;
    {
        const ScopedFakeTestPartResultReporter reporter(
            ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        // The failure comes from another thread, which a reporter without INTERCEPT_ALL_THREADS
        // would not take. join() ends the thread before the reporter's scope closes.
        std::thread([] { ADD_FAILURE() << "from a thread"; }).join();
    }
    ASSERT_EQ(results.size(), 1);
    EXPECT_THAT(std::string(results.GetTestPartResult(0).message()),
                testing::HasSubstr("from a thread"));
}

TEST(FakeReporter, ChecksOfChecksNest) {
    // The inner check gets no failure and so fails itself; the outer one takes that failure and
    // compares its text.
    EXPECT_NONFATAL_FAILURE(EXPECT_NONFATAL_FAILURE(static_cast<void>(0), "x"),
                            "Expected: 1 non-fatal failure\n  Actual: 0 failures");
    // "soft" is the right text but a non-fatal failure, so the inner check rejects the kind.
    EXPECT_NONFATAL_FAILURE(EXPECT_FATAL_FAILURE(ADD_FAILURE() << "soft", "soft"),
                            "Expected: 1 fatal failure\n  Actual:\n");
}

TEST(FakeReporter, AFatalFailureEndsOnlyTheStatement) {
    // ASSERT_TRUE leaves the statement before the second increment, while the test body goes on to
    // the check of the count: it must be 1, not 0 or 2.
    int reached = 0;
    EXPECT_FATAL_FAILURE(
        {
            ++reached;
            ASSERT_TRUE(false) << "stop";
            ++reached;
        },
        "stop");
    EXPECT_EQ(reached, 1);
}

TEST(FakeReporter, MatcherFailuresAreTakenToo) {
    EXPECT_NONFATAL_FAILURE(EXPECT_THAT(3, testing::Gt(4)), "Expected: is > 4");
    // The expected text need only occur within the message, so each check names just one part of
    // it.
    EXPECT_FATAL_FAILURE(ASSERT_THAT(3, testing::Gt(4)), "Actual: 3 (of type int)");
}

} // namespace
