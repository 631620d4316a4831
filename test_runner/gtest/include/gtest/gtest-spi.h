#pragma once

// GoogleTest's checks of checks, for suites that test their own test helpers: the statement
// must report exactly one fatal (non-fatal) failure whose message contains the given text,
// and that failure does not fail the case. A fatal failure ends the statement (here it ends
// the whole statement, also when it happens in a function the statement calls).

#include <gtest/gtest.h>

#include "test_runner/gtest/fake_reporter.hpp"
#include "test_runner/gtest/test_part_result.hpp"

#define GTEST_DETAIL_EXPECT_FAILURE(statement, substr, type, mode)                                 \
    do {                                                                                           \
        ::testing::TestPartResultArray gtest_failures;                                             \
        {                                                                                          \
            const ::testing::ScopedFakeTestPartResultReporter gtest_reporter(                      \
                ::testing::ScopedFakeTestPartResultReporter::mode, &gtest_failures);               \
            ::testing::detail::run_intercepted([&] { statement; });                                \
        }                                                                                          \
        GTEST_DETAIL_NONFATAL(::testing::detail::has_one_failure(                                  \
            gtest_failures, ::testing::TestPartResult::type, (substr)));                           \
    } while (false)

#define EXPECT_FATAL_FAILURE(statement, substr)                                                    \
    GTEST_DETAIL_EXPECT_FAILURE(statement, substr, kFatalFailure, INTERCEPT_ONLY_CURRENT_THREAD)
#define EXPECT_FATAL_FAILURE_ON_ALL_THREADS(statement, substr)                                     \
    GTEST_DETAIL_EXPECT_FAILURE(statement, substr, kFatalFailure, INTERCEPT_ALL_THREADS)
#define EXPECT_NONFATAL_FAILURE(statement, substr)                                                 \
    GTEST_DETAIL_EXPECT_FAILURE(statement, substr, kNonFatalFailure, INTERCEPT_ONLY_CURRENT_THREAD)
#define EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(statement, substr)                                  \
    GTEST_DETAIL_EXPECT_FAILURE(statement, substr, kNonFatalFailure, INTERCEPT_ALL_THREADS)
