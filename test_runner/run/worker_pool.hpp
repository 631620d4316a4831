#pragma once

#include "test_runner/platform/platform.hpp"

#include <cstddef>
#include <expected>
#include <memory>
#include <vector>

namespace test_runner {

// Threads that run one job after another, for runs whose cases share threads (the GoogleTest
// front end's cases, and native ones that ask for it). The runner's thread alone posts jobs and
// knows which threads are free: a job goes to the thread that was freed last (it may still be
// spinning, so that the hand-over needs no wake-up), or to a new thread when none is free, so
// a run starts no more threads than it has cases at once. The pool's threads share only the
// count of jobs running, which tells a thread that ended its job whether a processor is left
// to spin on; each waits in a mailbox of its own.
class WorkerPool {
public:
    using Job = void (*)(void* argument);

    // processors: how many the process may run on, which decides whether a thread waiting for
    // its next job may spin.
    WorkerPool(std::size_t stack_size, std::size_t processors);
    // Ends the threads. When every thread is free they are joined; otherwise (cases that a
    // fail-fast stop left running) they are let go and end after their job.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs job(argument) on a free thread, starting one when none is free. The number of the
    // thread is handed back with release() once the job is known to have ended its work (its
    // result was received); until then the thread is not given another job.
    std::expected<std::size_t, platform::SpawnError> post(Job job, void* argument);
    void release(std::size_t worker);

    std::size_t thread_count() const { return workers_.size(); }

    struct Slot;
    struct Shared;

private:
    struct Worker {
        std::shared_ptr<Slot> slot;
        platform::Thread thread;
    };
    std::size_t stack_size_;
    std::shared_ptr<Shared> shared_;
    std::vector<Worker> workers_;
    std::vector<std::size_t> free_; // the last freed on top
};

} // namespace test_runner
