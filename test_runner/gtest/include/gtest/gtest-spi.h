#pragma once

// GoogleTest's checks of checks, for suites that test their own test helpers: the statement
// must report exactly one fatal (non-fatal) failure whose message contains the given text,
// and that failure does not fail the case. A fatal failure ends the statement (here it ends
// the whole statement, also when it happens in a function the statement calls).

#include <gtest/gtest.h>

#include "test_runner/gtest/fake_reporter.hpp"
#include "test_runner/gtest/test_part_result.hpp"

// The verdict gets a name of its own per use (checks of checks nest) and is made before the
// check that reports it, so no name of one check is in scope inside the statement of another.
#define GTEST_DETAIL_EXPECT_FAILURE_NAMED(statement, substr, type, mode, verdict)                  \
    do {                                                                                           \
        const ::testing::AssertionResult verdict = ::testing::detail::expect_failure(              \
            ::testing::TestPartResult::type, ::testing::ScopedFakeTestPartResultReporter::mode,    \
            (substr), [&] { statement; });                                                         \
        GTEST_DETAIL_NONFATAL(verdict);                                                            \
    } while (false)
#define GTEST_DETAIL_EXPECT_FAILURE(statement, substr, type, mode)                                 \
    GTEST_DETAIL_EXPECT_FAILURE_NAMED(statement, substr, type, mode,                               \
                                      GTEST_DETAIL_CONCAT(gtest_spi_verdict_, __COUNTER__))

#define EXPECT_FATAL_FAILURE(statement, substr)                                                    \
    GTEST_DETAIL_EXPECT_FAILURE(statement, substr, kFatalFailure, INTERCEPT_ONLY_CURRENT_THREAD)
#define EXPECT_FATAL_FAILURE_ON_ALL_THREADS(statement, substr)                                     \
    GTEST_DETAIL_EXPECT_FAILURE(statement, substr, kFatalFailure, INTERCEPT_ALL_THREADS)
#define EXPECT_NONFATAL_FAILURE(statement, substr)                                                 \
    GTEST_DETAIL_EXPECT_FAILURE(statement, substr, kNonFatalFailure, INTERCEPT_ONLY_CURRENT_THREAD)
#define EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(statement, substr)                                  \
    GTEST_DETAIL_EXPECT_FAILURE(statement, substr, kNonFatalFailure, INTERCEPT_ALL_THREADS)
