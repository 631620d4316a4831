#pragma once

// Helpers shared by the console report tests: descriptors, a run summary that counts results
// as the runner does, and an output whose n-th call of one kind fails.

#include "test_runner/records/reporter.hpp"
#include "test_runner/records/run_summary.hpp"
#include "tests/unit/support/recording_output.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace console_test {

using namespace std::chrono_literals;
using test_runner::CaseKind;
using test_runner::Duration;
using test_runner::IoError;
using test_runner::IoErrorKind;
using test_runner::IoResult;
using test_runner::RunSummary;
using test_runner::TestDescriptor;
using test_runner::TestOutcome;

inline TestDescriptor named(std::string_view name) {
    TestDescriptor d;
    d.name = name;
    return d;
}

inline TestDescriptor ignored_case(std::string_view name,
                                   std::optional<std::string_view> message = std::nullopt) {
    TestDescriptor d = named(name);
    d.ignore = true;
    d.ignore_message = message;
    return d;
}

// Reports one result and then counts it, in the runner's order; stops at the reporter's error.
inline IoResult finish(test_runner::Reporter& reporter, RunSummary& summary,
                       const TestDescriptor& d, const TestOutcome& outcome, std::string output = {},
                       std::optional<Duration> exec_time = std::nullopt) {
    if (auto r = reporter.case_finished(d, outcome, exec_time, output, summary); !r) {
        return r;
    }
    switch (outcome.kind) {
    case TestOutcome::Kind::Ok:
        ++summary.passed;
        summary.successes.push_back({d, std::move(output)});
        break;
    case TestOutcome::Kind::Failed:
        ++summary.failed;
        summary.failures.push_back({d, std::move(output)});
        break;
    case TestOutcome::Kind::FailedWithMessage:
        ++summary.failed;
        summary.failures.push_back({d, std::move(output) + "note: " + outcome.message});
        break;
    case TestOutcome::Kind::Ignored:
        ++summary.ignored;
        summary.ignores.push_back({d, std::move(output)});
        break;
    case TestOutcome::Kind::TimeLimitExceeded:
        ++summary.failed;
        summary.time_limit_failures.push_back({d, std::move(output)});
        break;
    }
    return {};
}

inline const IoError broken_pipe{IoErrorKind::BrokenPipe, "Broken pipe (os error 32)"};

// A recording output whose call number `fail_at` (from 0) of one kind fails. Calls of any kind
// after the failure are counted, so a test sees whether a reporter went on writing.
class FailingOutput : public test_support::RecordingOutput {
public:
    enum class Call { Write, Flush, SetForeground, Reset };

    FailingOutput(Call failing, int fail_at) : failing_(failing), fail_at_(fail_at) {}

    IoResult write(std::string_view bytes) override {
        if (fails(Call::Write)) {
            return std::unexpected(broken_pipe);
        }
        return RecordingOutput::write(bytes);
    }
    IoResult flush() override {
        if (fails(Call::Flush)) {
            return std::unexpected(broken_pipe);
        }
        return RecordingOutput::flush();
    }
    std::expected<bool, IoError> set_foreground(test_runner::TerminalColor c) override {
        if (fails(Call::SetForeground)) {
            return std::unexpected(broken_pipe);
        }
        return RecordingOutput::set_foreground(c);
    }
    std::expected<bool, IoError> reset() override {
        if (fails(Call::Reset)) {
            return std::unexpected(broken_pipe);
        }
        return RecordingOutput::reset();
    }

    bool failed = false;
    int calls_after_failure = 0;

private:
    bool fails(Call call) {
        if (failed) {
            ++calls_after_failure;
            return false;
        }
        if (call == failing_ && seen_++ == fail_at_) {
            failed = true;
            return true;
        }
        return false;
    }

    Call failing_;
    int fail_at_;
    int seen_ = 0;
};

} // namespace console_test
