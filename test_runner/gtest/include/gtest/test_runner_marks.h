#pragma once

// Marks of this runner's own for GoogleTest suites, beyond GoogleTest's interface. The cases
// of one suite never run at the same time by default; a suite or case that must not run beside
// any other case at all (it changes the process's working directory, counts its open files,
// takes a machine-wide lock) is marked to run alone:
//
//   TEST_RUNNER_SUITE_RUNS_ALONE(DatabaseTest);          // every case of the suite
//   TEST_RUNNER_CASE_RUNS_ALONE(DatabaseTest, Migrates); // one case
//
// Write a mark at namespace scope, in any file of the suite's executable. A parameterised
// suite's mark names the suite as written in TEST_P; it covers every instantiation.

namespace testing {
namespace detail {
// Records the mark; the case name is null for a whole suite. Returns true.
bool mark_runs_alone(const char* suite, const char* name);
} // namespace detail
} // namespace testing

#define TEST_RUNNER_SUITE_RUNS_ALONE(suite)                                                        \
    static const bool test_runner_suite_runs_alone_##suite =                                       \
        ::testing::detail::mark_runs_alone(#suite, nullptr)

#define TEST_RUNNER_CASE_RUNS_ALONE(suite, name)                                                   \
    static const bool test_runner_case_runs_alone_##suite##_##name =                               \
        ::testing::detail::mark_runs_alone(#suite, #name)
