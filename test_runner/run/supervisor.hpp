#pragma once

// What a crash does to the run: with recovery (the default where worker processes can be
// started) the cases run in a worker process of the report host, and a case that crashes or
// ends the process fails alone; without it the crash ends the run.

#include "test_runner/options/environment.hpp"

#include <optional>
#include <string>

namespace test_runner {

// The value of the variable that says what a crash does, when it is not understood.
std::optional<std::string> crash_mode_error(const options::EnvLookup& environment);

// True when the variable asks for recovery (the default).
bool recovery_requested(const options::EnvLookup& environment);

// Makes a case that ends the process with exit or quick_exit known: in a worker process it is
// sent to the report host as the case's end; without one the run ends with status 101 and a line
// naming it. A process that a case forks is left to end as it likes.
void install_exit_hooks();

// Makes exit() called on the calling thread while it belongs to a case run the exit hook before
// any destructor of a static (glibc: through a thread-local destructor, which exit runs first).
// Called by each thread as it joins a case.
void arm_exit_hook_on_this_thread();

// Where the first cannot be had, registers the exit hook again before each case in a worker:
// exit runs the newest registrations first, so statics first used by earlier cases are not
// destroyed under cases still running. Does nothing on glibc.
void renew_exit_hooks();

} // namespace test_runner
