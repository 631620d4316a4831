#pragma once

#include <functional>
#include <string>
#include <vector>

namespace test_runner {

// A failure outside every case (a suite's or an environment's set-up or tear-down), reported
// like a failed case of that name, with what it printed, so that every report format shows it
// and the run's counts agree with its status.
struct RunEndFailure {
    std::string name;
    std::string output;
};

// Work that a layer on top of the runner asks for once every case of a run has ended and
// before the run's summary is reported (GoogleTest's suite and environment tear-downs). A
// hook runs on the runner's thread; what it returns fails the run and is reported. Hooks are
// added before the run starts.
using RunEndHook = std::function<std::vector<RunEndFailure>()>;
void add_run_end_hook(RunEndHook hook);

// Runs the hooks in the order they were added; the failures of all of them, in that order.
std::vector<RunEndFailure> run_end_hooks();

} // namespace test_runner
