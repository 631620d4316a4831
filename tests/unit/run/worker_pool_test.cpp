// The pool's threads: jobs run on as few threads as run at once, a freed thread is reused, a
// queued job waits for a thread only while the poster is awake, and the pool ends its threads.

#include "test_runner/run/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Shared between a test and the pool's threads. The mutex guards the set of thread ids; the
// counter is atomic so that the test can poll it without the lock.
struct Record {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> done{0};
};

// The id goes in before the counter rises. Once a test has seen the full count, the set is
// complete and can be read without the lock.
void note(void* argument) {
    auto* const record = static_cast<Record*>(argument);
    {
        const std::lock_guard lock(record->mutex);
        record->threads.insert(std::this_thread::get_id());
    }
    ++record->done;
}

// The ten-second limit keeps a lost job from hanging the run. Running out of time is not reported
// here; the caller's check of the count or of the threads has to show it.
void wait_for(const std::atomic<int>& done, int count) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (done.load() < count && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::yield();
    }
}

constexpr std::size_t stack = 2 * 1024 * 1024;

TEST(WorkerPool, AFreedThreadTakesTheNextJob) {
    Record record;
    test_runner::WorkerPool pool(stack, 4);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(pool.post(&note, &record).has_value());
        wait_for(record.done, i + 1);
        pool.release();
    }
    EXPECT_EQ(record.done.load(), 100);
    EXPECT_EQ(pool.thread_count(), 1u);
    EXPECT_EQ(record.threads.size(), 1u);
    EXPECT_EQ(record.threads.count(std::this_thread::get_id()), 0u);
}

// Jobs that wait for one another: each ends only once `count` of them have started.
struct Rendezvous {
    explicit Rendezvous(int expected) : count(expected) {}
    int count;
    std::atomic<int> started{0};
    std::atomic<int> done{0};
    std::atomic<int> gave_up{0}; // ended before the others had started
};

void meet(void* argument) {
    auto* const rendezvous = static_cast<Rendezvous*>(argument);
    ++rendezvous->started;
    wait_for(rendezvous->started, rendezvous->count);
    if (rendezvous->started.load() < rendezvous->count) {
        ++rendezvous->gave_up;
    }
    ++rendezvous->done;
}

TEST(WorkerPool, JobsThatRunAtOnceGetAThreadEach) {
    Rendezvous rendezvous(4);
    test_runner::WorkerPool pool(stack, 4);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(pool.post(&meet, &rendezvous).has_value());
    }
    wait_for(rendezvous.done, 4);
    EXPECT_EQ(rendezvous.done.load(), 4);
    EXPECT_EQ(rendezvous.gave_up.load(), 0);
    EXPECT_EQ(pool.thread_count(), 4u);
    for (int i = 0; i < 4; ++i) {
        pool.release();
    }
}

// A job queued behind a running one waits for that one to end, with no thread woken for it,
// until the poster is about to sleep: then a sleeping thread takes it.
TEST(WorkerPool, AJobQueuedBehindARunningOneIsTakenUpBeforeThePosterSleeps) {
    test_runner::WorkerPool pool(stack, 1);
    Rendezvous quick(0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pool.post(&meet, &quick).has_value());
    }
    // Two threads, both asleep once their jobs are long over.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pool.release();
    pool.release();
    ASSERT_EQ(pool.thread_count(), 2u);
    Rendezvous rendezvous(2);
    ASSERT_TRUE(pool.post(&meet, &rendezvous).has_value());
    wait_for(rendezvous.started, 1);
    ASSERT_TRUE(pool.post(&meet, &rendezvous).has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rendezvous.started.load(), 1);
    pool.take_up();
    wait_for(rendezvous.done, 2);
    EXPECT_EQ(rendezvous.done.load(), 2);
    EXPECT_EQ(rendezvous.gave_up.load(), 0);
    EXPECT_EQ(pool.thread_count(), 2u);
    pool.release();
    pool.release();
}

TEST(WorkerPool, AThreadAsleepIsWokenForItsNextJob) {
    Record record;
    test_runner::WorkerPool pool(stack, 4);
    ASSERT_TRUE(pool.post(&note, &record).has_value());
    wait_for(record.done, 1);
    pool.release();
    // Long past its spinning: it waits in its mailbox.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(pool.post(&note, &record).has_value());
    wait_for(record.done, 2);
    pool.release();
    EXPECT_EQ(record.done.load(), 2);
    EXPECT_EQ(pool.thread_count(), 1u);
}

} // namespace
