#pragma once

// Between the thread code of a platform source and the crash handler of the same platform; not
// part of the runner's seam.

#include <cstddef>

namespace test_runner::platform::detail {

#ifdef _WIN32

// Keeps room on the calling thread's stack for reporting its overflow.
void prepare_thread_for_crashes();

#else

// The memory on which the crash handler runs for one thread.
struct SignalStack {
    void* base = nullptr;
    std::size_t size = 0;
};

// The size of a thread's signal stack: whole pages, at least what the system suggests.
std::size_t signal_stack_size();

// Maps a signal stack with a guard page below it; empty when the system refuses.
SignalStack map_signal_stack();

// Makes the signal stack the calling thread's handler stack, unless the thread has one already,
// and remembers its guard page
// [guard, guard_end) so that a fault there is reported as a stack overflow.
void prepare_thread_for_crashes(const SignalStack& stack, const void* guard, const void* guard_end);

#endif

} // namespace test_runner::platform::detail
