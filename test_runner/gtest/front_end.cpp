#include "test_runner/gtest/front_end.hpp"

#include "test_runner/gtest/flags.hpp"
#include "test_runner/run/run_end.hpp"

#include <chrono>
#include <exception>
#include <iostream>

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

void FrontEnd::set_arguments(std::vector<std::string> arguments) {
    arguments_ = std::move(arguments);
    has_arguments_ = true;
}

namespace {

// Runs one set-up or tear-down outside every case; its failure reports are already written.
template <class F> bool outside_cases(const F& function) {
    try {
        function();
        return true;
    } catch (const test_runner::Panic&) {
        return false;
    } catch (const std::exception& e) {
        std::cerr << "error: C++ exception with description \"" << e.what()
                  << "\" thrown outside the cases\n";
        return false;
    } catch (...) {
        std::cerr << "error: unknown C++ exception thrown outside the cases\n";
        return false;
    }
}

} // namespace

void FrontEnd::set_up_environments_once() {
    if (environments_set_up_.load(std::memory_order_acquire)) {
        return;
    }
    const std::lock_guard lock(environment_mutex_);
    if (environments_set_up_.load(std::memory_order_relaxed)) {
        return;
    }
    // Marked done only once the set-ups returned (or one failed): until then the other cases
    // wait on the lock.
    struct MarkDone {
        std::atomic<bool>& done;
        ~MarkDone() { done.store(true, std::memory_order_release); }
    } mark_done{environments_set_up_};
    for (const auto& environment : environments_) {
        environment->SetUp();
        ++environments_to_tear_down_;
    }
}

// Suites in the order their set-up ran, then the environments in reverse order. What they
// print, failure reports included, goes to standard error: standard output may be carrying a
// JSON or JUnit document.
bool FrontEnd::tear_down() {
    const auto buffer = std::make_shared<test_runner::CaptureBuffer>();
    const bool succeeded = tear_down_into(buffer);
    std::cerr << buffer->take() << std::flush;
    return succeeded;
}

bool FrontEnd::tear_down_into(const test_runner::CaptureTarget& buffer) {
    const test_runner::CaptureScope scope(buffer);
    bool succeeded = true;
    for (SuiteState* suite : set_up_suites_) {
        if (suite->tear_down != nullptr) {
            succeeded = outside_cases(suite->tear_down) && succeeded;
        }
    }
    for (std::size_t i = environments_to_tear_down_; i-- > 0;) {
        succeeded = outside_cases([&] { environments_[i]->TearDown(); }) && succeeded;
    }
    return succeeded;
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

int FrontEnd::run() {
    (void)random_seed();
    for (void (*registration)() : deferred_) {
        registration();
    }
    deferred_.clear();
    test_runner::add_run_end_hook([this] { return tear_down(); });

    const test_runner::Registry registered = test_runner::CaseRegistry::instance().cases();
    std::vector<test_runner::TestDescriptor> selected;
    const bool filtering = FLAGS_gtest_filter != "*" && !FLAGS_gtest_filter.empty();
    if (filtering) {
        for (const test_runner::TestDescriptor& descriptor : registered) {
            const auto* gtest_case = dynamic_cast<const FixtureCase*>(descriptor.body);
            const std::string name = gtest_case != nullptr ? gtest_case->info().full_name()
                                                           : std::string(descriptor.name);
            if (filter_matches(FLAGS_gtest_filter, name)) {
                selected.push_back(descriptor);
            }
        }
    }
    const test_runner::Registry registry = filtering ? test_runner::Registry(selected) : registered;

    std::vector<std::string> arguments = has_arguments_ ? arguments_ : std::vector<std::string>{};
    if (!has_arguments_) {
        return test_runner::run_main(registry);
    }
    if (FLAGS_gtest_also_run_disabled_tests) {
        arguments.emplace_back("--include-ignored");
    }
    if (FLAGS_gtest_list_tests) {
        arguments.emplace_back("--list");
    }
    if (FLAGS_gtest_fail_fast) {
        arguments.emplace_back("--fail-fast");
    }
    if (FLAGS_gtest_color == "yes" || FLAGS_gtest_color == "true" || FLAGS_gtest_color == "t" ||
        FLAGS_gtest_color == "1") {
        arguments.emplace_back("--color=always");
    } else if (FLAGS_gtest_color == "no" || FLAGS_gtest_color == "false" ||
               FLAGS_gtest_color == "f" || FLAGS_gtest_color == "0") {
        arguments.emplace_back("--color=never");
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return test_runner::run_main(registry, static_cast<int>(arguments.size()), argv.data());
}

} // namespace testing::detail

namespace testing {

int UnitTest::Run() { return detail::front_end().run(); }

} // namespace testing
