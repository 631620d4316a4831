#pragma once

#include "test_runner/records/test_outcome.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace test_runner {

// The room of one result on its way to the runner's thread. Whoever launches a case allocates
// it, so that a worker sends without allocating, and the receiver frees it: a case's thread
// neither allocates nor frees memory of its own, sparing it the allocator's per-thread set-up.
struct ResultRoom {
    virtual ~ResultRoom() = default;
    CaseResult result;
    ResultRoom* next = nullptr;
};

// The unbounded channel from any number of workers to the runner's thread: sending never
// blocks, results arrive in the order they were sent.
class ResultsChannel {
public:
    ResultsChannel() = default;
    ResultsChannel(const ResultsChannel&) = delete;
    ResultsChannel& operator=(const ResultsChannel&) = delete;
    ~ResultsChannel() {
        while (head_ != nullptr) {
            delete std::exchange(head_, head_->next);
        }
    }

    void send(CaseResult result) {
        auto room = std::make_unique<ResultRoom>();
        room->result = std::move(result);
        send(std::move(room));
    }

    // Sends a result in room allocated beforehand; allocates nothing.
    void send(std::unique_ptr<ResultRoom> room) {
        {
            const std::lock_guard lock(mutex_);
            ResultRoom* const linked = room.release();
            (tail_ != nullptr ? tail_->next : head_) = linked;
            tail_ = linked;
        }
        ready_.notify_one();
    }

    // Waits for the next result with no time limit.
    CaseResult receive() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return head_ != nullptr; });
        return pop(lock);
    }

    // Waits for the next result until the deadline; nothing when it passed first.
    std::optional<CaseResult> receive_until(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_until(lock, deadline, [&] { return head_ != nullptr; })) {
            return std::nullopt;
        }
        return pop(lock);
    }

private:
    CaseResult pop(std::unique_lock<std::mutex>& lock) {
        std::unique_ptr<ResultRoom> room(head_);
        head_ = head_->next;
        if (head_ == nullptr) {
            tail_ = nullptr;
        }
        lock.unlock();
        return std::move(room->result);
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    ResultRoom* head_ = nullptr;
    ResultRoom* tail_ = nullptr;
};

} // namespace test_runner
