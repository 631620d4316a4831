#pragma once

#include "test_runner/records/durations.hpp"
#include "test_runner/records/io_error.hpp"
#include "test_runner/records/run_summary.hpp"
#include "test_runner/records/test_descriptor.hpp"
#include "test_runner/records/test_outcome.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

namespace test_runner {

// One report format. Every operation is called from the runner's own thread, in the order a
// listing or a run produces its events; references passed in are valid for the call only.
// Streaming formats write as events arrive; cumulative ones store and write at run_finished.
class Reporter {
public:
    virtual ~Reporter() = default;

    // A listing begins.
    virtual IoResult discovery_started() = 0;
    // One listed case; kind is "test" or "benchmark".
    virtual IoResult case_discovered(const TestDescriptor& descriptor, std::string_view kind) = 0;
    // A listing ends.
    virtual IoResult discovery_finished(const ListingSummary& summary) = 0;
    // A run begins, after selection; the seed is present only when the order is shuffled.
    virtual IoResult run_started(std::uint64_t test_count,
                                 std::optional<std::uint64_t> shuffle_seed) = 0;
    // A case was launched (ignored cases included).
    virtual IoResult case_started(const TestDescriptor& descriptor) = 0;
    // A case has been running for 60 seconds (several workers only).
    virtual IoResult case_timeout(const TestDescriptor& descriptor) = 0;
    // A result is recorded, before the summary counts it.
    virtual IoResult case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                                   std::optional<Duration> exec_time, std::string_view output,
                                   const RunSummary& summary) = 0;
    // The run ends; true exactly when no case failed.
    virtual std::expected<bool, IoError> run_finished(const RunSummary& summary) = 0;
    // The run was interrupted (SIGINT, SIGTERM...) with `unfinished` cases not reported; what
    // the format can still say about the run so far. Nothing by default.
    virtual IoResult run_interrupted(const RunSummary& summary, std::uint64_t unfinished) {
        (void)summary;
        (void)unfinished;
        return {};
    }
};

} // namespace test_runner
