#pragma once

#include "test_runner/options/engine_variables.hpp"
#include "test_runner/records/io_error.hpp"
#include "test_runner/records/reporter.hpp"
#include "test_runner/records/run_options.hpp"
#include "test_runner/records/run_summary.hpp"
#include "test_runner/records/test_descriptor.hpp"
#include "test_runner/records/test_outcome.hpp"
#include "test_runner/run/launch_order.hpp"
#include "test_runner/run/runner_stop.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <variant>

namespace test_runner {

class RunRecovery;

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
    // In a child that a crash supervisor started: how to continue what earlier children ran.
    RunRecovery* recovery = nullptr;
};

// Selects, orders, launches and records the cases; true when no case failed.
std::expected<bool, RunError> run_all(const RunOptions& options, Registry registry,
                                      Reporter& reporter, const RunSettings& settings);

// Writes the log line, reports the result and counts it.
IoResult record_result(RunSummary& summary, Reporter& reporter, CaseResult result);

} // namespace test_runner
