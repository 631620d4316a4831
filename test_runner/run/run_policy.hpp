#pragma once

#include "test_runner/options/environment.hpp"
#include "test_runner/run/launch_order.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace test_runner {

inline constexpr std::string_view parallel_variable = "TEST_RUNNER_PARALLEL";
inline constexpr std::string_view reuse_threads_variable = "TEST_RUNNER_REUSE_THREADS";

// How a run spreads its cases over threads: which may overlap, and whether cases share
// threads.
struct RunPolicy {
    Parallelism parallel = Parallelism::All;
    bool reuse_threads = false;
    friend bool operator==(const RunPolicy&, const RunPolicy&) = default;
};

// What a layer on top of the runner asks for its suites before the run (the GoogleTest front
// end: suites kept apart, shared threads), and a choice of its own command line, which wins
// over the variables. Unset, native suites get the defaults above.
void set_suite_run_policy(RunPolicy policy, std::optional<Parallelism> from_command_line = {});

// Said by a layer on top of the runner that reads the engine's filter variable
// (TESTBRIDGE_TEST_ONLY) with a meaning of its own (the GoogleTest front end: a GoogleTest
// filter, as GoogleTest reads it) and selects the cases it gives the runner by it: the runner
// then leaves the variable alone.
void set_engine_filter_read_by_suite();
bool engine_filter_read_by_suite();

// "processes", "all", "suites" or "none".
std::optional<Parallelism> parse_parallelism(std::string_view text);

// The run's policy: the suite's, with the variables applied over it (TEST_RUNNER_PARALLEL:
// processes, all, suites or none; TEST_RUNNER_REUSE_THREADS: 1 or 0), then the command line's
// choice. A value outside those is an error naming the variable and the value.
std::expected<RunPolicy, std::string> read_run_policy(const options::EnvLookup& env);

} // namespace test_runner
