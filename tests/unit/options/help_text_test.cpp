#include "test_runner/options/help_text.hpp"

#include "test_runner/options/runner_option_set.hpp"

#include <gtest/gtest.h>

#include <string>

namespace test_runner::options {
namespace {

// Written out from the layout rules: rows padded to column 24 or continued below it, help
// re-flowed within 54 columns, then the notes and the four markers.
const std::string expected_help =
    "Usage: suite [OPTIONS] [FILTERS...]\n"
    "\n"
    "Options:\n"
    "        --include-ignored \n"
    "                        Run ignored and not ignored tests\n"
    "        --ignored       Run only ignored tests\n"
    "        --force-run-in-process \n"
    "                        Forces tests to run in-process when the build stops\n"
    "                        the process on a failure instead of unwinding\n"
    "        --exclude-should-panic \n"
    "                        Excludes tests marked as should_panic\n"
    "        --test          Run tests and not benchmarks\n"
    "        --bench         Run benchmarks instead of tests\n"
    "        --list          List all tests and benchmarks\n"
    "        --fail-fast     Don't start new tests after the first failure\n"
    "    -h, --help          Display this message\n"
    "        --logfile PATH  Write logs to the specified file (deprecated)\n"
    "        --no-capture    don't capture stdout/stderr of each task, allow\n"
    "                        printing directly\n"
    "        --test-threads n_threads\n"
    "                        Number of threads used for running tests in parallel\n"
    "        --skip FILTER   Skip tests whose names contain FILTER (this flag can\n"
    "                        be used multiple times)\n"
    "    -q, --quiet         Display one character per test instead of one line.\n"
    "                        Alias to --format=terse\n"
    "        --exact         Exactly match filters rather than by substring\n"
    "        --color auto|always|never\n"
    "                        Configure coloring of output:\n"
    "                        auto = colorize if stdout is a tty and tests are run\n"
    "                        on serially (default);\n"
    "                        always = always colorize output;\n"
    "                        never = never colorize output;\n"
    "        --format pretty|terse|json|junit\n"
    "                        Configure formatting of output:\n"
    "                        pretty = Print verbose output;\n"
    "                        terse = Display one character per test;\n"
    "                        json = Output a json document;\n"
    "                        junit = Output a JUnit document\n"
    "        --show-output   Show captured stdout of successful tests\n"
    "    -Z unstable-options Enable flags reserved for development-channel builds,\n"
    "                        with the variable TEST_RUNNER_DEV_CHANNEL set:\n"
    "                        unstable-options = Allow use of experimental features\n"
    "        --report-time   Show execution time of each test.\n"
    "                        Threshold values for colorized output can be\n"
    "                        configured via\n"
    "                        `TEST_RUNNER_TIME_UNIT`,\n"
    "                        `TEST_RUNNER_TIME_INTEGRATION` and\n"
    "                        `TEST_RUNNER_TIME_DOCTEST` environment variables.\n"
    "                        Expected format of environment variable is\n"
    "                        `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "                        Durations must be specified in milliseconds, e.g.\n"
    "                        `500,2000` means that the warn time\n"
    "                        is 0.5 seconds, and the critical time is 2 seconds.\n"
    "                        Not available for --format=terse\n"
    "        --ensure-time   Treat excess of the test execution time limit as\n"
    "                        error.\n"
    "                        Threshold values for this option can be configured via\n"
    "                        `TEST_RUNNER_TIME_UNIT`,\n"
    "                        `TEST_RUNNER_TIME_INTEGRATION` and\n"
    "                        `TEST_RUNNER_TIME_DOCTEST` environment variables.\n"
    "                        Expected format of environment variable is\n"
    "                        `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "                        `CRITICAL_TIME` here means the limit that should not\n"
    "                        be exceeded by test.\n"
    "        --shuffle       Run tests in random order\n"
    "        --shuffle-seed SEED\n"
    "                        Run tests in random order; seed the random number\n"
    "                        generator with SEED\n"
    "\n"
    "\n"
    "The FILTER string is tested against the name of all tests, and only those\n"
    "tests whose names contain the filter are run. Multiple filter strings may\n"
    "be passed, which will run all tests matching any of the filters.\n"
    "\n"
    "By default, all tests are run in parallel. This can be altered with the\n"
    "--test-threads flag when running tests (set it to 1).\n"
    "\n"
    "By default, the tests are run in alphabetical order. Use --shuffle to run\n"
    "the tests in random order. Pass the generated \"shuffle seed\" to\n"
    "--shuffle-seed to run the tests in the same order again. Note that\n"
    "--shuffle and --shuffle-seed do not affect whether the tests are run in\n"
    "parallel.\n"
    "\n"
    "All tests have their standard output and standard error captured by default.\n"
    "This can be overridden with the --no-capture flag to a value other than \"0\".\n"
    "Logging is not captured by default.\n"
    "\n"
    "Test Attributes:\n"
    "\n"
    "    `TR_TEST(name)`                      - declares a test case: the function\n"
    "                                           body that follows, taking no\n"
    "                                           arguments\n"
    "    `--bench`                            - benchmarks cannot be declared: the\n"
    "                                           runner has none, so --bench without\n"
    "                                           --test reports every test ignored\n"
    "    `TR_TEST_SHOULD_PANIC(name, \"text\")` - declares a test case that passes only\n"
    "                                           if it panics with a message\n"
    "                                           containing text; TR_TEST with\n"
    "                                           flags::should_panic accepts any panic\n"
    "    `TR_TEST_IGNORED(name, \"reason\")`    - declares a test case marked ignored,\n"
    "                                           run only by --ignored or\n"
    "                                           --include-ignored; TR_TEST with\n"
    "                                           flags::ignore gives no reason\n";

// The name passed in has to be the one in the literal's first line, "Usage: suite". Blanks count
// as much as words: the --include-ignored row ends in a space before its line break because the
// row is too long for help text beside it, and dropping that space fails the comparison.
TEST(HelpText, IsTheWholeHelpOutputByteForByte) {
    const std::string help = help_text("suite");
    // Line by line first, so that a difference names its line.
    std::size_t got_pos = 0;
    // Each text has its own position, the start of its next uncompared line. While lines match,
    // both positions advance by the same amount. They can differ only once a text ends without a
    // line break.
    std::size_t want_pos = 0;
    // The loop ends as soon as either text is used up, so it says nothing about surplus lines in
    // the longer one. The line counter starts at 1 and serves only the failure message.
    for (int line = 1; got_pos < help.size() && want_pos < expected_help.size(); ++line) {
        const std::size_t got_end = help.find('\n', got_pos);
        const std::size_t want_end = expected_help.find('\n', want_pos);
        // When no further line break exists, the end is npos and the length becomes a huge number,
        // which substr cuts down to the rest of the text. The fatal ASSERT leaves the test at the
        // first difference. With EXPECT, one inserted line would shift the rest and report nearly
        // every later line too.
        ASSERT_EQ(help.substr(got_pos, got_end - got_pos),
                  expected_help.substr(want_pos, want_end - want_pos))
            << "line " << line;
        // The next line starts one past the break. The first line is 35 characters long, so its
        // break is at index 35 and the next line starts at 36, where another break follows at once
        // and gives an empty line. Without a break the position jumps to the size, which ends the
        // loop; npos + 1 would wrap to 0 and start over.
        got_pos = got_end == std::string::npos ? help.size() : got_end + 1;
        want_pos = want_end == std::string::npos ? expected_help.size() : want_end + 1;
    }
    // Catches what the loop cannot see: help that stops early or runs on after the literal's last
    // line, and a missing or extra final line break.
    EXPECT_EQ(help, expected_help);
}

// The hidden option is --nocapture, which differs from the documented --no-capture by one hyphen.
// The command line parser still accepts it, as the parser's tests show, so its absence from the
// help has to be checked separately.
TEST(HelpText, ListsTheTwentyThreeOptionsButNotTheHiddenOne) {
    // The number equals the option rows in the literal above, counting -h, --help and -q, --quiet
    // once each and including -Z. The hidden option is not in this set.
    EXPECT_EQ(runner_option_set().specs().size(), 23u);
    // The search cannot hit the documented row by accident, because "--no-capture" does not
    // contain "--nocapture".
    EXPECT_FALSE(help_text("p").contains("--nocapture"));
}

} // namespace
} // namespace test_runner::options
