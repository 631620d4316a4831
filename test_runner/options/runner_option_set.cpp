/*
 * Builds the option table that the parser scans with. Two helpers assemble the long help texts of
 * the timing flags around a shared block of lines, and one chained statement adds the options in
 * the order in which they are to be shown. Options are later looked up by the spellings given
 * here, so a changed spelling must be changed in the parser too.
 */
#include "test_runner/options/runner_option_set.hpp"

namespace test_runner::options {

namespace {

// The two lines that name the time-limit variables; the usage formatter re-flows them.
constexpr std::string_view time_variables_lines =
    "`TEST_RUNNER_TIME_UNIT`, `TEST_RUNNER_TIME_INTEGRATION` and\n"
    "`TEST_RUNNER_TIME_DOCTEST` environment variables.\n";

// The text starts as a `std::string` and the shared lines are converted explicitly, because adding
// a string view to a string literal is not possible. In the example it gives, `500,2000` is 500 ms
// for the warning and 2000 ms for the critical limit.
std::string report_time_help() {
    return std::string("Show execution time of each test.\n"
                       "\n"
                       "Threshold values for colorized output can be configured via\n") +
           std::string(time_variables_lines) +
           "\n"
           "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
           "Durations must be specified in milliseconds, e.g. `500,2000` means that the warn "
           "time\n"
           "is 0.5 seconds, and the critical time is 2 seconds.\n"
           "\n"
           "Not available for --format=terse";
}

// Shares the variable lines with `report_time_help`, so a renamed variable is changed in one
// place. The closing sentence differs in substance: here the second number is a limit, and
// exceeding it counts as an error.
std::string ensure_time_help() {
    return std::string("Treat excess of the test execution time limit as error.\n"
                       "\n"
                       "Threshold values for this option can be configured via\n") +
           std::string(time_variables_lines) +
           "\n"
           "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
           "\n"
           "`CRITICAL_TIME` here means the limit that should not be exceeded by test.";
}

} // namespace

OptionSet runner_option_set() {
    OptionSet set;
    // An empty first argument means there is no short form. `Z` is the reverse case, with no long
    // form, so it is looked up as "Z". `skip` is the one option added as repeatable. The strings
    // returned by the two timing helpers are temporaries that live until the end of this whole
    // chain, long enough for each call that receives a view of them.
    set.add_flag("", "include-ignored", "Run ignored and not ignored tests")
        .add_flag("", "ignored", "Run only ignored tests")
        .add_flag("", "force-run-in-process",
                  "Forces tests to run in-process when the build stops the process on a "
                  "failure instead of unwinding")
        .add_flag("", "exclude-should-panic", "Excludes tests marked as should_panic")
        .add_flag("", "test", "Run tests and not benchmarks")
        .add_flag("", "bench", "Run benchmarks instead of tests")
        .add_flag("", "list", "List all tests and benchmarks")
        .add_flag("", "fail-fast", "Don't start new tests after the first failure")
        .add_flag("h", "help", "Display this message")
        .add_value("", "logfile", "Write logs to the specified file (deprecated)", "PATH")
        .add_flag("", "no-capture",
                  "don't capture stdout/stderr of each task, allow printing directly")
        .add_value("", "test-threads", "Number of threads used for running tests in parallel",
                   "n_threads")
        .add_repeatable_value(
            "", "skip",
            "Skip tests whose names contain FILTER (this flag can be used multiple times)",
            "FILTER")
        .add_flag("q", "quiet",
                  "Display one character per test instead of one line. Alias to --format=terse")
        .add_flag("", "exact", "Exactly match filters rather than by substring")
        .add_value("", "color",
                   "Configure coloring of output:\n"
                   "    auto   = colorize if stdout is a tty and tests are run on serially "
                   "(default);\n"
                   "    always = always colorize output;\n"
                   "    never  = never colorize output;\n",
                   "auto|always|never")
        .add_value("", "format",
                   "Configure formatting of output:\n"
                   "    pretty = Print verbose output;\n"
                   "    terse  = Display one character per test;\n"
                   "    json   = Output a json document;\n"
                   "    junit  = Output a JUnit document",
                   "pretty|terse|json|junit")
        .add_flag("", "show-output", "Show captured stdout of successful tests")
        .add_value("Z", "",
                   "Enable flags reserved for development-channel builds,\n"
                   "with the variable TEST_RUNNER_DEV_CHANNEL set:\n"
                   "    unstable-options = Allow use of experimental features",
                   "unstable-options")
        .add_flag("", "report-time", report_time_help())
        .add_flag("", "ensure-time", ensure_time_help())
        .add_flag("", "shuffle", "Run tests in random order")
        .add_value("", "shuffle-seed",
                   "Run tests in random order; seed the random number generator with SEED", "SEED");
    return set;
}

} // namespace test_runner::options
