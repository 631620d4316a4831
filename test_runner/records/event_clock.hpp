#pragma once

// When a report event happened, for reports that draw time: the present, except while a run
// that an earlier process began replays its events, which carry the time they first had.

#include <chrono>
#include <optional>

namespace test_runner {

std::chrono::steady_clock::time_point event_time();

// Set while an event is replayed; empty again after it.
void set_replayed_event_time(std::optional<std::chrono::steady_clock::time_point> at);

} // namespace test_runner
