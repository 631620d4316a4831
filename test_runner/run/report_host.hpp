#pragma once

// The report host: the process the user started, and the only one that writes the report. It
// owns the reporter, the run's summary, the log and the report files; the cases run in a worker
// process (case_worker.hpp), which sends typed events over its channel (worker_channel.hpp), and
// the host renders each event once as it arrives, blocked on the pipe in between.
//
// Crash recovery is the host with one worker that runs every case with the run's usual threads.
// When the worker dies, the events tell which cases were running. A case named by the worker's
// last words (its crash report, or its exit) fails with its output; so does the only case that
// ran when the worker died without any. When several ran and none is named, each of them runs
// again alone, once, first in the next worker: the one that dies again fails with the signal's
// name, the others get their own results. A new worker runs what no worker has finished.

#include "test_runner/platform/platform.hpp"
#include "test_runner/records/reporter.hpp"
#include "test_runner/records/run_options.hpp"
#include "test_runner/run/run_loop.hpp"
#include "test_runner/terminal/held_stdout.hpp"

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace test_runner {

class ReportHost {
public:
    // Starts the first worker: called before any report file is opened and before any thread
    // is started, so the worker inherits neither; it runs its first cases at once. The other
    // workers start later, as suites wait for them. An error says why no worker could start.
    static std::expected<ReportHost, std::string>
    start(const RunOptions& options, Registry registry, const RunSettings& settings);

    ReportHost(ReportHost&&) noexcept;
    ReportHost& operator=(ReportHost&&) = delete;
    ~ReportHost();

    // Runs the whole run through workers and reports it; true when no case failed. With held,
    // the reporter's output gathers there and the host pushes it whenever order matters.
    std::expected<bool, RunError> run(Reporter& reporter, terminal::HeldStdout* held = nullptr);

    struct State;

private:
    explicit ReportHost(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace test_runner
