#pragma once

#include <chrono>
#include <string>

namespace test_runner {

using Duration = std::chrono::nanoseconds;

// Seconds with exactly three decimals and an "s", the form of one case's time: "0.013s".
std::string format_case_time(Duration d);

// Seconds with exactly two decimals and an "s", the form of a whole run's time: "0.01s".
std::string format_run_time(Duration d);

// Seconds as a double: whole seconds plus nanoseconds divided by 10^9.
double duration_seconds(Duration d);

} // namespace test_runner
