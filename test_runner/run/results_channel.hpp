#pragma once

#include "test_runner/records/test_outcome.hpp"
#include "test_runner/run/spin_wait.hpp"

#include <atomic>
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
// blocks, results arrive in the order they were sent. Senders link their room onto a shared
// stack with one atomic exchange and take a lock only when the receiver sleeps, so that many
// workers finishing short cases at once do not queue on a lock.
class ResultsChannel {
public:
    ResultsChannel() = default;
    ResultsChannel(const ResultsChannel&) = delete;
    ResultsChannel& operator=(const ResultsChannel&) = delete;
    ~ResultsChannel() {
        free_list(batch_);
        free_list(sent_.exchange(nullptr));
    }

    void send(CaseResult result) {
        auto room = std::make_unique<ResultRoom>();
        room->result = std::move(result);
        send(std::move(room));
    }

    // Sends a result in room allocated beforehand; allocates nothing.
    void send(std::unique_ptr<ResultRoom> room) {
        ResultRoom* const linked = room.release();
        linked->next = sent_.load(std::memory_order_relaxed);
        while (!sent_.compare_exchange_weak(linked->next, linked, std::memory_order_seq_cst,
                                            std::memory_order_relaxed)) {
        }
        if (receiver_sleeps_.load(std::memory_order_seq_cst)) {
            // The receiver is between its last look and its sleep, or asleep: the lock orders
            // this wake-up after its look.
            { const std::lock_guard lock(mutex_); }
            ready_.notify_one();
        }
    }

    // Waits for the next result with no time limit; spinning first only when may_spin.
    // before_sleep() runs when the wait goes on in sleep (it hands on work the results
    // depend on).
    template <class BeforeSleep = void (*)()>
    CaseResult receive(bool may_spin = true, const BeforeSleep& before_sleep = &nothing) {
        (void)waiting_.wait([&] { return look(); },
                            [&] {
                                before_sleep();
                                std::unique_lock lock(mutex_);
                                receiver_sleeps_.store(true, std::memory_order_seq_cst);
                                ready_.wait(lock, [&] { return has_result(); });
                                receiver_sleeps_.store(false, std::memory_order_relaxed);
                                return true;
                            },
                            may_spin);
        return pop();
    }

    // Waits for the next result until the deadline; nothing when it passed first.
    template <class BeforeSleep = void (*)()>
    std::optional<CaseResult> receive_until(std::chrono::steady_clock::time_point deadline,
                                            bool may_spin = true,
                                            const BeforeSleep& before_sleep = &nothing) {
        const bool arrived =
            waiting_.wait([&] { return look(); },
                          [&] {
                              before_sleep();
                              std::unique_lock lock(mutex_);
                              receiver_sleeps_.store(true, std::memory_order_seq_cst);
                              const bool held =
                                  ready_.wait_until(lock, deadline, [&] { return has_result(); });
                              receiver_sleeps_.store(false, std::memory_order_relaxed);
                              return held;
                          },
                          may_spin);
        if (!arrived) {
            return std::nullopt;
        }
        return pop();
    }

private:
    static void nothing() {}

    static void free_list(ResultRoom* room) {
        while (room != nullptr) {
            delete std::exchange(room, room->next);
        }
    }

    // Whether a result waits. Receiver only.
    bool look() const {
        return batch_ != nullptr || sent_.load(std::memory_order_relaxed) != nullptr;
    }
    // Under the lock, after announcing the sleep: a sender that linked a result before seeing
    // the announcement is seen here.
    bool has_result() const {
        return batch_ != nullptr || sent_.load(std::memory_order_seq_cst) != nullptr;
    }

    // Takes the oldest result. The stack holds the newest first: taken whole and reversed, it
    // gives a batch in the order of sending. Receiver only.
    CaseResult pop() {
        if (batch_ == nullptr) {
            ResultRoom* taken = sent_.exchange(nullptr, std::memory_order_acquire);
            while (taken != nullptr) {
                ResultRoom* const next = taken->next;
                taken->next = batch_;
                batch_ = taken;
                taken = next;
            }
        }
        std::unique_ptr<ResultRoom> room(std::exchange(batch_, batch_->next));
        return std::move(room->result);
    }

    std::atomic<ResultRoom*> sent_{nullptr};
    ResultRoom* batch_ = nullptr; // taken from sent_, oldest first
    std::atomic<bool> receiver_sleeps_{false};
    // A short case's result is usually a few microseconds away: the receiver waits awake for
    // it, unless results have lately come too slowly for that to pay.
    SpinThenSleep waiting_;
    std::mutex mutex_;
    std::condition_variable ready_;
};

} // namespace test_runner
