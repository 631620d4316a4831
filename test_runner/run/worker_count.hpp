#pragma once

#include "test_runner/records/run_options.hpp"
#include "test_runner/run/runner_stop.hpp"

#include <cstdint>
#include <expected>

namespace test_runner {

// The number of cases that run at once: --test-threads, else the thread-count variable, else
// the processors the system reports (at least 1).
std::expected<std::uint64_t, RunnerStop> worker_count(const RunOptions& options);

} // namespace test_runner
