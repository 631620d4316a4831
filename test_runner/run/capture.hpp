#pragma once

#include "test_runner/records/case_properties.hpp"
#include "test_runner/run/panic.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace test_runner {

// Where the captures of a worker process's cases go as they are printed: a case's name and
// one piece of what it printed, in order.
using CapturePieceSink = void (*)(std::string_view case_name, std::string_view piece);

// The most a streaming capture holds before it sends its bytes on. A quarter of the worker
// pipe (1 MiB on Linux): the worker goes on printing while the host takes the pieces before,
// each piece costs a handful of system calls, and a worker holds little per running case.
inline constexpr std::size_t capture_piece_bytes = std::size_t{256} << 10;

// Set once by a worker process before it runs a case: from then on the capture of each case
// goes out in pieces; nothing (the default) keeps every byte until the case ends.
void stream_captures_to(CapturePieceSink sink);

// The bytes that one running case prints. Shared by the case's worker and every thread the
// case starts (thread_inheritance.hpp); appends and copies take the lock.
class CaptureBuffer {
public:
    // Keeps every byte until it is taken.
    CaptureBuffer() = default;
    // A case's capture: sent on in pieces where stream_captures_to has set a sink, else kept.
    explicit CaptureBuffer(std::string_view case_name);

    void append(std::string_view bytes);
    // What has not been sent on (all of it when nothing streams).
    std::string contents() const;
    // Moves the bytes not sent on out, leaving the buffer empty.
    std::string take();
    // The bytes not sent on, without the lock, for the crash report alone (see
    // crash_report.cpp). While the capture streams they stay in room that never moves.
    std::string_view unlocked_view() const noexcept { return bytes_; }

private:
    void append_streamed(std::string_view bytes);

    mutable std::mutex mutex_;
    std::string bytes_;
    CapturePieceSink sink_ = nullptr;
    std::string name_;
};

// Appends to a text that grows large, as a capture does: few moves, each into room whose
// untouched part costs address space only.
void append_growing(std::string& text, std::string_view bytes);
// Makes room for more bytes at the end of such a text, growing it the same way.
void reserve_growing(std::string& text, std::size_t more);

namespace detail {
// Gives the calling thread a handle for the scope's lifetime, then restores the one it had.
// The thread-local is a plain pointer to the innermost scope's handle: the runner's
// thread-locals are trivially destructible, because with mingw-w64's emulated TLS a
// thread-local's destructor runs after its storage has been freed.
template <class Handle> class ThreadHandleScope {
public:
    explicit ThreadHandleScope(Handle handle);
    ~ThreadHandleScope();
    ThreadHandleScope(const ThreadHandleScope&) = delete;
    ThreadHandleScope& operator=(const ThreadHandleScope&) = delete;

    // The handle of the calling thread's innermost scope; empty outside every scope.
    static const Handle& current();

private:
    static thread_local const Handle* innermost;
    Handle handle_;
    const Handle* previous_;
};
} // namespace detail

using CaptureTarget = std::shared_ptr<CaptureBuffer>;

// Points the calling thread's output at a target for the scope's lifetime.
using CaptureScope = detail::ThreadHandleScope<CaptureTarget>;

// The calling thread's capture target; empty when its output reaches the real streams.
inline const CaptureTarget& current_capture_target() { return CaptureScope::current(); }

// Routes std::cout, std::cerr and std::clog through the capture targets of the writing
// threads; threads without a target write straight to the standard handles, unbuffered.
// Idempotent; called by the runner's entry before any case runs.
void install_output_redirection();

// What the threads that a case starts share with it besides its output: the first of them
// that ended by a panic or an exception, which fails the case.
class ThreadFailures {
public:
    explicit ThreadFailures(PanicLocation case_location) : case_location_(case_location) {}

    void record(PanicPayload failure);
    std::optional<PanicPayload> first() const;
    const PanicLocation& case_location() const { return case_location_; }

    // Counts a failed check that let its case go on; the case fails when it ends.
    void count_failed_check() { failed_checks_.fetch_add(1, std::memory_order_relaxed); }
    // Read by the case's worker once the case has returned.
    std::uint64_t failed_checks() const { return failed_checks_.load(std::memory_order_relaxed); }
    // Counts the executions of the death check at a source place in the case, from 0: the
    // count of each place is the same in every run of the case whatever other threads do.
    std::uint64_t next_death_check(std::string_view file, std::uint32_t line);
    // A property for the case's reports, from any of its threads (see case_properties.hpp).
    void record_property(std::string_view key, std::string value);
    // Read by the case's worker once the case has returned.
    CaseProperties take_properties();

private:
    PanicLocation case_location_;
    std::atomic<std::uint64_t> failed_checks_{0};
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::uint32_t>, std::uint64_t> death_checks_;
    std::optional<PanicPayload> first_;
    CaseProperties properties_;
};

using ThreadFailuresHandle = std::shared_ptr<ThreadFailures>;

// Makes the calling thread part of a case's threads for the scope's lifetime.
using ThreadFailuresScope = detail::ThreadHandleScope<ThreadFailuresHandle>;

// The failures record of the case that the calling thread belongs to; empty outside cases.
inline const ThreadFailuresHandle& current_thread_failures() {
    return ThreadFailuresScope::current();
}

namespace detail {
// Handles the exception that ended a started thread: reports it when it is not a panic (a
// panic has reported itself) and records it for the case, so that the process goes on.
void thread_ended_by_exception(const ThreadFailuresHandle& failures);
} // namespace detail

// Starts a thread whose printed output goes where the calling thread's goes. A panic or an
// exception that ends it fails the case instead of the process; the returned std::jthread
// joins on destruction, so a case that fails before joining it does not end the process.
// Any std::thread does the first two where the link lets the runner see thread creation
// (docs/threads.md); this one does them everywhere.
template <class F, class... Args> std::jthread start_thread(F&& function, Args&&... args) {
    return std::jthread([target = current_capture_target(), failures = current_thread_failures(),
                         fn = std::forward<F>(function),
                         ... inner = std::forward<Args>(args)]() mutable {
        const CaptureScope scope(target);
        const ThreadFailuresScope failure_scope(failures);
        try {
            std::invoke(std::move(fn), std::move(inner)...);
        } catch (...) {
            detail::thread_ended_by_exception(failures);
        }
    });
}

} // namespace test_runner
