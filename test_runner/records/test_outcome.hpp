#pragma once

#include "test_runner/records/case_properties.hpp"
#include "test_runner/records/durations.hpp"
#include "test_runner/records/test_descriptor.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace test_runner {

// The result kind of one finished case; message is read only for FailedWithMessage.
struct TestOutcome {
    enum class Kind : std::uint8_t { Ok, Failed, FailedWithMessage, Ignored, TimeLimitExceeded };

    Kind kind = Kind::Ok;
    std::string message;
    // The case ended the process (a fault, or an exit before the run finished): a failure
    // that the timeline shows in a colour of its own.
    bool crashed = false;
    // What the case recorded for the reports that show it; empty for a native case.
    CaseProperties properties{};

    static TestOutcome ok() { return {Kind::Ok, {}, false, {}}; }
    static TestOutcome failed() { return {Kind::Failed, {}, false, {}}; }
    static TestOutcome failed_with_message(std::string m) {
        return {Kind::FailedWithMessage, std::move(m), false, {}};
    }
    static TestOutcome ignored() { return {Kind::Ignored, {}, false, {}}; }
    static TestOutcome time_limit_exceeded() { return {Kind::TimeLimitExceeded, {}, false, {}}; }
    static TestOutcome crash() { return {Kind::Failed, {}, true, {}}; }

    // Failed, FailedWithMessage and TimeLimitExceeded count as failures of the run.
    bool is_failure() const {
        return kind == Kind::Failed || kind == Kind::FailedWithMessage ||
               kind == Kind::TimeLimitExceeded;
    }
    friend bool operator==(const TestOutcome&, const TestOutcome&) = default;
};

// What a case's worker hands back to the runner's thread over the results channel.
struct CaseResult {
    std::uint64_t case_id = 0;
    TestDescriptor descriptor;
    TestOutcome outcome;
    std::optional<Duration> exec_time; // only with timing on; never for ignored cases
    std::string output;                // captured bytes; empty without capture
};

} // namespace test_runner
