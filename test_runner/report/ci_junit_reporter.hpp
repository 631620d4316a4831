#pragma once

#include "test_runner/records/reporter.hpp"
#include "test_runner/records/terminal_output.hpp"
#include "test_runner/report/ci_junit_document.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace test_runner::report {

// Writes the CI document (ci_junit_document.hpp) of a run when it ends. A case's time is its
// execution time when the run measures one, else the time from its launch to its result.
// Cases without a group are in the suite named after the executable. Serves runs only: its
// listing operations do nothing.
class CiJunitReporter final : public Reporter {
public:
    using Clock = std::chrono::steady_clock;

    CiJunitReporter(TerminalOutput& out, std::string suite_name,
                    std::function<Clock::time_point()> now = &Clock::now,
                    std::function<std::string()> timestamp = &utc_timestamp,
                    std::size_t piece_size = default_piece_size);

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

    // The system clock now, as "2026-12-20T21:56:08".
    static std::string utc_timestamp();

private:
    IoResult write_document(const RunSummary& summary);

    TerminalOutput& out_;
    std::function<Clock::time_point()> now_;
    std::function<std::string()> timestamp_;
    std::size_t piece_size_;
    ci_junit::Document document_;
    // Where the run keeps a record's output, which the record shows without a copy of its own.
    // The run records a result in its summary right after case_finished (passes in
    // successes, failures in failures, with any note behind the output), so the summary handed
    // to run_finished holds it at that index.
    struct KeptOutput {
        std::size_t record; // in document_.cases
        bool failure;       // in failures, else in successes
        std::size_t index;
        std::size_t length;       // of the output, without a note
        std::size_t report_start; // npos: not a failure's report
    };
    std::vector<KeptOutput> kept_;
    Clock::time_point start_{};
    std::map<std::string, Clock::time_point, std::less<>> started_;
};

// The name a suite's document carries: the program's file name without its directory and
// without ".exe".
std::string suite_name_of(std::string_view program);

} // namespace test_runner::report
