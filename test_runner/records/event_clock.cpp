#include "test_runner/records/event_clock.hpp"

namespace test_runner {

namespace {

// Written and read only on the runner's thread.
std::optional<std::chrono::steady_clock::time_point> replayed_at;

} // namespace

std::chrono::steady_clock::time_point event_time() {
    return replayed_at ? *replayed_at : std::chrono::steady_clock::now();
}

void set_replayed_event_time(std::optional<std::chrono::steady_clock::time_point> at) {
    replayed_at = at;
}

} // namespace test_runner
