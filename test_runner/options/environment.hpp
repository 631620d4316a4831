#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace test_runner::options {

// Reads one environment variable: its text, or nothing when it is unset or not valid text.
// Parsing takes it as a parameter so that tests need not touch the process environment.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The variables read while the command line is parsed.
inline constexpr std::string_view dev_channel_variable = "TEST_RUNNER_DEV_CHANNEL";
inline constexpr std::string_view no_capture_variable = "TEST_RUNNER_NOCAPTURE";
inline constexpr std::string_view shuffle_variable = "TEST_RUNNER_SHUFFLE";
inline constexpr std::string_view shuffle_seed_variable = "TEST_RUNNER_SHUFFLE_SEED";
inline constexpr std::string_view unit_time_variable = "TEST_RUNNER_TIME_UNIT";
inline constexpr std::string_view integration_time_variable = "TEST_RUNNER_TIME_INTEGRATION";
inline constexpr std::string_view doctest_time_variable = "TEST_RUNNER_TIME_DOCTEST";

} // namespace test_runner::options
