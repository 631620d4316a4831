#pragma once

// The front end's own record of a process: the GoogleTest cases it registered (with their
// GoogleTest names, for --gtest_filter), the registrations that wait for RUN_ALL_TESTS, the
// environments, the suites whose set-up ran, and the arguments InitGoogleTest left.

#include "test_runner/gtest/fixture_case.hpp"
#include "test_runner/gtest/listing.hpp"
#include "test_runner/run/run_end.hpp"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing::detail {

class FrontEnd {
public:
    void add_case(test_runner::TestDescriptor descriptor, std::string name,
                  std::unique_ptr<FixtureCase> body);
    void add_deferred(void (*registration)());
    void add_environment(Environment* environment);
    // Called under the suite's lock when its set-up runs, so that the run's end tears it down.
    void suite_set_up(SuiteState& suite);
    // Sets the environments up before the first case that runs (on its thread); the others
    // wait for it.
    void set_up_environments_once();
    // Once the environments are set up: the reason for which every case skips when one of them
    // failed or skipped, else null.
    const std::string* environment_skip() const;

    // A case that ended skipped, by its GoogleTest name: the run's end lists it as GoogleTest
    // does.
    void note_skipped(std::string name);

    void set_arguments(std::vector<std::string> arguments);
    // A suite (an empty case name) or one case that runs beside no other case.
    void mark_runs_alone(std::string suite, std::string name);
    // --gtest_parallel's value: which cases may run at the same time.
    void set_parallel(std::string value);
    int run();
    // GoogleTest's random seed of this run, fixed once the run starts.
    int random_seed();

private:
    std::vector<test_runner::RunEndFailure> tear_down();
    // The cases that --gtest_filter keeps, in the given order, marked as mark_runs_alone asks;
    // with their GoogleTest names for a listing when one is asked for.
    std::vector<test_runner::TestDescriptor>
    select(const std::vector<test_runner::TestDescriptor>& ordered,
           std::vector<ListedCase>* listed) const;
    int run_once(test_runner::Registry registered);
    int run_repeated(test_runner::Registry registered);

    std::vector<void (*)()> deferred_;
    std::vector<std::unique_ptr<Environment>> environments_;
    std::atomic<bool> environments_set_up_{false};
    std::mutex environment_mutex_;
    std::size_t environments_to_tear_down_ = 0;
    std::optional<std::string> environment_skip_;
    std::vector<test_runner::RunEndFailure> environment_failures_;
    std::mutex set_up_mutex_;
    std::vector<SuiteState*> set_up_suites_;
    std::mutex skipped_mutex_;
    std::vector<std::string> skipped_;
    std::vector<std::pair<std::string, std::string>> runs_alone_;
    std::optional<std::string> parallel_;
    std::vector<std::string> arguments_;
    bool has_arguments_ = false;
    std::atomic<int> random_seed_{0};
};

FrontEnd& front_end();

} // namespace testing::detail
