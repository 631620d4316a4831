#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace test_runner {

// The bytes that one running case prints. Shared by the case's worker and every thread the
// case starts through start_thread; appends and copies take the lock.
class CaptureBuffer {
public:
    void append(std::string_view bytes);
    std::string contents() const;
    // Moves the bytes out, leaving the buffer empty.
    std::string take();

private:
    mutable std::mutex mutex_;
    std::string bytes_;
};

using CaptureTarget = std::shared_ptr<CaptureBuffer>;

// The calling thread's capture target; empty when its output reaches the real streams.
const CaptureTarget& current_capture_target();

// Points the calling thread's output at a target for the scope's lifetime.
class CaptureScope {
public:
    explicit CaptureScope(CaptureTarget target);
    ~CaptureScope();
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;

private:
    CaptureTarget previous_;
};

// Routes std::cout, std::cerr and std::clog through the capture targets of the writing
// threads; threads without a target write straight to the standard handles, unbuffered.
// Idempotent; called by the runner's entry before any case runs.
void install_output_redirection();

// Starts a std::thread whose printed output goes where the calling thread's goes.
template <class F, class... Args> std::thread start_thread(F&& function, Args&&... args) {
    return std::thread(
        [target = current_capture_target()](auto&& fn, auto&&... inner) {
            const CaptureScope scope(target);
            std::invoke(std::forward<decltype(fn)>(fn), std::forward<decltype(inner)>(inner)...);
        },
        std::forward<F>(function), std::forward<Args>(args)...);
}

} // namespace test_runner
