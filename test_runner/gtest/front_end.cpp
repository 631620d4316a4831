#include "test_runner/gtest/front_end.hpp"

#include "test_runner/gtest/case_order.hpp"
#include "test_runner/gtest/flags.hpp"
#include "test_runner/gtest/listing.hpp"
#include "test_runner/gtest/outside_cases.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/run/run_end.hpp"
#include "test_runner/run/run_policy.hpp"

#include "gtest/test_runner_marks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>
#include <unordered_map>

namespace testing::detail {

FrontEnd& front_end() {
    static FrontEnd instance;
    return instance;
}

void FrontEnd::add_case(test_runner::TestDescriptor descriptor, std::string name,
                        std::unique_ptr<FixtureCase> body) {
    test_runner::CaseRegistry::instance().add_owned(std::move(descriptor), std::move(name),
                                                    std::move(body));
}

void FrontEnd::add_deferred(void (*registration)()) { deferred_.push_back(registration); }

void FrontEnd::add_environment(Environment* environment) {
    environments_.emplace_back(environment);
}

void FrontEnd::suite_set_up(SuiteState& suite) {
    const std::lock_guard lock(set_up_mutex_);
    set_up_suites_.push_back(&suite);
}

void FrontEnd::note_skipped(std::string name) {
    const std::lock_guard lock(skipped_mutex_);
    skipped_.push_back(std::move(name));
}

void FrontEnd::set_arguments(std::vector<std::string> arguments) {
    arguments_ = std::move(arguments);
    has_arguments_ = true;
}

void FrontEnd::mark_runs_alone(std::string suite, std::string name) {
    runs_alone_.emplace_back(std::move(suite), std::move(name));
}

void FrontEnd::set_parallel(std::string value) { parallel_ = std::move(value); }

namespace {

// Whether a mark names the case: a parameterised suite's instantiations ("Prefix/Suite") and
// values ("Name/0") are covered by the names written in TEST_P.
bool mark_covers(const std::pair<std::string, std::string>& mark, const TestInfo& info) {
    const std::string_view suite = info.test_suite_name();
    const std::string_view name = info.name();
    const auto names = [](std::string_view full, std::string_view marked, bool prefix_part) {
        if (full == marked) {
            return true;
        }
        if (full.size() <= marked.size()) {
            return false;
        }
        return prefix_part ? full.ends_with(marked) && full[full.size() - marked.size() - 1] == '/'
                           : full.starts_with(marked) && full[marked.size()] == '/';
    };
    return names(suite, mark.first, true) &&
           (mark.second.empty() || names(name, mark.second, false));
}

} // namespace

// What the environments' set-ups print joins the output of the case that set them up; a
// failure is the run's, reported when the run ends, and every case skips for it (as GoogleTest
// skips every test after a failed global set-up).
void FrontEnd::set_up_environments_once() {
    if (environments_set_up_.load(std::memory_order_acquire)) {
        return;
    }
    const std::lock_guard lock(environment_mutex_);
    if (environments_set_up_.load(std::memory_order_relaxed)) {
        return;
    }
    // Marked done only once the set-ups returned: until then the other cases wait on the lock.
    struct MarkDone {
        std::atomic<bool>& done;
        ~MarkDone() { done.store(true, std::memory_order_release); }
    } mark_done{environments_set_up_};
    for (const auto& environment : environments_) {
        // Torn down even when its set-up failed, as GoogleTest does.
        ++environments_to_tear_down_;
        OutsideResult result =
            run_outside_cases([&] { environment->SetUp(); }, "Environment::SetUp()");
        if (result.failed) {
            environment_failures_.push_back({"Environment::SetUp", std::move(result.output)});
            environment_skip_ = "Environment::SetUp failed";
        } else {
            std::cout << result.output << std::flush;
            if (result.skipped && !environment_skip_) {
                environment_skip_ = std::move(result.skip_reason);
            }
        }
    }
}

const std::string* FrontEnd::environment_skip() const {
    return environment_skip_ ? &*environment_skip_ : nullptr;
}

// Suites in the order their set-up ran, then the environments in reverse order. What a
// successful one prints goes to standard error (standard output may be carrying a JSON or JUnit
// document); a failed one is reported as a failed case of its name, with what it printed.
std::vector<test_runner::RunEndFailure> FrontEnd::tear_down() {
    std::vector<test_runner::RunEndFailure> failures = std::move(environment_failures_);
    {
        const std::lock_guard lock(skipped_mutex_);
        std::string lines;
        for (const std::string& name : skipped_) {
            lines += "[  SKIPPED ] " + name + "\n";
        }
        std::cerr << lines << std::flush;
    }
    const auto settle = [&](OutsideResult result, std::string name) {
        if (result.failed) {
            failures.push_back({std::move(name), std::move(result.output)});
        } else {
            std::cerr << result.output << std::flush;
        }
    };
    for (SuiteState* suite : set_up_suites_) {
        if (suite->tear_down != nullptr) {
            settle(
                run_outside_cases(suite->tear_down, "TearDownTestSuite() of suite " + suite->name),
                suite->name + "::TearDownTestSuite");
        }
    }
    for (std::size_t i = environments_to_tear_down_; i-- > 0;) {
        settle(run_outside_cases([&] { environments_[i]->TearDown(); }, "Environment::TearDown()"),
               "Environment::TearDown");
    }
    return failures;
}

int FrontEnd::random_seed() {
    int seed = random_seed_.load(std::memory_order_relaxed);
    if (seed != 0) {
        return seed;
    }
    // GoogleTest's rule: the flag, or the time in milliseconds when it is 0, folded into
    // 1..99999 so that it is easy to type back.
    constexpr unsigned max_seed = 99999;
    const auto raw =
        FLAGS_gtest_random_seed != 0
            ? static_cast<unsigned>(FLAGS_gtest_random_seed)
            : static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
    seed = static_cast<int>((raw - 1U) % max_seed + 1);
    int expected = 0;
    return random_seed_.compare_exchange_strong(expected, seed) ? seed : expected;
}

std::vector<test_runner::TestDescriptor>
FrontEnd::select(const std::vector<test_runner::TestDescriptor>& ordered,
                 std::vector<ListedCase>* listed) const {
    std::vector<test_runner::TestDescriptor> selected;
    // GoogleTest's default filter, "*", keeps every case; an empty one keeps none.
    const bool filtering = FLAGS_gtest_filter != "*";
    for (const test_runner::TestDescriptor& descriptor : ordered) {
        const auto* gtest_case = dynamic_cast<const FixtureCase*>(descriptor.body);
        // Names are made only where a filter or a listing reads them.
        const std::string name = !filtering && listed == nullptr ? std::string()
                                 : gtest_case != nullptr         ? gtest_case->info().full_name()
                                                                 : std::string(descriptor.name);
        if (filtering && !filter_matches(FLAGS_gtest_filter, name)) {
            continue;
        }
        selected.push_back(descriptor);
        if (listed != nullptr && gtest_case != nullptr) {
            const TestInfo& info = gtest_case->info();
            listed->push_back({info.test_suite_name(), info.name(),
                               info.type_param() != nullptr ? info.type_param() : "",
                               info.value_param() != nullptr ? info.value_param() : ""});
        } else if (listed != nullptr) {
            listed->push_back({std::string(descriptor.suite), name, {}, {}});
        }
        for (const auto& mark : runs_alone_) {
            if (gtest_case != nullptr && mark_covers(mark, gtest_case->info())) {
                selected.back().overlap = test_runner::Overlap::Exclusive;
            }
        }
    }
    return selected;
}

int FrontEnd::run() {
    apply_flag_variables();
    (void)random_seed();
    for (void (*registration)() : deferred_) {
        registration();
    }
    deferred_.clear();
    test_runner::add_run_end_hook([this] { return tear_down(); });

    // GoogleTest runs a suite's cases one after another, and suites rely on it; cases share
    // threads as they share GoogleTest's one thread.
    std::optional<test_runner::Parallelism> parallel;
    if (parallel_) {
        parallel = test_runner::parse_parallelism(*parallel_);
        if (!parallel) {
            std::cerr << "error: --gtest_parallel must be all, suites or none (was " << *parallel_
                      << ")\n"
                      << std::flush;
            test_runner::platform::exit_process(101);
        }
    }
    test_runner::set_suite_run_policy({test_runner::Parallelism::Processes, true}, parallel);
    // Bazel's filter is GoogleTest's default filter, read with the flags' variables.
    test_runner::set_engine_filter_read_by_suite();

    const test_runner::Registry registered =
        test_runner::CaseRegistry::instance().cases_in_registration_order();
    if (FLAGS_gtest_list_tests) {
        // GoogleTest's listing, which tools parse, in place of the runner's; never shuffled.
        std::vector<ListedCase> listed;
        (void)select(gtest_order(registered, std::nullopt), &listed);
        if (auto written = test_runner::platform::write_stdout(gtest_listing(listed)); !written) {
            (void)test_runner::platform::write_stderr(
                "error: io error when listing tests: " + written.error().message + "\n");
            test_runner::platform::exit_process(101);
        }
        return 0;
    }
    return FLAGS_gtest_repeat == 1 ? run_once(registered) : run_repeated(registered);
}

// GoogleTest's repetitions, each in a child process that runs the whole selection once and
// reports it as a run of its own: the same cases every time, a new shuffle seed for each when
// shuffling. The run fails when any repetition failed.
int FrontEnd::run_repeated(test_runner::Registry registered) {
    bool failed = false;
    for (int i = 0; FLAGS_gtest_repeat < 0 || i != FLAGS_gtest_repeat; ++i) {
        std::cout << std::flush;
        std::cerr << "\nRepeating all tests (iteration " << i + 1 << ") . . .\n\n" << std::flush;
        std::fflush(nullptr);
        const std::int64_t child = test_runner::platform::fork_process();
        if (child < 0) {
            std::cerr << "error: --gtest_repeat runs each repetition in a child process, which "
                         "cannot be made here\n"
                      << std::flush;
            test_runner::platform::exit_process(101);
        }
        if (child == 0) {
            test_runner::platform::exit_process(run_once(registered));
        }
        const test_runner::platform::ProcessEnd end = test_runner::platform::wait_for_child(child);
        failed = failed || end.signalled || end.code != 0;
        if (FLAGS_gtest_shuffle) {
            random_seed_.store(next_random_seed(random_seed()), std::memory_order_relaxed);
        }
    }
    return failed ? 101 : 0;
}

int FrontEnd::run_once(test_runner::Registry registered) {
    std::optional<std::uint32_t> seed;
    if (FLAGS_gtest_shuffle) {
        seed = static_cast<std::uint32_t>(random_seed());
        std::cerr << "Note: Randomizing tests' orders with a seed of " << *seed << " .\n"
                  << std::flush;
    }
    const std::vector<test_runner::TestDescriptor> selected =
        select(gtest_order(registered, seed), nullptr);

    std::vector<std::string> flags;
    if (FLAGS_gtest_also_run_disabled_tests) {
        flags.emplace_back("--include-ignored");
    }
    if (FLAGS_gtest_fail_fast) {
        // The runner's --fail-fast is a development-channel option; GoogleTest's flag is not.
        if (std::find(arguments_.begin(), arguments_.end(), "unstable-options") ==
            arguments_.end()) {
            flags.emplace_back("-Z");
            flags.emplace_back("unstable-options");
        }
        test_runner::platform::set_env_text("TEST_RUNNER_DEV_CHANNEL", "1");
        flags.emplace_back("--fail-fast");
    }
    if (FLAGS_gtest_color == "yes" || FLAGS_gtest_color == "true" || FLAGS_gtest_color == "t" ||
        FLAGS_gtest_color == "1") {
        flags.emplace_back("--color=always");
    } else if (FLAGS_gtest_color == "no" || FLAGS_gtest_color == "false" ||
               FLAGS_gtest_color == "f" || FLAGS_gtest_color == "0") {
        flags.emplace_back("--color=never");
    }
    std::vector<std::string> arguments = arguments_;
    if (!has_arguments_) {
        if (flags.empty()) {
            return test_runner::run_main(selected);
        }
        // Without InitGoogleTest the runner reads the process's command line itself; the flags
        // that variables set still apply.
        auto process = test_runner::platform::process_arguments();
        arguments = process ? std::move(*process) : std::vector<std::string>{};
    }
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return test_runner::run_main(selected, static_cast<int>(arguments.size()), argv.data());
}

} // namespace testing::detail

namespace testing {

bool detail::mark_runs_alone(const char* suite, const char* name) {
    front_end().mark_runs_alone(suite, name != nullptr ? name : "");
    return true;
}

int UnitTest::Run() { return detail::front_end().run(); }

} // namespace testing
