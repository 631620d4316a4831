#pragma once

#include "test_runner/records/reporter.hpp"
#include "test_runner/records/terminal_output.hpp"
#include "test_runner/report/console_writes.hpp"

#include <cstdint>

namespace test_runner::report {

// The compact human-readable report: one mark per passed or ignored case, progress counts
// at the end of each full line of marks, one line per failed case, then the failure section
// and the result line. Streams as events arrive and keeps its progress across the whole run.
// Lists cases exactly as the pretty report does, without the count line.
class TerseReporter final : public Reporter {
public:
    // The output must outlive the reporter.
    TerseReporter(TerminalOutput& out, bool use_color, bool is_multithreaded);

    IoResult discovery_started() override;
    IoResult case_discovered(const TestDescriptor& descriptor, std::string_view kind) override;
    IoResult discovery_finished(const ListingSummary& summary) override;
    IoResult run_started(std::uint64_t test_count,
                         std::optional<std::uint64_t> shuffle_seed) override;
    IoResult case_started(const TestDescriptor& descriptor) override;
    IoResult case_timeout(const TestDescriptor& descriptor) override;
    IoResult case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                           std::optional<Duration> exec_time, std::string_view output,
                           const RunSummary& summary) override;
    std::expected<bool, IoError> run_finished(const RunSummary& summary) override;
    IoResult run_interrupted(const RunSummary& summary, std::uint64_t unfinished) override;

private:
    // The sections of the run's end that come before its result line.
    IoResult write_sections(const RunSummary& summary);
    IoResult write_mark(std::string_view mark, TerminalColor color);
    IoResult write_progress();

    ConsoleWriter writer_;
    // Only the benchmark lines, which this program never has, depend on the worker count.
    [[maybe_unused]] bool is_multithreaded_;
    std::uint64_t announced_total_ = 0;
    std::uint64_t reported_count_ = 0;
    std::uint64_t line_marks_ = 0;
};

} // namespace test_runner::report
