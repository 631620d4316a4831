#pragma once

namespace test_runner {

// Waits a little, without a system call, for a condition another thread is about to make
// true: when cases are short, the next case or result is handed over within microseconds,
// while going to sleep and being woken costs each side a system call and the waker an
// interrupt of the sleeper's processor. About 15 us on current x86-64 processors; true when
// the condition came true.
template <class Ready> bool spin_until(const Ready& ready, int rounds = 512) {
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
    return ready();
}

} // namespace test_runner
