#include "test_runner/run/worker_pool.hpp"

#include "test_runner/run/spin_wait.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace test_runner {

// One thread's mailbox, shared by the thread and the pool.
struct WorkerPool::Slot {
    std::mutex mutex;
    std::condition_variable wake;
    Job job = nullptr;
    void* argument = nullptr;
    // Set after the job, so that a thread still spinning takes it without the lock.
    std::atomic<bool> posted{false};
    bool stop = false;

    void hand(Job next, void* next_argument) {
        {
            const std::lock_guard lock(mutex);
            job = next;
            argument = next_argument;
            posted.store(true, std::memory_order_release);
        }
        wake.notify_one();
    }

    // The thread's life: its jobs one after another until the pool stops it. Between jobs it
    // waits awake while jobs come quickly (short cases), else asleep.
    void serve() {
        SpinThenSleep waiting;
        while (true) {
            const bool has_job = waiting.wait(
                [&] { return posted.load(std::memory_order_acquire); },
                [&] {
                    std::unique_lock lock(mutex);
                    wake.wait(lock, [&] { return posted.load(std::memory_order_relaxed) || stop; });
                    return posted.load(std::memory_order_relaxed);
                });
            if (!has_job) {
                return;
            }
            const Job current = job;
            void* const current_argument = argument;
            posted.store(false, std::memory_order_relaxed);
            current(current_argument);
        }
    }
};

WorkerPool::WorkerPool(std::size_t stack_size) : stack_size_(stack_size) {}

WorkerPool::~WorkerPool() {
    for (Worker& worker : workers_) {
        {
            const std::lock_guard lock(worker.slot->mutex);
            worker.slot->stop = true;
        }
        worker.slot->wake.notify_one();
    }
    if (free_.size() == workers_.size()) {
        for (Worker& worker : workers_) {
            (void)worker.thread.join();
        }
    } // else: each Thread's destructor lets its thread go
}

std::expected<std::size_t, platform::SpawnError> WorkerPool::post(Job job, void* argument) {
    if (!free_.empty()) {
        const std::size_t worker = free_.back();
        free_.pop_back();
        workers_[worker].slot->hand(job, argument);
        return worker;
    }
    auto slot = std::make_shared<Slot>();
    slot->job = job;
    slot->argument = argument;
    slot->posted.store(true, std::memory_order_relaxed);
    auto thread = platform::spawn_thread(stack_size_, [slot] { slot->serve(); });
    if (!thread) {
        return std::unexpected(std::move(thread.error()));
    }
    workers_.push_back({std::move(slot), std::move(*thread)});
    return workers_.size() - 1;
}

void WorkerPool::release(std::size_t worker) { free_.push_back(worker); }

} // namespace test_runner
