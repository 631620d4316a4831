#include "test_runner/run/worker_pool.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace test_runner {

namespace {

struct PostedJob {
    WorkerPool::Job job = nullptr;
    void* argument = nullptr;
};

// One thread's mailbox: the job it was handed while idle.
struct Slot {
    std::condition_variable wake;
    PostedJob job;
    bool stop = false;
};

} // namespace

// What the pool's threads share with it; the last of them to end frees it.
struct WorkerPool::Shared {
    std::mutex mutex;
    std::vector<Slot*> idle;      // threads waiting for a job, the last to arrive on top
    std::deque<PostedJob> queued; // jobs posted while no thread was idle
    bool stopping = false;

    void serve(Slot& slot, PostedJob first) {
        PostedJob job = first;
        while (true) {
            job.job(job.argument);
            std::unique_lock lock(mutex);
            if (!queued.empty()) {
                job = queued.front();
                queued.pop_front();
                continue;
            }
            if (stopping) {
                return;
            }
            slot.job = {};
            idle.push_back(&slot);
            // The most recently idle thread gets the next job: its stack and caches are warm.
            slot.wake.wait(lock, [&] { return slot.job.job != nullptr || slot.stop; });
            if (slot.job.job == nullptr) {
                return;
            }
            job = slot.job;
        }
    }
};

WorkerPool::WorkerPool(std::size_t stack_size, std::size_t max_threads)
    : stack_size_(stack_size), max_threads_(max_threads == 0 ? 1 : max_threads),
      shared_(std::make_shared<Shared>()) {
    threads_.reserve(max_threads_ < 256 ? max_threads_ : 256);
}

WorkerPool::~WorkerPool() {
    std::vector<Slot*> idle;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        idle = shared_->idle;
        for (Slot* slot : idle) {
            slot->stop = true;
            slot->wake.notify_one();
        }
    }
    const bool all_idle = idle.size() == threads_.size();
    for (platform::Thread& thread : threads_) {
        if (all_idle) {
            (void)thread.join();
        } // else: the destructor lets the thread go
    }
}

std::expected<void, platform::SpawnError> WorkerPool::post(Job job, void* argument) {
    {
        std::unique_lock lock(shared_->mutex);
        if (!shared_->idle.empty()) {
            Slot* const slot = shared_->idle.back();
            shared_->idle.pop_back();
            slot->job = {job, argument};
            lock.unlock();
            slot->wake.notify_one();
            return {};
        }
        if (threads_.size() >= max_threads_) {
            shared_->queued.push_back({job, argument});
            return {};
        }
    }
    auto thread = platform::spawn_thread(stack_size_, [shared = shared_, first = PostedJob{
                                                                              job, argument}] {
        Slot slot;
        shared->serve(slot, first);
    });
    if (!thread) {
        return std::unexpected(std::move(thread.error()));
    }
    threads_.push_back(std::move(*thread));
    return {};
}

} // namespace test_runner
