#pragma once

#include "test_runner/records/reporter.hpp"

#include <memory>

namespace test_runner::report {

// Hands every run event to two reporters: the run's own, then one more that writes elsewhere
// (a report file). The first error of either ends the event; the run's success is the first
// reporter's. Serves runs only: listing events go to the first reporter alone.
class TeeReporter final : public Reporter {
public:
    TeeReporter(std::unique_ptr<Reporter> first, std::unique_ptr<Reporter> second)
        : first_(std::move(first)), second_(std::move(second)) {}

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
    std::unique_ptr<Reporter> first_;
    std::unique_ptr<Reporter> second_;
};

} // namespace test_runner::report
