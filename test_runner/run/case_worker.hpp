#pragma once

// A worker process: runs the cases the report host assigns it, a Run command at a time, and
// sends every start, result, crash and exit back over its channel. It never writes the report:
// the host renders what it sends.

#include "test_runner/platform/platform.hpp"
#include "test_runner/records/run_options.hpp"
#include "test_runner/records/test_descriptor.hpp"
#include "test_runner/run/run_loop.hpp"

#include <vector>

namespace test_runner {

// What a worker runs with: the host's options and settings. A forked worker finds them in its
// copy of the host's memory, set before the host starts any worker; the selection is there
// too when the host has made it (else the worker makes the same one).
struct WorkerSetup {
    const RunOptions* options = nullptr;
    Registry registry;
    RunSettings settings;
    const std::vector<TestDescriptor>* selection = nullptr;
};

void set_worker_setup(const WorkerSetup& setup);

// The entry of the worker role: reads commands until Finish, then ends the process.
[[noreturn]] void run_case_worker(platform::WorkerPipes pipes);

} // namespace test_runner
