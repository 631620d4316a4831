#pragma once

#include "test_runner/records/reporter.hpp"
#include "test_runner/records/terminal_output.hpp"
#include "test_runner/report/piece_writer.hpp"

namespace test_runner::report {

// The json format: one JSON object per line for every listing and run event. Each line is
// written and flushed before the next event, so events never share a line; a line that carries
// a large output goes out in pieces as it is encoded. Keeps no state between events.
class JsonReporter final : public Reporter {
public:
    explicit JsonReporter(TerminalOutput& out, std::size_t piece_size = default_piece_size)
        : out_(out), pieces_(out, piece_size) {}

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
    // Ends the object, adds the line feed, writes the line at once and flushes.
    IoResult emit(std::string& line);

    TerminalOutput& out_;
    PieceWriter pieces_; // the lines with an output
};

} // namespace test_runner::report
