#include "test_runner/run/worker_pool.hpp"

#include "test_runner/run/spin_wait.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace test_runner {

// What the pool's threads share; it outlives the pool while a let-go thread still runs.
struct WorkerPool::Shared {
    std::size_t processors = 1;
    std::atomic<std::size_t> busy{0}; // jobs posted and not yet ended
};

// One thread's mailbox, shared by the thread and the pool.
struct WorkerPool::Slot {
    std::shared_ptr<Shared> shared;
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
    // waits awake while jobs come quickly (short cases) and a processor is left beside the jobs
    // still running and the runner's thread, else asleep.
    void serve() {
        SpinThenSleep waiting;
        bool may_spin = true;
        while (true) {
            const bool has_job = waiting.wait(
                [&] { return posted.load(std::memory_order_acquire); },
                [&] {
                    std::unique_lock lock(mutex);
                    wake.wait(lock, [&] { return posted.load(std::memory_order_relaxed) || stop; });
                    return posted.load(std::memory_order_relaxed);
                },
                may_spin);
            if (!has_job) {
                return;
            }
            const Job current = job;
            void* const current_argument = argument;
            posted.store(false, std::memory_order_relaxed);
            current(current_argument);
            const std::size_t others = shared->busy.fetch_sub(1, std::memory_order_relaxed) - 1;
            may_spin = processor_to_spare(others + 1, shared->processors);
        }
    }
};

WorkerPool::WorkerPool(std::size_t stack_size, std::size_t processors)
    : stack_size_(stack_size), shared_(std::make_shared<Shared>()) {
    shared_->processors = std::max<std::size_t>(processors, 1);
}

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
    shared_->busy.fetch_add(1, std::memory_order_relaxed);
    if (!free_.empty()) {
        const std::size_t worker = free_.back();
        free_.pop_back();
        workers_[worker].slot->hand(job, argument);
        return worker;
    }
    auto slot = std::make_shared<Slot>();
    slot->shared = shared_;
    slot->job = job;
    slot->argument = argument;
    slot->posted.store(true, std::memory_order_relaxed);
    auto thread = platform::spawn_thread(stack_size_, [slot] { slot->serve(); });
    if (!thread) {
        shared_->busy.fetch_sub(1, std::memory_order_relaxed);
        return std::unexpected(std::move(thread.error()));
    }
    workers_.push_back({std::move(slot), std::move(*thread)});
    return workers_.size() - 1;
}

void WorkerPool::release(std::size_t worker) { free_.push_back(worker); }

} // namespace test_runner
