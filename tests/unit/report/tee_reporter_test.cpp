/*
 * Drives a reporter that fans every event out to two JUnit reporters, each writing to its own
 * in-memory output. run_two_cases sends the events up to the end of the second case and stops
 * before run_finished, so that each test can change the summary first and then examine the final
 * result itself. The tests compare what the two outputs received, and check which of the two
 * reporters decides the error and the success value of the run.
 */
#include "test_runner/report/tee_reporter.hpp"

#include "test_runner/report/junit_reporter.hpp"
#include "tests/unit/support/recording_output.hpp"

#include <gtest/gtest.h>

namespace {

using test_runner::IoError;
using test_runner::IoErrorKind;
using test_runner::IoResult;
using test_runner::RunSummary;
using test_runner::TestDescriptor;
using test_runner::TestOutcome;
using test_runner::report::JunitReporter;
using test_runner::report::TeeReporter;

// An output whose writes fail once it has taken the given number.
class FailingOutput final : public test_support::RecordingOutput {
public:
    explicit FailingOutput(int allowed) : RecordingOutput(false), allowed_(allowed) {}
    // Counts down on each call: with allowed 1 the first write sees 1 and is recorded, the second
    // sees 0 and fails. A failed write leaves the recorded text as it was.
    IoResult write(std::string_view bytes) override {
        if (allowed_-- <= 0) {
            return std::unexpected(IoError{IoErrorKind::Other, "file full"});
        }
        return RecordingOutput::write(bytes);
    }

private:
    int allowed_;
};

TestDescriptor named(std::string_view name) {
    TestDescriptor d;
    d.name = name;
    return d;
}

// Returns the first error and sends nothing after it. The passed count goes up after
// case_finished, so the reporter sees the summary as it stood before that case.
IoResult run_two_cases(test_runner::Reporter& reporter, RunSummary& summary) {
    if (auto r = reporter.run_started(2, std::nullopt); !r) {
        return r;
    }
    for (const auto* name : {"a", "b"}) {
        if (auto r = reporter.case_started(named(name)); !r) {
            return r;
        }
        if (auto r =
                reporter.case_finished(named(name), TestOutcome::ok(), std::nullopt, "", summary);
            !r) {
            return r;
        }
        ++summary.passed;
    }
    summary.total = 2;
    return {};
}

TEST(TeeReporter, BothReportersWriteTheSameDocument) {
    test_support::RecordingOutput first_out(false);
    test_support::RecordingOutput second_out(false);
    TeeReporter tee(std::make_unique<JunitReporter>(first_out),
                    std::make_unique<JunitReporter>(second_out));
    RunSummary summary;
    ASSERT_TRUE(run_two_cases(tee, summary));
    const auto finished = tee.run_finished(summary);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(*finished);
    EXPECT_NE(first_out.text.find("<testcase classname=\"integration\" name=\"b\""),
              std::string::npos);
    EXPECT_EQ(first_out.text, second_out.text);
}

TEST(TeeReporter, TheSecondReportersErrorEndsTheRun) {
    test_support::RecordingOutput first_out(false);
    // One write is allowed and run_two_cases must still succeed, so the failure has to come out of
    // run_finished.
    FailingOutput second_out(1);
    TeeReporter tee(std::make_unique<JunitReporter>(first_out),
                    std::make_unique<JunitReporter>(second_out));
    RunSummary summary;
    ASSERT_TRUE(run_two_cases(tee, summary));
    const auto finished = tee.run_finished(summary);
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().message, "file full");
    // The run's own report was complete before the file failed.
    EXPECT_TRUE(first_out.text.ends_with("</testsuites>\n"));
}

TEST(TeeReporter, TheRunsSuccessIsTheFirstReporters) {
    test_support::RecordingOutput first_out(false);
    test_support::RecordingOutput second_out(false);
    TeeReporter tee(std::make_unique<JunitReporter>(first_out),
                    std::make_unique<JunitReporter>(second_out));
    RunSummary summary;
    ASSERT_TRUE(run_two_cases(tee, summary));
    // Both cases passed; this count alone turns the value into false. A failed run is a value and
    // not an error, so finished itself still holds a result.
    summary.failed = 1;
    const auto finished = tee.run_finished(summary);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(*finished);
}

} // namespace
