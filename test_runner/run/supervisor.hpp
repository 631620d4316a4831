#pragma once

// Crash recovery: the process that starts a run becomes the supervisor of a child, a copy of
// itself made before any case runs, which runs the cases. When that child dies inside a case
// (a fault, or an exit before the run finished), the supervisor makes a new copy that carries
// on from the journal: the crashed case fails, every other case is reported once.

#include "test_runner/options/environment.hpp"
#include "test_runner/run/run_recovery.hpp"

#include <optional>
#include <string>
#include <variant>

namespace test_runner {

// The value of the variable that says what a crash does, when it is not understood.
std::optional<std::string> crash_mode_error(const options::EnvLookup& environment);

// True when the variable asks for recovery (the default).
bool recovery_requested(const options::EnvLookup& environment);

// Returns in each child that runs the cases; the calling process itself only supervises and
// ends as the run does. Returns nothing at once when no child can be made (the process already
// has threads, or the system cannot copy a process): the run goes on here, as without recovery.
std::optional<RecoveryState> supervise_run();

// Tells the supervisor that the runner itself ends its process here, whatever the status.
void runner_ends_process();

// Makes a case that ends the process with exit or quick_exit known: under a supervisor it is
// recorded as the case's end; without one the run ends with status 101 and a line naming it.
void install_exit_hooks();

} // namespace test_runner
