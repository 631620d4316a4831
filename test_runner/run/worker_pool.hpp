#pragma once

#include "test_runner/platform/platform.hpp"

#include <cstddef>
#include <expected>
#include <memory>
#include <vector>

namespace test_runner {

// Threads that run one job after another, for runs whose cases share threads (the GoogleTest
// front end's cases, and native ones that ask for it). A thread is started only when a job
// finds none idle, so a run starts no more threads than it has cases at once. The runner's
// thread alone posts; jobs run on the pool's threads.
class WorkerPool {
public:
    using Job = void (*)(void* argument);

    WorkerPool(std::size_t stack_size, std::size_t max_threads);
    // Ends the idle threads and joins them. Threads still running a job (cases a fail-fast
    // stop left running) are let go: they end after their job.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs job(argument) on an idle thread, starting one when none is idle and fewer than the
    // maximum exist; otherwise on the first thread that finishes its job.
    std::expected<void, platform::SpawnError> post(Job job, void* argument);

    std::size_t thread_count() const { return threads_.size(); }

    struct Shared;

private:
    std::size_t stack_size_;
    std::size_t max_threads_;
    std::shared_ptr<Shared> shared_;
    std::vector<platform::Thread> threads_;
};

} // namespace test_runner
