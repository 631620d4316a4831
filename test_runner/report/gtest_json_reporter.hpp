#pragma once

#include "test_runner/records/case_properties.hpp"
#include "test_runner/records/reporter.hpp"
#include "test_runner/records/terminal_output.hpp"
#include "test_runner/report/piece_writer.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace test_runner::report {

// Writes GoogleTest's JSON report (--gtest_output=json) of a run when it ends, laid out as
// GoogleTest 1.12 lays it out, so that the tools that read that file read this one: the run's
// counts, then a testsuite per GoogleTest suite, a testcase per case with its file, line,
// status, result, start and time, and each failure's location and message. Suites and cases
// come in the order of their source positions (declaration order within a file). A disabled
// case is NOTRUN/SUPPRESSED, a skipped one SKIPPED. Serves runs only: its listing operations do
// nothing.
class GtestJsonReporter final : public Reporter {
public:
    using Clock = std::chrono::steady_clock;
    using WallClock = std::chrono::system_clock;

    GtestJsonReporter(TerminalOutput& out, std::function<Clock::time_point()> now = &Clock::now,
                      std::function<WallClock::time_point()> wall_now = &WallClock::now,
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

    // One case as the document shows it.
    struct CaseRecord {
        std::string suite;
        std::string name;
        std::string file;
        std::uint64_t line = 0;
        bool run = true;      // false for a disabled case
        bool skipped = false; // run, and skipped
        WallClock::time_point start{};
        Duration time{};
        std::vector<std::string> failures; // "file:line\nmessage" each
        CaseProperties properties{};       // RecordProperty's, after the standard keys
    };

    // The failures that a failed case's output reports, each as "file:line\nmessage"; the
    // whole output (or the note) as one failure when it names no location.
    static std::vector<std::string> failures_of(std::string_view output,
                                                const TestOutcome& outcome);

    // The whole document.
    static std::string document_text(std::vector<CaseRecord> cases, WallClock::time_point start,
                                     Duration time);
    // The same, written in pieces as it is encoded.
    static IoResult write_document(std::vector<CaseRecord> cases, WallClock::time_point start,
                                   Duration time, PieceWriter& pieces);

private:
    IoResult write_document(const RunSummary& summary);

    TerminalOutput& out_;
    std::size_t piece_size_;
    std::function<Clock::time_point()> now_;
    std::function<WallClock::time_point()> wall_now_;
    Clock::time_point start_{};
    WallClock::time_point wall_start_{};
    struct Started {
        Clock::time_point at;
        WallClock::time_point wall;
    };
    std::map<std::string, Started, std::less<>> started_;
    std::vector<CaseRecord> cases_;
};

} // namespace test_runner::report
