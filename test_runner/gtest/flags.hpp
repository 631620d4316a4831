#pragma once

// GoogleTest's command line: InitGoogleTest takes GoogleTest's own flags out of the arguments
// into the FLAGS_gtest_* variables, and RUN_ALL_TESTS hands the rest, with the flags this
// runner has an equivalent of, to the runner.

#include <cstdint>
#include <string>

namespace testing {

// GoogleTest's flags that mean something here; GTEST_FLAG_SET/GTEST_FLAG_GET reach them.
inline std::string FLAGS_gtest_filter = "*";
inline std::string FLAGS_gtest_output;
inline std::string FLAGS_gtest_color = "auto";
inline bool FLAGS_gtest_also_run_disabled_tests = false;
inline bool FLAGS_gtest_list_tests = false;
inline bool FLAGS_gtest_fail_fast = false;
// Accepted and ignored: the runner has no equivalent.
inline bool FLAGS_gtest_brief = false;
inline bool FLAGS_gtest_print_time = true;
inline bool FLAGS_gtest_shuffle = false;
inline bool FLAGS_gtest_break_on_failure = false;
inline bool FLAGS_gtest_catch_exceptions = true;
inline bool FLAGS_gtest_throw_on_failure = false;
inline bool FLAGS_gtest_print_utf8 = true;
inline std::int32_t FLAGS_gtest_repeat = 1;
inline std::int32_t FLAGS_gtest_random_seed = 0;
inline std::int32_t FLAGS_gtest_stack_trace_depth = 100;
inline std::string FLAGS_gtest_death_test_style = "fast";

// Takes GoogleTest's flags (--gtest_*) out of argv; the runner's own options stay.
void InitGoogleTest(int* argc, char** argv);
void InitGoogleTest();

// A directory for temporary files, ending with a separator.
std::string TempDir();

namespace detail {
// Whether a GoogleTest name (Suite.Name) passes a --gtest_filter pattern.
bool filter_matches(const std::string& pattern, const std::string& name);
} // namespace detail

} // namespace testing
