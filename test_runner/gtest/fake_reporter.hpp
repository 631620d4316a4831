#pragma once

// What gtest/gtest-spi.h builds on: a reporter that takes the failures of the checks in its
// scope instead of the running case (on the calling thread, or on every thread), and the
// verdicts of EXPECT_FATAL_FAILURE and EXPECT_NONFATAL_FAILURE on what it took.

#include "test_runner/gtest/test_part_result.hpp"

#include <gtest/gtest.h>

#include <string>

namespace testing {

class ScopedFakeTestPartResultReporter : public TestPartResultReporterInterface {
public:
    enum InterceptMode { INTERCEPT_ONLY_CURRENT_THREAD, INTERCEPT_ALL_THREADS };

    explicit ScopedFakeTestPartResultReporter(TestPartResultArray* result);
    ScopedFakeTestPartResultReporter(InterceptMode intercept_mode, TestPartResultArray* result);
    ~ScopedFakeTestPartResultReporter() override;
    ScopedFakeTestPartResultReporter(const ScopedFakeTestPartResultReporter&) = delete;
    ScopedFakeTestPartResultReporter& operator=(const ScopedFakeTestPartResultReporter&) = delete;

    void ReportTestPartResult(const TestPartResult& result) override;

private:
    InterceptMode mode_;
    TestPartResultArray* result_;
    TestPartResultReporterInterface* outer_;
};

namespace detail {

// Thrown by a fatal failure that a fake reporter took: it ends the statement under test as a
// fatal failure ends a case here, and the check around the statement catches it.
struct InterceptedFatalFailure {};

// Whether a fake reporter took this failure (then the case does not fail by it).
bool intercept_failure(bool fatal, const char* file, int line, const std::string& message);

template <class F> void run_intercepted(F&& statement) {
#if GTEST_DETAIL_HAS_EXCEPTIONS
    try {
        statement();
    } catch (const InterceptedFatalFailure&) {
    }
#else
    // A fatal failure returns from the statement's own function.
    statement();
#endif
}

// Exactly one failure of the type, whose message contains substr.
AssertionResult has_one_failure(const TestPartResultArray& results, TestPartResult::Type type,
                                const std::string& substr);

// Runs the statement under a fake reporter and checks what it took. A function, not a block
// of the macro: checks of checks nest without one scope's names hiding another's.
template <class F>
AssertionResult expect_failure(TestPartResult::Type type,
                               ScopedFakeTestPartResultReporter::InterceptMode mode,
                               const std::string& substr, F&& statement) {
    TestPartResultArray results;
    {
        const ScopedFakeTestPartResultReporter reporter(mode, &results);
        run_intercepted(statement);
    }
    return has_one_failure(results, type, substr);
}

} // namespace detail
} // namespace testing
