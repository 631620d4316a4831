/*
 * Runs single cases through run_all to check what skip_case does to the outcome. Each case reaches
 * the Outcomes reporter, which keeps what case_finished and run_finished pass to it, and the test
 * compares those fields with a table row. A skip ends the case as Ignored with its reason as the
 * ignore message, unless a check has failed before.
 */
#include "test_runner/run/case_skip.hpp"
#include "test_runner/run/panic.hpp"
#include "test_runner/run/run_loop.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using test_runner::TestDescriptor;
using Kind = test_runner::TestOutcome::Kind;

// Keeps each finished case's outcome and ignore message.
class Outcomes final : public test_runner::Reporter {
public:
    test_runner::IoResult discovery_started() override { return {}; }
    test_runner::IoResult case_discovered(const TestDescriptor&, std::string_view) override {
        return {};
    }
    test_runner::IoResult discovery_finished(const test_runner::ListingSummary&) override {
        return {};
    }
    test_runner::IoResult run_started(std::uint64_t, std::optional<std::uint64_t>) override {
        return {};
    }
    test_runner::IoResult case_started(const TestDescriptor&) override { return {}; }
    test_runner::IoResult case_timeout(const TestDescriptor&) override { return {}; }
    test_runner::IoResult case_finished(const TestDescriptor& d,
                                        const test_runner::TestOutcome& outcome,
                                        std::optional<test_runner::Duration> exec_time,
                                        std::string_view, const test_runner::RunSummary&) override {
        kind = outcome.kind;
        // Copied into an owned string because the descriptor is only lent for the call, while the
        // test reads the message after the run.
        message = d.ignore_message ? std::optional<std::string>(*d.ignore_message) : std::nullopt;
        timed = exec_time.has_value();
        return {};
    }
    std::expected<bool, test_runner::IoError>
    run_finished(const test_runner::RunSummary& summary) override {
        ignored = summary.ignored;
        return summary.failed == 0;
    }

    // Holds the last finished case only, which suffices because each run has one case and a new
    // reporter.
    Kind kind = Kind::Ok;
    std::optional<std::string> message;
    bool timed = false;
    std::uint64_t ignored = 0;
};

// No return statement follows in these entries, so they rely on skip_case not coming back.
test_runner::CaseReturn skips_with_reason() { test_runner::skip_case("needs a network"); }
// An empty reason shows up as no message at all, not as an empty one.
test_runner::CaseReturn skips_without_reason() { test_runner::skip_case({}); }
// The failed check comes first, so the later skip can neither hide it nor leave its reason behind.
test_runner::CaseReturn fails_then_skips() {
    test_runner::report_failed_check("first", {"src/x", 1, 1});
    test_runner::skip_case("too late");
}

struct SkipCase {
    test_runner::CaseEntry entry;
    Kind kind;
    std::optional<std::string> message;
};

TEST(CaseSkip, EndsTheCaseIgnoredWithItsReasonUnlessAFailureCameFirst) {
    const std::vector<SkipCase> cases = {
        {&skips_with_reason, Kind::Ignored, "needs a network"},
        {&skips_without_reason, Kind::Ignored, std::nullopt},
        {&fails_then_skips, Kind::Failed, std::nullopt},
    };
    for (const SkipCase& c : cases) {
        TestDescriptor d;
        d.name = "skipping";
        d.entry = c.entry;
        test_runner::RunOptions options;
        // Timing is turned on so that a missing time tells an ignored case from one that ran.
        options.timing = test_runner::TimingOptions{};
        test_runner::RunSettings settings;
        settings.worker_count = 1;
        Outcomes outcomes;
        const std::vector<TestDescriptor> registry = {d};
        ASSERT_TRUE(test_runner::run_all(options, registry, outcomes, settings).has_value());
        EXPECT_EQ(outcomes.kind, c.kind);
        EXPECT_EQ(outcomes.message, c.message);
        EXPECT_EQ(outcomes.ignored, c.kind == Kind::Ignored ? 1u : 0u);
        // Ignored cases carry no time, as cases ignored before the run do not.
        EXPECT_EQ(outcomes.timed, c.kind != Kind::Ignored);
    }
}

} // namespace
