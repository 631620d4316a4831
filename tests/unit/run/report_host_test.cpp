// The report host's notice of a case that runs long in worker processes. Each run happens in
// a child of its own: the host watches termination requests and starts processes, which this
// executable's other tests should not share.

#include "test_runner/run/report_host.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32

namespace {

using namespace std::chrono_literals;
using test_runner::TestDescriptor;

// Each event of one case, one line each.
class CaseEvents final : public test_runner::Reporter {
public:
    // Discovery and the start of the run leave no trace, since the tests compare only what happens
    // to each case.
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
    test_runner::IoResult case_started(const TestDescriptor& d) override {
        return add("started", d);
    }
    test_runner::IoResult case_timeout(const TestDescriptor& d) override {
        return add("timeout", d);
    }
    test_runner::IoResult case_finished(const TestDescriptor& d, const test_runner::TestOutcome&,
                                        std::optional<test_runner::Duration>, std::string_view,
                                        const test_runner::RunSummary&) override {
        return add("finished", d);
    }
    std::expected<bool, test_runner::IoError>
    run_finished(const test_runner::RunSummary& summary) override {
        // Ignored cases do not count against success.
        return summary.failed == 0;
    }

    // Kept apart because two workers may mix the events of the two cases in any order; only the
    // order within one case is fixed.
    std::string slow;
    std::string quick;

private:
    test_runner::IoResult add(std::string_view event, const TestDescriptor& d) {
        (d.name == "slow" ? slow : quick) += std::string(event) + "\n";
        return {};
    }
};

test_runner::CaseReturn pass() { return {}; }
// Four times the 100 ms limit set below, so the notice falls due well before the case ends.
test_runner::CaseReturn sleepy() {
    std::this_thread::sleep_for(400ms);
    return {};
}

TestDescriptor make(std::string_view name, test_runner::CaseEntry entry) {
    TestDescriptor d;
    d.name = name;
    d.entry = entry;
    d.source_path = "src/x";
    d.start_line = 3;
    d.start_col = 4;
    return d;
}

// Runs both cases in worker processes, telling of a case that runs long after 100 ms; ends
// the process with what each case saw on standard error.
[[noreturn]] void run_in_processes(std::uint64_t workers) {
    // Static, so that the cases and options last until the process ends.
    static const TestDescriptor cases[] = {make("slow", &sleepy), make("quick", &pass)};
    static const test_runner::RunOptions options{};
    test_runner::RunSettings settings;
    settings.worker_count = workers;
    settings.parallel = test_runner::Parallelism::Processes;
    settings.long_running_after = 100ms;
    auto host = test_runner::ReportHost::start(options, cases, settings);
    // Exit code 2 tells a host that could not start from a run that failed, which ends with 1.
    if (!host) {
        std::fputs(host.error().c_str(), stderr);
        std::_Exit(2);
    }
    CaseEvents events;
    const auto passed = host->run(events);
    // The exit assertions match what the child writes to standard error. The stream is unbuffered,
    // so the text is out before _Exit, which need not flush anything.
    std::fputs(("slow:\n" + events.slow + "quick:\n" + events.quick).c_str(), stderr);
    // An error from run and a run with a failed case both give 1, so the tests' expected code 0
    // needs a run that completed and passed.
    std::_Exit(passed && *passed ? 0 : 1);
}

TEST(ReportHost, SeveralWorkersTellOnceOfACaseStillRunningBeforeItsResult) {
    // The matcher built from a string asks for equality, where a bare string would be taken as a
    // regular expression. A second timeout line, or any other text on standard error, therefore
    // fails the test.
    EXPECT_EXIT(run_in_processes(2), testing::ExitedWithCode(0),
                testing::Matcher<const std::string&>(std::string("slow:\n"
                                                                 "started\n"
                                                                 "timeout\n"
                                                                 "finished\n"
                                                                 "quick:\n"
                                                                 "started\n"
                                                                 "finished\n")));
}

TEST(ReportHost, OneWorkerNeverTellsOfACaseThatRunsLong) {
    // The slow case passes the same 100 ms limit here, so the missing timeout line comes from the
    // worker count alone.
    EXPECT_EXIT(run_in_processes(1), testing::ExitedWithCode(0),
                testing::Matcher<const std::string&>(std::string("slow:\n"
                                                                 "started\n"
                                                                 "finished\n"
                                                                 "quick:\n"
                                                                 "started\n"
                                                                 "finished\n")));
}

} // namespace

#endif
