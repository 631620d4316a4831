/*
 * Runs a death check's statement in a new child of the same executable and works out from a
 * message channel how far it got. The parent passes the check's number and the case's name in an
 * environment variable and waits in run_child. The child launches that case through
 * run_death_child, and the DeathCheck whose number matches reports before and after its statement.
 * Both processes must therefore number a case's checks alike.
 */
#include "test_runner/run/death_test.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/run/capture.hpp"
#include "test_runner/run/case_execution.hpp"
#include "test_runner/run/crash_report.hpp"

#include <charconv>
#include <cstdlib>
#include <optional>

namespace test_runner::death {

namespace {

constexpr const char* target_variable = "TEST_RUNNER_DEATH_TEST";
constexpr const char* channel_variable = "TEST_RUNNER_DEATH_CHANNEL";
// The child's own status when the statement did not end it; the channel tells the parent why.
constexpr int not_ended_status = 101;

// Which check of which case the child runs: "<index> <case name>".
struct Target {
    std::uint64_t index = 0;
    std::string case_name;
};

// Parsed on the first call and kept for the process. "2 opens a file" gives index 2 and the name
// "opens a file": only the first space separates, so names may hold spaces. An unset or malformed
// value gives nullopt, and the process acts as an ordinary runner.
const std::optional<Target>& child_target() {
    static const std::optional<Target> target = []() -> std::optional<Target> {
        const char* value = std::getenv(target_variable);
        if (value == nullptr) {
            return std::nullopt;
        }
        const std::string_view text(value);
        Target parsed;
        const auto [end, ec] =
            std::from_chars(text.data(), text.data() + text.size(), parsed.index);
        if (ec != std::errc{} || end == text.data() + text.size() || *end != ' ') {
            return std::nullopt;
        }
        parsed.case_name = std::string(end + 1, text.data() + text.size());
        return parsed;
    }();
    return target;
}

void tell_parent(std::string_view what) {
    if (const char* channel = std::getenv(channel_variable)) {
        platform::write_child_channel(channel, what);
    }
}

} // namespace

// With target 2, a check numbered 1 gets Skip and the one numbered 2 gets RunStatement. Without a
// target the role stays Evaluate.
DeathCheck::DeathCheck() {
    const ThreadFailuresHandle& failures = current_thread_failures();
    index_ = failures ? failures->next_death_check() : 0;
    if (const auto& target = child_target()) {
        role_ = index_ == target->index ? Role::RunStatement : Role::Skip;
    }
}

void DeathCheck::statement_begins() const { death::statement_begins(); }

void DeathCheck::statement_ended(bool threw) const { death::statement_ended(threw); }

ChildOutcome DeathCheck::run_child() const { return death::run_child(index_); }

void statement_begins() { tell_parent("S"); }

void statement_ended(bool threw) {
    tell_parent(threw ? "T" : "R");
    platform::exit_process(not_ended_status);
}

ChildOutcome run_child(std::uint64_t index) {
    ChildOutcome outcome;
    const auto name = running_case_name();
    if (!name) {
        outcome.problem = "a death check runs only inside a test";
        return outcome;
    }
    auto ran = platform::run_own_executable(
        {}, {{target_variable, std::to_string(index) + " " + std::string(*name)}},
        channel_variable);
    if (!ran) {
        outcome.problem = std::move(ran.error());
        return outcome;
    }
    outcome.end = ChildEnd{ran->end.signalled, ran->end.code};
    outcome.error_output = std::move(ran->error_output);
    // The letters arrive in order, so S alone means that nothing ran after the statement: it ended
    // the process. Without a leading S, reached stays Not, though end and error_output are filled
    // in.
    if (ran->channel.starts_with("S")) {
        outcome.reached = ran->channel == "ST"   ? Reached::Threw
                          : ran->channel == "SR" ? Reached::Returned
                                                 : Reached::Died;
    }
    return outcome;
}

bool is_death_child() { return child_target().has_value(); }

// Call only when is_death_child() is true: the target is dereferenced unchecked.
void run_death_child(Registry registry) {
    const Target& target = *child_target();
    for (const TestDescriptor& descriptor : registry) {
        if (descriptor.name != target.case_name) {
            continue;
        }
        LaunchSettings settings;
        settings.no_capture = true;
        if (const auto stack_size = worker_stack_size()) {
            settings.stack_size = *stack_size;
        }
        const auto results = std::make_shared<ResultsChannel>();
        TestDescriptor runnable = descriptor;
        // The parent came to the check inside this case, so the child must run it even when it is
        // marked ignored.
        runnable.ignore = false;
        auto worker = launch_case(settings, false, 0, runnable, results);
        // Without this wait the exit below would cut the case off before its statement.
        if (worker && *worker) {
            (void)(*worker)->join();
        }
        break;
    }
    // The case ended, or is not there, without the check's statement ending the process.
    platform::exit_process(not_ended_status);
}

} // namespace test_runner::death
