#include "test_runner/platform/platform.hpp"

#include <cerrno>
#include <climits>
#include <ctime>

#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace test_runner::platform {

// A futex without FUTEX_PRIVATE_FLAG: the word lives in memory that another process maps.
void wait_on_shared_word(const std::uint32_t& word, std::uint32_t expected,
                         std::chrono::nanoseconds timeout) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    timespec relative{};
    relative.tv_sec = static_cast<time_t>(seconds.count());
    relative.tv_nsec = static_cast<long>((timeout - seconds).count());
#ifdef __linux__
    const int errno_saved = errno;
    ::syscall(SYS_futex, const_cast<std::uint32_t*>(&word), FUTEX_WAIT, expected, &relative,
              nullptr, 0);
    errno = errno_saved;
#else
    // No waiting on a word here: a short sleep, after which the caller looks again.
    (void)word;
    (void)expected;
    relative = timespec{0, 50'000};
    ::nanosleep(&relative, nullptr);
#endif
}

void wake_shared_word(const std::uint32_t& word) {
#ifdef __linux__
    const int errno_saved = errno;
    ::syscall(SYS_futex, const_cast<std::uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr,
              0);
    errno = errno_saved;
#else
    (void)word;
#endif
}

} // namespace test_runner::platform
