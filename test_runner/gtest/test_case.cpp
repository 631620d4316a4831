#include "test_runner/gtest/test_case.hpp"

#include "test_runner/gtest/assertions.hpp"
#include "test_runner/gtest/case_end.hpp"
#include "test_runner/gtest/case_state.hpp"
#include "test_runner/gtest/fixture_case.hpp"
#include "test_runner/gtest/front_end.hpp"
#include "test_runner/run/capture.hpp"
#include "test_runner/run/case_skip.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <string_view>

namespace testing {

namespace detail {

namespace {
// One per thread, so cases on different workers never see each other's flags. A thread that a test
// starts itself has its own copy, and a failure noted there does not show in the case's
// HasFailure.
thread_local CaseState state_of_thread;

// The type behind an exception_ptr can only be found by rethrowing it. The pointer must not be
// null, which is why run() tests it first.
bool is_skip(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const test_runner::CaseSkipped&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Marks the set-up that many cases share, whose properties belong to none of them.
struct SharedSetUpScope {
    bool outer = state_of_thread.in_shared_set_up;
    SharedSetUpScope() { state_of_thread.in_shared_set_up = true; }
    SharedSetUpScope(const SharedSetUpScope&) = delete;
    SharedSetUpScope& operator=(const SharedSetUpScope&) = delete;
    ~SharedSetUpScope() { state_of_thread.in_shared_set_up = outer; }
};

// The attributes of a case's entry that GoogleTest keeps for itself, in its order.
constexpr std::array<std::string_view, 8> reserved_keys = {
    "classname", "name", "status", "time", "type_param", "value_param", "file", "line"};

// Runs the suite's set-up before its first case, once, whichever worker gets there first;
// the other cases of the suite wait for it. A failure in it fails that first case; a skip in it
// skips every case of the suite, each with the reason.
void set_up_suite_once(SuiteState& suite) {
    {
        const std::lock_guard lock(suite.mutex);
        if (!suite.set_up_done) {
            suite.set_up_done = true;
            front_end().suite_set_up(suite);
            if (suite.set_up != nullptr) {
                const SharedSetUpScope shared;
                try {
                    suite.set_up();
                } catch (const test_runner::CaseSkipped& skip) {
                    suite.set_up_skipped = true;
                    suite.skip_reason = std::string(skip.message());
                }
                if (state_of_thread.skip_pending && !suite.set_up_skipped) {
                    suite.set_up_skipped = true;
                    suite.skip_reason = *state_of_thread.pending_skip_reason;
                }
            }
        }
    }
    if (suite.set_up_skipped) {
        note_skip();
        test_runner::skip_case(suite.skip_reason);
    }
}
} // namespace

CaseState& case_state() { return state_of_thread; }

void record_property(const std::string& key, const std::string& value, const SourcePlace& where) {
    const test_runner::ThreadFailuresHandle& failures = test_runner::current_thread_failures();
    if (!failures || state_of_thread.in_shared_set_up) {
        return;
    }
    if (std::find(reserved_keys.begin(), reserved_keys.end(), key) != reserved_keys.end()) {
        std::string names;
        for (std::size_t i = 0; i < reserved_keys.size(); ++i) {
            names += i == 0 ? "" : ", ";
            names += i + 1 == reserved_keys.size() ? "and '" : "'";
            names += reserved_keys[i];
            names += "'";
        }
        Failure::at(FailureKind::NonFatal, "Failed", where.file, static_cast<int>(where.line)) =
            Message() << "Reserved key used in RecordProperty(): " << key << " (" << names
                      << " are reserved by Google Test)";
        return;
    }
    failures->record_property(key, value);
}

void note_failure(bool fatal) {
    (fatal ? state_of_thread.fatal_failure : state_of_thread.nonfatal_failure) = true;
    state_of_thread.fatal_failures += fatal ? 1 : 0;
}

void note_skip() { state_of_thread.skipped = true; }

void note_first_failure(std::string message) {
    if (state_of_thread.first_failure != nullptr && state_of_thread.first_failure->empty()) {
        *state_of_thread.first_failure = std::move(message);
    }
}

void note_pending_skip(std::string reason) {
    state_of_thread.skip_pending = true;
    if (state_of_thread.pending_skip_reason != nullptr) {
        *state_of_thread.pending_skip_reason = std::move(reason);
    }
}

// GoogleTest's line for a skipped case is what tools look for in a case's output (CMake's
// GoogleTest module reads it as CTest's "Skipped"), so the front end writes it too.
test_runner::CaseReturn FixtureCase::run() const {
    try {
        return run_fixture();
    } catch (const test_runner::CaseSkipped&) {
        front_end().note_skipped(info_.full_name());
        throw;
    }
}

test_runner::CaseReturn FixtureCase::run_fixture() const {
    const CaseState outer = state_of_thread;
    std::string pending_skip_reason;
    std::string first_failure;
    state_of_thread = CaseState{&info_};
    state_of_thread.pending_skip_reason = &pending_skip_reason;
    state_of_thread.first_failure = &first_failure;
    struct Restore {
        CaseState outer;
        ~Restore() { state_of_thread = outer; }
    } restore{outer};

    {
        const SharedSetUpScope shared;
        front_end().set_up_environments_once();
    }
    if (const auto* skip = front_end().environment_skip()) {
        note_skip();
        test_runner::skip_case(*skip);
    }
    if (suite_ != nullptr) {
        set_up_suite_once(*suite_);
    }
    // GoogleTest's order: SetUp, the body unless SetUp failed fatally or skipped, TearDown
    // whatever happened, then the destructor. The first failure is the case's.
    std::exception_ptr first;
    {
        const CaseEndScope end_hooks;
        const std::unique_ptr<Test> test(make_());
        try {
            test->SetUp();
            // A fatal failure or a skip in SetUp that returned instead of unwinding.
            if (!state_of_thread.fatal_failure && !state_of_thread.skip_pending) {
                test->TestBody();
            }
        } catch (...) {
            first = std::current_exception();
        }
        try {
            test->TearDown();
        } catch (...) {
            if (!first || is_skip(first)) {
                first = std::current_exception();
            }
        }
    }
    // The case's failed checks, those of threads that it started included.
    const test_runner::ThreadFailuresHandle& failures = test_runner::current_thread_failures();
    const bool failed = failures && failures->failed_checks() > 0;
    if (first && !(failed && is_skip(first))) {
        std::rethrow_exception(first);
    }
    // Failed checks that let the case go on end it here, as a panic with the first one's
    // message whose report the check wrote already.
    if (failed) {
        throw test_runner::Panic(std::move(first_failure));
    }
    if (state_of_thread.skip_pending) {
        test_runner::skip_case(std::move(pending_skip_reason));
    }
    return {};
}

SuiteState* suite_state(const char* suite, void (*set_up)(), void (*tear_down)()) {
    if (set_up == nullptr && tear_down == nullptr) {
        return nullptr;
    }
    // Registration runs during static initialisation, on one thread.
    static std::map<std::string, std::unique_ptr<SuiteState>, std::less<>> states;
    auto found = states.find(suite);
    if (found == states.end()) {
        found = states.emplace(std::string(suite), nullptr).first;
    }
    auto& state = found->second;
    if (!state) {
        state = std::make_unique<SuiteState>();
        state->name = suite;
        state->set_up = set_up;
        state->tear_down = tear_down;
    }
    return state.get();
}

void add_case(std::string name, TestInfo info, CaseFactory make, SuiteState* suite,
              SourcePlace where, std::size_t name_offset) {
    auto body = std::make_unique<FixtureCase>(std::move(info), std::move(make), suite);
    test_runner::TestDescriptor descriptor;
    // Views of the body's own names: a registration copies no text of its own.
    const std::string_view suite_name = body->info().test_suite_name();
    const std::string_view case_name = body->info().name();
    // GoogleTest's rule: a name part that starts with DISABLED_, also after an instantiation's
    // prefix ("Prefix/DISABLED_Suite") or in a pattern's name.
    const auto disabled = [](std::string_view part) {
        return part.starts_with("DISABLED_") || part.find("/DISABLED_") != std::string::npos;
    };
    if (disabled(suite_name) || disabled(case_name)) {
        descriptor.ignore = true;
    }
    // Unit: the JUnit class name is then the suite part of the name.
    descriptor.case_kind = test_runner::CaseKind::Unit;
    descriptor.source_path = where.file;
    descriptor.start_line = where.line;
    descriptor.start_col = where.column + name_offset;
    descriptor.end_line = where.line;
    descriptor.end_col = descriptor.start_col + suite_name.size();
    // The body keeps its names for the whole process, where they never move.
    descriptor.suite = suite_name;
    front_end().add_case(std::move(descriptor), std::move(name), std::move(body));
}

void add_simple_case(const char* suite, const char* name, TestFactory make,
                     SuiteState* (*state)(const char*), SourcePlace where) {
    add_case(std::string(suite) + "::" + name, TestInfo(suite, name, {}, {}), make, state(suite),
             where, 5);
}

void add_deferred_registration(void (*registration)()) { front_end().add_deferred(registration); }

} // namespace detail

Test::Test() = default;
Test::~Test() = default;
void Test::SetUp() {}
void Test::TearDown() {}

bool Test::HasFatalFailure() { return detail::case_state().fatal_failure; }
bool Test::HasNonfatalFailure() { return detail::case_state().nonfatal_failure; }
bool Test::HasFailure() { return HasFatalFailure() || HasNonfatalFailure(); }
bool Test::IsSkipped() { return detail::case_state().skipped; }

TestInfo::TestInfo(std::string suite, std::string name, std::string type_param,
                   std::string value_param)
    : suite_(std::move(suite)), name_(std::move(name)), type_param_(std::move(type_param)),
      value_param_(std::move(value_param)) {}

UnitTest* UnitTest::GetInstance() {
    static UnitTest instance;
    return &instance;
}

const TestInfo* UnitTest::current_test_info() const { return detail::case_state().info; }

int UnitTest::random_seed() const { return detail::front_end().random_seed(); }

Environment* AddGlobalTestEnvironment(Environment* environment) {
    detail::front_end().add_environment(environment);
    return environment;
}

} // namespace testing
