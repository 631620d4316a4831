#pragma once

// The one include of a suite written on this runner: registering cases, the checks and
// panics, the thread helper that keeps capture, and the process entry.
//
//   #include "test_runner/test_runner.hpp"
//
//   TR_TEST(adds_small_numbers) { TR_ASSERT_EQ(1 + 1, 2); }
//   TR_MAIN()

// The runner's headers use C++23 (std::expected, std::string::contains): an older language
// mode gets this one line first instead of hundreds of errors from inside them.
#if defined(_MSVC_LANG) ? _MSVC_LANG <= 202002L : __cplusplus <= 202002L
#error                                                                                             \
    "test_runner needs C++23 (-std=c++23, or -std=c++2b on older compilers); known to work: GCC 12 or later (g++ and mingw-w64 g++)"
#else

#include "test_runner/checks/checks.hpp"       // TR_ASSERT*, TR_CHECK*, TR_EXPECT_OK, TR_PANIC
#include "test_runner/checks/death_checks.hpp" // TR_ASSERT_DEATH, TR_ASSERT_EXIT and twins
#include "test_runner/run/capture.hpp"         // start_thread
#include "test_runner/run/fixture_cases.hpp"   // TR_TEST_F
#include "test_runner/run/panic.hpp"           // panic, panic_any
#include "test_runner/run/registration.hpp" // TR_TEST, TR_TEST_IGNORED, TR_GROUP, run_main, TR_MAIN
#include "test_runner/run/table_cases.hpp"  // TR_TEST_TABLE, TR_TEST_TABLE_F
#include "test_runner/values/debug_text.hpp" // debug_text and its customisation point debug_repr

#endif
