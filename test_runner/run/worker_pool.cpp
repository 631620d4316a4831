#include "test_runner/run/worker_pool.hpp"

#include "test_runner/run/spin_wait.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace test_runner {

// What the pool's threads share; it outlives the pool while a let-go thread still runs.
struct WorkerPool::Shared {
    struct Queued {
        Job job;
        void* argument;
    };

    std::size_t processors = 1;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Queued> queue; // under the mutex
    std::size_t sleeping = 0; // threads waiting on wake; under the mutex
    std::size_t woken = 0;    // of those, woken for a job and not yet up; under the mutex
    bool stop = false;        // under the mutex
    // Read without the lock by threads deciding whether to spin or wake another.
    std::atomic<std::size_t> queued{0};   // the queue's length
    std::atomic<std::size_t> busy{0};     // threads running a job
    std::atomic<std::size_t> spinning{0}; // threads awake between jobs, looking at the queue

    // Threads that will look at the queue without being woken. busy_comes_back: whether a
    // thread running a job counts, as it does for a short job but not while the runner's
    // thread is about to sleep, when the running job may be long.
    std::size_t coming(bool busy_comes_back) const {
        return spinning.load(std::memory_order_seq_cst) + woken +
               (busy_comes_back ? busy.load(std::memory_order_seq_cst) : 0);
    }

    // Under the lock: wakes sleepers for the queued jobs that no coming thread will take.
    void wake_for_queue(bool busy_comes_back) {
        const std::size_t lacking = queue.size() - std::min(queue.size(), coming(busy_comes_back));
        const std::size_t to_wake = std::min(lacking, sleeping - std::min(sleeping, woken));
        for (std::size_t i = 0; i < to_wake; ++i) {
            ++woken;
            wake.notify_one();
        }
    }

    // The thread's life: the queue's jobs one after another until the pool stops it. Between
    // jobs one thread at a time waits awake while jobs come quickly (short cases) and a
    // processor is left beside the jobs running and the runner's thread; the others sleep.
    void serve() {
        SpinThenSleep waiting;
        bool may_spin = false; // a new thread was started for a job that waits already
        while (true) {
            bool counted = may_spin && spinning.fetch_add(1, std::memory_order_seq_cst) == 0;
            if (may_spin && !counted) {
                spinning.fetch_sub(1, std::memory_order_relaxed); // another spins already
            }
            std::unique_lock lock(mutex, std::defer_lock);
            (void)waiting.wait([&] { return queued.load(std::memory_order_acquire) > 0; },
                               [&] {
                                   if (std::exchange(counted, false)) {
                                       spinning.fetch_sub(1, std::memory_order_seq_cst);
                                   }
                                   lock.lock();
                                   while (queue.empty() && !stop) {
                                       ++sleeping;
                                       wake.wait(lock);
                                       --sleeping;
                                       woken -= std::min<std::size_t>(woken, 1);
                                   }
                                   return true;
                               },
                               counted);
            if (std::exchange(counted, false)) {
                spinning.fetch_sub(1, std::memory_order_seq_cst);
            }
            if (!lock.owns_lock()) {
                lock.lock();
            }
            if (queue.empty()) {
                if (stop) {
                    return;
                }
                continue; // another thread took it first
            }
            const Queued next = queue.front();
            queue.pop_front();
            queued.store(queue.size(), std::memory_order_relaxed);
            busy.fetch_add(1, std::memory_order_seq_cst);
            lock.unlock();
            next.job(next.argument);
            const std::size_t others = busy.fetch_sub(1, std::memory_order_seq_cst) - 1;
            may_spin = processor_to_spare(others + 1, processors);
        }
    }
};

WorkerPool::WorkerPool(std::size_t stack_size, std::size_t processors)
    : stack_size_(stack_size), shared_(std::make_shared<Shared>()) {
    shared_->processors = std::max<std::size_t>(processors, 1);
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->wake.notify_all();
    if (claimed_ == 0) {
        for (platform::Thread& thread : threads_) {
            (void)thread.join();
        }
    } // else: each Thread's destructor lets its thread go
}

std::expected<void, platform::SpawnError> WorkerPool::post(Job job, void* argument) {
    Shared& shared = *shared_;
    const bool start_one = claimed_ == threads_.size();
    {
        const std::lock_guard lock(shared.mutex);
        shared.queue.push_back({job, argument});
        shared.queued.store(shared.queue.size(), std::memory_order_seq_cst);
        if (!start_one) {
            shared.wake_for_queue(true);
        }
    }
    if (start_one) {
        auto thread = platform::spawn_thread(stack_size_, [owner = shared_] { owner->serve(); });
        if (!thread) {
            // Unless a thread took the job meanwhile, it is the caller's again.
            const std::lock_guard lock(shared.mutex);
            if (!shared.queue.empty() && shared.queue.back().argument == argument &&
                shared.queue.back().job == job) {
                shared.queue.pop_back();
                shared.queued.store(shared.queue.size(), std::memory_order_seq_cst);
                return std::unexpected(std::move(thread.error()));
            }
        } else {
            threads_.push_back(std::move(*thread));
        }
    }
    ++claimed_;
    return {};
}

std::size_t WorkerPool::occupying() const {
    return shared_->busy.load(std::memory_order_relaxed) +
           shared_->queued.load(std::memory_order_relaxed);
}

void WorkerPool::release() { claimed_ -= std::min<std::size_t>(claimed_, 1); }

void WorkerPool::take_up() {
    Shared& shared = *shared_;
    if (shared.queued.load(std::memory_order_seq_cst) == 0) {
        return;
    }
    const std::lock_guard lock(shared.mutex);
    shared.wake_for_queue(false);
}

} // namespace test_runner
