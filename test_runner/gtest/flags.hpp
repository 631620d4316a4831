#pragma once

// GoogleTest's command line: InitGoogleTest takes GoogleTest's own flags out of the arguments
// into the FLAGS_gtest_* variables, and RUN_ALL_TESTS hands the rest, with the flags this
// runner has an equivalent of, to the runner. Written in C++14: suites include this at their
// own standard.

#include <cstdint>
#include <string>

namespace testing {

// GoogleTest's flags that mean something here; GTEST_FLAG_SET/GTEST_FLAG_GET reach them, and
// suites assign them in their own main before InitGoogleTest.
extern std::string FLAGS_gtest_filter;
extern std::string FLAGS_gtest_output;
extern std::string FLAGS_gtest_color;
extern bool FLAGS_gtest_also_run_disabled_tests;
extern bool FLAGS_gtest_list_tests;
extern bool FLAGS_gtest_fail_fast;
// What UnitTest::random_seed() is made from.
extern std::int32_t FLAGS_gtest_random_seed;
// GoogleTest's shuffle and repetitions: the front end orders and repeats the runs itself.
extern bool FLAGS_gtest_shuffle;
extern std::int32_t FLAGS_gtest_repeat;
extern bool FLAGS_gtest_recreate_environments_when_repeating;
// Accepted and ignored: the runner has no equivalent.
extern bool FLAGS_gtest_brief;
extern bool FLAGS_gtest_print_time;
extern bool FLAGS_gtest_break_on_failure;
extern bool FLAGS_gtest_catch_exceptions;
extern bool FLAGS_gtest_throw_on_failure;
extern bool FLAGS_gtest_print_utf8;
extern bool FLAGS_gtest_death_test_use_fork;
extern bool FLAGS_gtest_show_internal_stack_frames;
extern bool FLAGS_gtest_install_failure_signal_handler;
extern std::int32_t FLAGS_gtest_stack_trace_depth;
extern std::string FLAGS_gtest_death_test_style;
extern std::string FLAGS_gtest_stream_result_to;
extern std::string FLAGS_gtest_flagfile;
extern std::string FLAGS_gtest_internal_run_death_test;

// Takes GoogleTest's flags (--gtest_*) out of argv; the runner's own options stay.
void InitGoogleTest(int* argc, char** argv);
void InitGoogleTest();

// A directory for temporary files, ending with a separator.
std::string TempDir();

namespace detail {
// Sets the flags that GoogleTest's GTEST_<FLAG> variables give, once, unless a suite's own
// main already assigned the flag; InitGoogleTest's command line then wins over them.
void apply_flag_variables();
// Whether a GoogleTest name (Suite.Name) passes a --gtest_filter pattern.
bool filter_matches(const std::string& pattern, const std::string& name);
} // namespace detail

} // namespace testing
