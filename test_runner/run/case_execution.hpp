#pragma once

#include "test_runner/platform/platform.hpp"
#include "test_runner/records/run_options.hpp"
#include "test_runner/records/test_outcome.hpp"
#include "test_runner/run/panic.hpp"
#include "test_runner/run/results_channel.hpp"
#include "test_runner/run/runner_stop.hpp"
#include "test_runner/run/worker_pool.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace test_runner {

// The outcome of a finished case from its panic expectation and, with ensure_time, its time.
TestOutcome classify(const TestDescriptor& descriptor, const std::optional<PanicPayload>& payload,
                     const std::optional<TimingOptions>& timing, std::optional<Duration> exec_time);

// Calls the entry; a panic, any other exception or a returned failure text becomes a payload.
// Exceptions other than panics get their failure report written here. A case that ends by
// CaseSkipped returns no payload and, when asked, its skip reason.
std::optional<PanicPayload> call_entry(const TestDescriptor& descriptor,
                                       std::optional<std::string_view>* skip_reason = nullptr);

struct LaunchSettings {
    bool no_capture = false;
    std::optional<TimingOptions> timing;
    std::size_t stack_size = 2 * 1024 * 1024;
    // The calling thread runs each case itself: it was made with the stack a case needs, and
    // runs one case at a time, so no case is handed to another thread.
    bool on_calling_thread = false;
};

// Starts one case. Ignored cases (or every case under force_ignore) get their result at once,
// from the calling thread, and no thread. With a pool the case runs on one of its threads,
// else on a thread of its own; on the calling thread when the settings say so. A would-block
// refusal runs the case on the calling thread too.
// Returns the worker to join, if a thread of its own was started; pooled says whether the case
// went to the pool, whose claim is to be released once the case's result is received.
std::expected<std::optional<platform::Thread>, RunnerStop>
launch_case(const LaunchSettings& settings, bool force_ignore, std::uint64_t case_id,
            const TestDescriptor& descriptor, const std::shared_ptr<ResultsChannel>& results,
            WorkerPool* pool = nullptr, bool* pooled = nullptr);

// The worker stack size: the stack-size variable's decimal number of bytes, 2 MiB when it is
// unset or names no number. A size for which no thread stack can be had (too large to round
// up to pages, or refused by the system) is an error message naming the variable and value.
std::expected<std::size_t, std::string> worker_stack_size();

} // namespace test_runner
