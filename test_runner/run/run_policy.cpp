/*
 * Settles a run's policy in layers, each overriding the one before: the suite's own policy, the
 * environment variables, then the command line's parallelism. The setters fill one process-wide
 * record that read_run_policy copies and adjusts, so they must run before it.
 */
#include "test_runner/run/run_policy.hpp"

namespace test_runner {

namespace {

// Set by a front end on the main thread before the run, read once when it starts.
struct SuitePolicy {
    RunPolicy policy;
    std::optional<Parallelism> from_command_line;
    bool reads_engine_filter = false;
};

// Built on first call, so it is ready even for a setter called during static initialization.
SuitePolicy& suite_policy() {
    static SuitePolicy policy;
    return policy;
}

std::string bad_value(std::string_view variable, std::string_view value, std::string_view should) {
    return std::string(variable) + " is `" + std::string(value) + "`, should be " +
           std::string(should);
}

} // namespace

// Replaces both values: a later call with nullopt drops an earlier command-line choice.
void set_suite_run_policy(RunPolicy policy, std::optional<Parallelism> from_command_line) {
    suite_policy().policy = policy;
    suite_policy().from_command_line = from_command_line;
}

void set_engine_filter_read_by_suite() { suite_policy().reads_engine_filter = true; }

bool engine_filter_read_by_suite() { return suite_policy().reads_engine_filter; }

// Matches whole words and case: "All" or an empty text gives nullopt.
std::optional<Parallelism> parse_parallelism(std::string_view text) {
    if (text == "all") {
        return Parallelism::All;
    }
    if (text == "suites") {
        return Parallelism::Suites;
    }
    if (text == "none") {
        return Parallelism::None;
    }
    if (text == "processes") {
        return Parallelism::Processes;
    }
    return std::nullopt;
}

std::expected<RunPolicy, std::string> read_run_policy(const options::EnvLookup& env) {
    RunPolicy policy = suite_policy().policy;
    // Checked before the command line applies, so a bad value fails even if it would be
    // overridden.
    if (const auto value = env(parallel_variable)) {
        const auto parallel = parse_parallelism(*value);
        if (!parallel) {
            return std::unexpected(
                bad_value(parallel_variable, *value, "processes, all, suites or none"));
        }
        policy.parallel = *parallel;
    }
    if (const auto value = env(reuse_threads_variable)) {
        if (*value != "0" && *value != "1") {
            return std::unexpected(bad_value(reuse_threads_variable, *value, "0 or 1"));
        }
        policy.reuse_threads = *value == "1";
    }
    // With "none" in the variable and All chosen here, All wins; reuse_threads is untouched.
    if (const auto chosen = suite_policy().from_command_line) {
        policy.parallel = *chosen;
    }
    return policy;
}

} // namespace test_runner
