#pragma once

#include "test_runner/records/test_outcome.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace test_runner {

// The unbounded channel from any number of workers to the runner's thread: sending never
// blocks, results arrive in the order they were sent.
class ResultsChannel {
public:
    void send(CaseResult result) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(result));
        }
        ready_.notify_one();
    }

    // Waits for the next result with no time limit.
    CaseResult receive() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty(); });
        return pop(lock);
    }

    // Waits for the next result until the deadline; nothing when it passed first.
    std::optional<CaseResult> receive_until(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) {
            return std::nullopt;
        }
        return pop(lock);
    }

private:
    CaseResult pop(std::unique_lock<std::mutex>&) {
        CaseResult result = std::move(queue_.front());
        queue_.pop_front();
        return result;
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<CaseResult> queue_;
};

} // namespace test_runner
