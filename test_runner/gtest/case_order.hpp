#pragma once

// The order GoogleTest gives a run's cases: the suites in the order of their first registered
// case, except that death-test suites ("...DeathTest", "...DeathTest/...") come before all
// others; the cases of a suite in the order they were registered. With a seed, the order of
// GoogleTest's --gtest_shuffle for that seed.

#include "test_runner/records/test_descriptor.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace testing::detail {

std::vector<test_runner::TestDescriptor> gtest_order(test_runner::Registry registered,
                                                     std::optional<std::uint32_t> shuffle_seed);

// The seed of the repetition after one with this seed (GoogleTest's 1..99999, wrapping).
int next_random_seed(int seed);

} // namespace testing::detail
