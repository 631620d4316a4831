#pragma once

#include "test_runner/records/byte_sink.hpp"
#include "test_runner/records/durations.hpp"
#include "test_runner/records/test_descriptor.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_runner {

// A recorded case together with the bytes it printed.
struct CaseOutput {
    TestDescriptor descriptor;
    std::string output;
};

// The runner's state for the final report. Owned and changed by the runner's thread only.
struct RunSummary {
    std::unique_ptr<ByteSink> log_file; // when the options name one
    std::uint64_t total = 0;
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    std::uint64_t ignored = 0;
    std::uint64_t measured = 0;
    std::uint64_t filtered_out = 0;
    std::optional<Duration> exec_time;
    std::vector<CaseOutput> successes;
    std::vector<CaseOutput> failures;
    std::vector<CaseOutput> ignores;
    std::vector<CaseOutput> time_limit_failures;
    bool show_output = false;

    std::uint64_t current_test_count() const { return passed + failed + ignored + measured; }
};

// The counters of one listing. Owned by the runner's thread only.
struct ListingSummary {
    std::unique_ptr<ByteSink> log_file; // when the options name one
    std::uint64_t tests = 0;
    std::uint64_t benchmarks = 0;
    std::uint64_t ignored = 0;
};

} // namespace test_runner
