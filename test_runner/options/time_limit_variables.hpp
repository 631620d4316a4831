#pragma once

#include "test_runner/options/environment.hpp"
#include "test_runner/records/run_options.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace test_runner::options {

// Reads one time-limit variable "WARN_MS,CRITICAL_MS". Nothing when the variable is unset or
// not valid text; the error is the message with which the runner stops.
std::expected<std::optional<TimeLimits>, std::string> read_limits(std::string_view variable_name,
                                                                  const EnvLookup& env);

// The timing settings of a run with timing on: the unit, integration and doctest variables,
// read in that order, each kind keeping its default when its variable is absent. The first
// malformed variable is the error.
std::expected<TimingOptions, std::string> read_timing_options(bool ensure_time,
                                                              const EnvLookup& env);

} // namespace test_runner::options
