#pragma once

#include "test_runner/records/reporter.hpp"
#include "test_runner/records/run_options.hpp"
#include "test_runner/records/terminal_output.hpp"
#include "test_runner/report/console_writes.hpp"

#include <optional>

namespace test_runner::report {

// The default human-readable report: one "test {name} ... {result}" line per case, then the
// failure sections and the result line. Streams as events arrive. With one worker the name
// part goes out when the case starts, so what the case prints uncaptured lands between it and
// the result word. Also lists cases as "{name}: {kind}" lines with a count line at the end.
class PrettyReporter final : public Reporter {
public:
    // The output must outlive the reporter. Timing options make it show each case's time.
    PrettyReporter(TerminalOutput& out, bool use_color, bool is_multithreaded,
                   std::optional<TimingOptions> timing);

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
    IoResult write_name_part(const TestDescriptor& descriptor);
    IoResult write_result_word(const TestDescriptor& descriptor, const TestOutcome& outcome);
    IoResult write_time(const TestDescriptor& descriptor, Duration exec_time);

    ConsoleWriter writer_;
    bool is_multithreaded_;
    std::optional<TimingOptions> timing_;
    // A single worker's "test x ... " is on screen and waits for its result word.
    bool name_part_open_ = false;
};

} // namespace test_runner::report
