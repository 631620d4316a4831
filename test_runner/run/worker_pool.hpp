#pragma once

#include "test_runner/platform/platform.hpp"

#include <cstddef>
#include <expected>
#include <memory>
#include <vector>

namespace test_runner {

// Threads that run one job after another, for runs whose cases share threads (the GoogleTest
// front end's cases, and native ones that ask for it). The runner's thread alone posts jobs;
// they wait in one queue, in the order posted, and a thread that ends a job takes the next
// one itself, so that short cases pass from job to job with no wake-up. A sleeping thread is
// woken only when no thread that is awake or running will come to a job soon enough: at once
// when none will come at all, else when the runner's thread is about to sleep (take_up()).
// A thread is started only when every thread is claimed by a job whose result has not been
// received, so a run starts no more threads than it has cases at once.
class WorkerPool {
public:
    using Job = void (*)(void* argument);

    // processors: how many the process may run on, which decides whether a thread waiting for
    // its next job may spin.
    WorkerPool(std::size_t stack_size, std::size_t processors);
    // Ends the threads. When no job is in flight they are joined; otherwise (cases that a
    // fail-fast stop left running or queued) they are let go and end after the queue's jobs.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues job(argument), starting a thread when every thread is claimed. The claim is
    // handed back with release() once the job is known to have ended its work (its result was
    // received).
    std::expected<void, platform::SpawnError> post(Job job, void* argument);
    void release();

    // Wakes as many sleeping threads as queued jobs lack a thread that is awake and looking
    // for work: called by the runner's thread before it sleeps, so that a job queued behind a
    // running one never waits on that one's end.
    void take_up();

    std::size_t thread_count() const { return threads_.size(); }
    // The jobs that need a processor now: running or queued. Posted jobs that have ended, and
    // wait only for their result to be received, need none.
    std::size_t occupying() const;

    struct Shared;

private:
    std::size_t stack_size_;
    std::shared_ptr<Shared> shared_;
    std::vector<platform::Thread> threads_;
    std::size_t claimed_ = 0; // jobs posted whose result was not yet received
};

} // namespace test_runner
