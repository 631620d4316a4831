#pragma once

#include "test_runner/records/run_options.hpp"
#include "test_runner/records/test_descriptor.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace test_runner {

// A selected case with the number it received in selection order, kept through a shuffle.
struct NumberedCase {
    std::uint64_t case_id = 0;
    TestDescriptor descriptor;
};

// The cases that the filters, skip texts, should-panic exclusion and ignored selection keep,
// in registry order; the ignored selection may clear ignore marks.
std::vector<TestDescriptor> select_cases(const RunOptions& options, Registry registry);

// The shuffle seed: the given one, else with shuffling the system clock's nanoseconds since
// 1970, else none. The error is the message of a clock set before 1970.
std::expected<std::optional<std::uint64_t>, std::string> choose_seed(const RunOptions& options);

// Reorders the cases by the seed; the same seed and selection always give the same order.
void shuffle_cases(std::uint64_t seed, std::vector<NumberedCase>& cases);

} // namespace test_runner
