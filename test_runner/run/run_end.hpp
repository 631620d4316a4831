#pragma once

#include <functional>

namespace test_runner {

// Work that a layer on top of the runner asks for once every case of a run has ended and
// before the run's summary is reported (GoogleTest's suite and environment tear-downs). A
// hook runs on the runner's thread, so what it prints is not captured; it returns false when
// it failed, which fails the run. Hooks are added before the run starts.
void add_run_end_hook(std::function<bool()> hook);

// Runs the hooks in the order they were added; true when all of them succeeded.
bool run_end_hooks();

} // namespace test_runner
