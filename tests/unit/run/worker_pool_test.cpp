// The pool's threads: jobs run on as few threads as run at once, a freed thread is reused,
// and the pool ends its threads.

#include "test_runner/run/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

struct Record {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> done{0};
};

void note(void* argument) {
    auto* const record = static_cast<Record*>(argument);
    {
        const std::lock_guard lock(record->mutex);
        record->threads.insert(std::this_thread::get_id());
    }
    ++record->done;
}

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
        const auto worker = pool.post(&note, &record);
        ASSERT_TRUE(worker.has_value());
        wait_for(record.done, i + 1);
        pool.release(*worker);
    }
    EXPECT_EQ(record.done.load(), 100);
    EXPECT_EQ(pool.thread_count(), 1u);
    EXPECT_EQ(record.threads.size(), 1u);
    EXPECT_EQ(record.threads.count(std::this_thread::get_id()), 0u);
}

TEST(WorkerPool, JobsThatRunAtOnceGetAThreadEach) {
    Record record;
    test_runner::WorkerPool pool(stack, 4);
    std::vector<std::size_t> workers;
    for (int i = 0; i < 4; ++i) {
        const auto worker = pool.post(&note, &record);
        ASSERT_TRUE(worker.has_value());
        workers.push_back(*worker);
    }
    wait_for(record.done, 4);
    EXPECT_EQ(pool.thread_count(), 4u);
    EXPECT_EQ(std::set<std::size_t>(workers.begin(), workers.end()).size(), 4u);
    for (const std::size_t worker : workers) {
        pool.release(worker);
    }
    // The thread freed last is the first to be reused.
    const auto again = pool.post(&note, &record);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, workers.back());
    wait_for(record.done, 5);
    pool.release(*again);
    EXPECT_EQ(pool.thread_count(), 4u);
}

TEST(WorkerPool, AThreadAsleepIsWokenForItsNextJob) {
    Record record;
    test_runner::WorkerPool pool(stack, 4);
    const auto first = pool.post(&note, &record);
    ASSERT_TRUE(first.has_value());
    wait_for(record.done, 1);
    pool.release(*first);
    // Long past its spinning: it waits in its mailbox.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto second = pool.post(&note, &record);
    ASSERT_TRUE(second.has_value());
    wait_for(record.done, 2);
    pool.release(*second);
    EXPECT_EQ(record.done.load(), 2);
    EXPECT_EQ(pool.thread_count(), 1u);
}

} // namespace
