/*
 * Keeps one process-wide hook list behind a mutex; both are function-local statics, so other files
 * can add hooks during static initialisation.
 */
#include "test_runner/gtest/case_end.hpp"

#include <atomic>
#include <mutex>
#include <vector>

namespace testing::detail {

namespace {
std::mutex& hooks_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<void (*)()>& hooks() {
    static std::vector<void (*)()> list;
    return list;
}
// A suite without hooks pays one load per case.
std::atomic<bool> any_hook{false};
} // namespace

void add_case_end_hook(void (*hook)()) {
    const std::lock_guard lock(hooks_mutex());
    hooks().push_back(hook);
    any_hook.store(true, std::memory_order_release);
}

void run_case_end_hooks() noexcept {
    if (!any_hook.load(std::memory_order_acquire)) {
        return;
    }
    // The hooks run from a copy with the mutex released, so one may add another without deadlock;
    // the addition waits for a later call.
    std::vector<void (*)()> copy;
    {
        const std::lock_guard lock(hooks_mutex());
        copy = hooks();
    }
    for (void (*hook)() : copy) {
        hook();
    }
}

} // namespace testing::detail
