#pragma once

#include "test_runner/records/reporter.hpp"
#include "test_runner/records/terminal_output.hpp"
#include "test_runner/report/timeline_svg.hpp"

#include <chrono>
#include <cstdint>
#include <vector>

namespace test_runner::report {

// Records when each case was launched and when its result was recorded, on which worker slot
// (the lowest one free at its launch, as the run fills its workers), and writes the picture
// of the run (timeline_svg) to its output when the run ends. Serves runs only; its listing
// operations do nothing.
class TimelineReporter final : public Reporter {
public:
    using Clock = std::chrono::steady_clock;

    explicit TimelineReporter(TerminalOutput& out) : out_(out) {}

    IoResult discovery_started() override { return {}; }
    IoResult case_discovered(const TestDescriptor&, std::string_view) override { return {}; }
    IoResult discovery_finished(const ListingSummary&) override { return {}; }
    IoResult run_started(std::uint64_t test_count,
                         std::optional<std::uint64_t> shuffle_seed) override;
    IoResult case_started(const TestDescriptor& descriptor) override;
    IoResult case_timeout(const TestDescriptor&) override { return {}; }
    IoResult case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                           std::optional<Duration> exec_time, std::string_view output,
                           const RunSummary& summary) override;
    std::expected<bool, IoError> run_finished(const RunSummary& summary) override;
    IoResult run_interrupted(const RunSummary& summary, std::uint64_t unfinished) override;

    // The records so far, with the instants given instead of read from the clock: the
    // operations above call these.
    void launched(const TestDescriptor& descriptor, Clock::time_point at);
    void finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                  Clock::time_point at);
    Timeline timeline(const RunSummary& summary, Clock::time_point at) const;

private:
    TerminalOutput& out_;
    Clock::time_point start_{};
    std::vector<TimelineBar> bars_;
    // Bars of the cases still running, and whether each slot is taken.
    std::vector<std::size_t> running_;
    std::vector<bool> slot_taken_;
};

} // namespace test_runner::report
