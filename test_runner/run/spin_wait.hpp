#pragma once

#include <chrono>
#include <cstddef>
#include <thread>

namespace test_runner {

// Whether a thread that is about to wait may spin: only on a processor that no other running
// thread needs, so that a hand-over never takes the processor of the thread it waits for.
// `running` counts the threads that run besides the waiting one.
constexpr bool processor_to_spare(std::size_t running, std::size_t processors) {
    return running < processors;
}

// Waits a little, without a system call, for a condition another thread is about to make
// true: when cases are short, the next case or result is handed over within microseconds,
// while going to sleep and being woken costs each side a system call and the waker an
// interrupt of the sleeper's processor. True when the condition came true.
// After the first few microseconds the spinning thread yields between looks, so that where
// threads outnumber processors (two processors, a loaded machine) the thread it waits for gets
// the processor instead of queueing behind the spin.
template <class Ready> bool spin_until(const Ready& ready, int rounds = 128, int yields = 16) {
    for (int i = 0; i < rounds; ++i) {
        if (ready()) {
            return true;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
    for (int i = 0; i < yields; ++i) {
        if (ready()) {
            return true;
        }
        std::this_thread::yield();
    }
    return ready();
}

// Spins before sleeping only while that pays. After a sleep longer than a few spins (the
// other side was busy: cases that compute), the next wait sleeps at once, so that a waiting
// thread never takes a processor from a case; a short sleep turns spinning back on. A caller
// that knows every processor is taken (as many running threads as processors) asks for no
// spin at all. Used by one thread only.
class SpinThenSleep {
public:
    using Clock = std::chrono::steady_clock;

    // Waits until ready() holds: spinning first when it pays, then through sleep(), which
    // blocks until ready() holds or gives up (a deadline) and returns whether it holds.
    template <class Ready, class Sleep>
    bool wait(const Ready& ready, const Sleep& sleep, bool may_spin = true) {
        if (ready() || (may_spin && spin_ && spin_until(ready))) {
            return true;
        }
        const Clock::time_point start = Clock::now();
        const bool held = sleep();
        spin_ = Clock::now() - start < std::chrono::microseconds(60);
        return held;
    }

private:
    bool spin_ = true;
};

} // namespace test_runner
