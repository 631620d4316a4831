/*
 * Runs the statement of a death check in a second process and turns what happened there into a
 * ChildOutcome. In the parent, run_child starts the executable again with the check's place and
 * case name in an environment variable, then reads the exit, the standard error and a short
 * channel text. In the child, run_death_child launches that one case, and each DeathCheck built on
 * the way compares its place with the target to choose its role. The two sides agree only through
 * the target text and the channel letters, so writer and reader must change together.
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

// Which check of which case the child runs: "<count> <line> <file size> <file><case name>".
struct Target {
    std::uint64_t count = 0;
    std::uint32_t line = 0;
    std::string file;
    std::string case_name;
    // Not part of the target text: it comes from channel_variable, and while it is empty
    // tell_parent sends nothing.
    std::string channel;
};

// The number must be followed by a space, which is consumed with it. On failure, overflow
// included, text is left where it was.
template <class Number> bool take_number(std::string_view& text, Number& number) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc{} || end == text.data() + text.size() || *end != ' ') {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
}

std::optional<Target> parse_target(std::string_view text) {
    Target parsed;
    std::size_t file_size = 0;
    if (!take_number(text, parsed.count) || !take_number(text, parsed.line) ||
        !take_number(text, file_size) || file_size > text.size()) {
        return std::nullopt;
    }
    parsed.file = std::string(text.substr(0, file_size));
    parsed.case_name = std::string(text.substr(file_size));
    return parsed;
}

std::string target_text(const CheckPlace& place, std::string_view case_name) {
    return std::to_string(place.count) + " " + std::to_string(place.line) + " " +
           std::to_string(place.file.size()) + " " + std::string(place.file) +
           std::string(case_name);
}

// Read once, and then taken out of the environment: whatever the statement starts (a nested
// suite, a shell) is not a death child. Never destroyed: when the statement calls exit(), the
// case's other threads may still be at their checks while the statics go.
const std::optional<Target>& child_target() {
    static const std::optional<Target>* const target =
        new std::optional<Target>([]() -> std::optional<Target> {
            const auto value = platform::env_bytes(target_variable);
            if (!value) {
                return std::nullopt;
            }
            auto parsed = parse_target(*value);
            if (parsed) {
                parsed->channel = platform::env_bytes(channel_variable).value_or("");
            }
            platform::unset_env(target_variable);
            platform::unset_env(channel_variable);
            return parsed;
        }());
    return *target;
}

void tell_parent(std::string_view what) {
    if (const auto& target = child_target(); target && !target->channel.empty()) {
        platform::write_child_channel(target->channel, what);
    }
}

CheckPlace counted_place(std::string_view file, std::uint32_t line) {
    CheckPlace place{file, line, 0};
    // A thread without a failures record keeps count 0.
    if (const ThreadFailuresHandle& failures = current_thread_failures()) {
        place.count = failures->next_death_check(file, line);
    }
    return place;
}

} // namespace

DeathCheck::DeathCheck(const std::source_location& where)
    : DeathCheck(where.file_name(), where.line()) {}

DeathCheck::DeathCheck(std::string_view file, std::uint32_t line)
    : place_(counted_place(file, line)) {
    if (const auto& target = child_target()) {
        // All three must match: a check in a loop has the same file and line on every pass, and
        // only the count picks out the pass to run. Other checks in the child get Skip, so they
        // neither evaluate nor start children of their own.
        const bool same = place_.count == target->count && place_.line == target->line &&
                          place_.file == target->file;
        role_ = same ? Role::RunStatement : Role::Skip;
    }
}

ChildOutcome DeathCheck::run_child() const { return death::run_child(place_); }

// Sent before the statement runs, since the statement may end the process at any point.
void statement_begins() { tell_parent("S"); }

void statement_left(Leaving how) {
    // The letter has to go out first because exit_process does not return.
    tell_parent(how == Leaving::Threw ? "T" : how == Leaving::Finished ? "R" : "L");
    platform::exit_process(not_ended_status);
}

ChildOutcome run_child(const CheckPlace& place) {
    ChildOutcome outcome;
    const auto name = running_case_name();
    if (!name) {
        outcome.problem = "a death check runs only inside a test";
        return outcome;
    }
    auto ran = platform::run_own_executable({}, {{target_variable, target_text(place, *name)}},
                                            channel_variable);
    if (!ran) {
        outcome.problem = std::move(ran.error());
        return outcome;
    }
    outcome.end = ChildEnd{ran->end.signalled, ran->end.code};
    outcome.error_output = std::move(ran->error_output);
    if (ran->channel.starts_with("S")) {
        // The channel holds the letters in the order sent: "SR" means begun and finished, while
        // "S" alone means the process ended inside the statement. Without an "S", reached stays
        // Not, though the exit and error output are still filled in.
        outcome.reached = ran->channel == "ST"   ? Reached::Threw
                          : ran->channel == "SR" ? Reached::Returned
                          : ran->channel == "SL" ? Reached::Left
                                                 : Reached::Died;
    }
    return outcome;
}

bool is_death_child() { return child_target().has_value(); }

// Call only when is_death_child() is true, as the target is dereferenced unchecked.
void run_death_child(Registry registry) {
    const Target& target = *child_target();
    // A runner that ends, however it ends, takes its death children with it.
    platform::end_with_parent(target.channel);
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
        // Changed on a copy, so that a case marked ignored still runs here.
        runnable.ignore = false;
        auto worker = launch_case(settings, false, 0, runnable, results);
        // Without the join, this thread would go on to exit_process while the case was still
        // running. If no worker came back, the child ends with not_ended_status and an empty
        // channel.
        if (worker && *worker) {
            (void)(*worker)->join();
        }
        break;
    }
    // The case ended, or is not there, without the check's statement ending the process.
    platform::exit_process(not_ended_status);
}

} // namespace test_runner::death
