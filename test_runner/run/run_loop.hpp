#pragma once

#include "test_runner/options/engine_variables.hpp"
#include "test_runner/records/io_error.hpp"
#include "test_runner/records/reporter.hpp"
#include "test_runner/records/run_options.hpp"
#include "test_runner/records/run_summary.hpp"
#include "test_runner/records/test_descriptor.hpp"
#include "test_runner/records/test_outcome.hpp"
#include "test_runner/run/launch_order.hpp"
#include "test_runner/run/run_end.hpp"
#include "test_runner/run/runner_stop.hpp"
#include "test_runner/run/selection.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <variant>
#include <vector>

namespace test_runner {

// Why a run ended early: a failed report or log write, or a stop of the runner's thread.
using RunError = std::variant<IoError, RunnerStop>;

struct RunSettings {
    std::uint64_t worker_count = 1;
    // How long a case may run before it is reported as long-running; only tests shorten it.
    std::chrono::steady_clock::duration long_running_after = std::chrono::seconds(60);
    std::size_t stack_size = 2 * 1024 * 1024;
    // The engine's shard of the selection to run; the cases of other shards are filtered out.
    std::optional<options::ShardSelection> shard;
    // Which cases may run at the same time.
    Parallelism parallel = Parallelism::All;
    // Cases run one after another on a few shared threads instead of a thread each.
    bool reuse_threads = false;
    // The calling thread runs the cases itself, one at a time (a worker process's run-loop
    // thread, made with the stack a case needs).
    bool cases_on_calling_thread = false;
    // In a worker process: each result goes to the report host, and nothing is kept here.
    bool forward_results = false;
};

// What a run runs, decided once by the process that reports it: the selection (which case
// ids index; every process of the run makes the same one) and its order.
struct RunPlan {
    std::vector<TestDescriptor> selection;
    std::vector<NumberedCase> cases; // in run order; case_id: the position in the selection
    std::optional<std::uint64_t> seed;
    std::uint64_t filtered_out = 0;
};

// The cases of the run: selected, sharded, shuffled when asked.
std::expected<RunPlan, RunError> plan_run(const RunOptions& options, Registry registry,
                                          const RunSettings& settings);

// The selection alone, as plan_run makes it: what a worker resolves case ids against.
std::vector<TestDescriptor> run_selection(const RunOptions& options, Registry registry,
                                          const RunSettings& settings);

// Opens the log file and sets what the summary needs before the first result.
IoResult open_summary(const RunOptions& options, RunSummary& summary);

// Runs the cases, reporting each start and result: one at a time in order when alone, else as
// the settings allow; stops at the first failure under fail-fast.
std::expected<void, RunError> run_cases(const RunOptions& options, std::vector<NumberedCase> cases,
                                        Reporter& reporter, RunSummary& summary,
                                        const RunSettings& settings, bool alone);

// Reports a failure of the run-end hooks as a case of its own; the record keeps a view of the
// failure's name, which must outlive the run's last report.
IoResult record_run_end_failure(const RunEndFailure& failure, RunSummary& summary,
                                Reporter& reporter);

// Selects, orders, launches and records the cases; true when no case failed.
std::expected<bool, RunError> run_all(const RunOptions& options, Registry registry,
                                      Reporter& reporter, const RunSettings& settings);

// Writes the log line, reports the result and counts it.
IoResult record_result(RunSummary& summary, Reporter& reporter, CaseResult result);

} // namespace test_runner
