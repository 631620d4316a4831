// Waiting for a hand-over: a waiter spins only while a processor is left beside the threads
// that run, and one that may not spin goes to sleep after a single look.

#include "test_runner/run/spin_wait.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(SpinWait, AProcessorIsToSpareOnlyWhileTheRunningThreadsLeaveOne) {
    struct Row {
        std::size_t running;
        std::size_t processors;
        bool spare;
    };
    for (const Row row : {Row{0, 1, true}, Row{1, 1, false}, Row{1, 2, true}, Row{2, 2, false},
                          Row{3, 2, false}, Row{4, 5, true}, Row{5, 5, false}}) {
        SCOPED_TRACE(testing::Message() << row.running << " running on " << row.processors);
        EXPECT_EQ(test_runner::processor_to_spare(row.running, row.processors), row.spare);
    }
}

// Counts the looks at a condition that never holds, and the sleeps, which give up.
struct Counted {
    int looks = 0;
    int sleeps = 0;
};

TEST(SpinWait, AWaiterThatMayNotSpinSleepsAfterOneLook) {
    test_runner::SpinThenSleep waiting;
    Counted counted;
    const bool held = waiting.wait([&] { return ++counted.looks, false; },
                                   [&] { return ++counted.sleeps, false; }, false);
    EXPECT_FALSE(held);
    EXPECT_EQ(counted.looks, 1);
    EXPECT_EQ(counted.sleeps, 1);
}

TEST(SpinWait, AWaiterThatMaySpinLooksAgainBeforeItSleeps) {
    test_runner::SpinThenSleep waiting;
    Counted counted;
    const bool held = waiting.wait([&] { return ++counted.looks, false; },
                                   [&] { return ++counted.sleeps, false; }, true);
    EXPECT_FALSE(held);
    EXPECT_GT(counted.looks, 100);
    EXPECT_EQ(counted.sleeps, 1);
}

TEST(SpinWait, AConditionAlreadyTrueNeedsNoSleep) {
    for (const bool may_spin : {false, true}) {
        test_runner::SpinThenSleep waiting;
        Counted counted;
        EXPECT_TRUE(waiting.wait([&] { return ++counted.looks, true; },
                                 [&] { return ++counted.sleeps, true; }, may_spin));
        EXPECT_EQ(counted.looks, 1);
        EXPECT_EQ(counted.sleeps, 0);
    }
}

} // namespace
