#pragma once

#include "test_runner/records/reporter.hpp"
#include "test_runner/records/terminal_output.hpp"

#include <string>

namespace test_runner::report {

// The junit format: one XML document per run, on one line. A cumulative reporter: the
// declaration goes out when the run starts, every result is stored (encoded) as it arrives, and
// the rest of the document, which needs the final counters, is written in one go at the end.
// Serves runs only; its listing operations fail with NotFound.
class JunitReporter final : public Reporter {
public:
    explicit JunitReporter(TerminalOutput& out) : out_(out) {}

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

private:
    TerminalOutput& out_;
    // The testcase elements of the results so far, encoded as they arrive (one pass over each
    // output), behind room for the testsuite opening, whose counters are known only at the end.
    std::string document_;
};

} // namespace test_runner::report
