// The credential suite run as a user runs it: default runs, listings, selections, formats,
// the log file and the thread-count variable.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Starts the credential suite's runner with various arguments and environment variables and
// compares what it prints, its exit status and its log file with expected text. A test hands its
// arguments to run_suite, or in one case to run_process directly, then checks the returned
// streams. The expected texts are shared constants built on one another, so a change to a case
// name or to the summary line has to be carried through all of them. Where several workers may
// finish in varying order, the case lines are sorted before the comparison; elsewhere one worker,
// or output that does not depend on order, keeps it exact.
constexpr const char* suite = "credential_config_tests";
// Passed to the runs that need the development channel. The json format needs this variable and -Z
// unstable-options together, so a test that uses only one of them expects a refusal.
const e2e::Environment dev_channel = {{"TEST_RUNNER_DEV_CHANNEL", "1"}};

// Registry order, which is also ascending byte order. The JSON test with four workers sorts its
// result lines and compares them with this list index by index, so a new name has to keep both
// orders the same.
const std::vector<std::string> case_names = {
    "credential_config_tests_enforces_format_only_validation",
    "credential_config_tests_fallback_roundtrip",
    "credential_config_tests_redacts_token_output",
    "credential_config_tests_reports_missing_secret_without_disclosure",
};

// The leading line feed makes the blank line between the last case line and the summary. <T>
// stands where the elapsed time would be, since run_suite's output is compared with the time
// already replaced.
const std::string all_passed =
    "\ntest result: ok. 4 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
    "finished in <T>s\n\n";

// Built from all_passed, which has to stay defined above it: objects in one source file are
// initialized in order of definition, and the other way round this would read a string not yet
// constructed.
const std::string one_thread_run = "\nrunning 4 tests\n"
                                   "test credential_config_tests_enforces_format_only_validation"
                                   " ... ok\n"
                                   "test credential_config_tests_fallback_roundtrip ... ok\n"
                                   "test credential_config_tests_redacts_token_output ... ok\n"
                                   "test credential_config_tests_reports_missing_secret_without_"
                                   "disclosure ... ok\n" +
                                   all_passed;

// Holds only the case lines, which is the whole terse listing. The tests of the pretty listing
// append a blank line and the count line themselves.
const std::string listing = "credential_config_tests_enforces_format_only_validation: test\n"
                            "credential_config_tests_fallback_roundtrip: test\n"
                            "credential_config_tests_redacts_token_output: test\n"
                            "credential_config_tests_reports_missing_secret_without_disclosure:"
                            " test\n";

// With several workers the case lines come in completion order: compare them as a set and
// everything around them exactly.
std::string with_case_lines_sorted(const std::string& out, std::size_t first, std::size_t count) {
    // In a full run, index 0 is the empty line before the header, index 1 the header and indexes 2
    // to 5 the four cases, which is why callers pass 2 and 4.
    auto lines = e2e::lines_of(out);
    // Output that is too short comes back unchanged, so the iterators below stay in range and the
    // caller's failed comparison shows what the runner really printed.
    if (lines.size() < first + count) {
        return out;
    }
    // Only the range from first up to first + count is reordered. A header or summary in the wrong
    // place still fails the comparison.
    std::sort(lines.begin() + static_cast<std::ptrdiff_t>(first),
              lines.begin() + static_cast<std::ptrdiff_t>(first + count));
    std::string joined;
    for (const auto& line : lines) {
        joined += line + "\n";
    }
    // The loop ends each line with a line feed, so one too many is removed when the output did not
    // end with one. Otherwise a missing final line feed would go unnoticed.
    if (!out.ends_with("\n")) {
        joined.pop_back();
    }
    return joined;
}

// Gives no thread count, so the order of the case lines is left open. After sorting they have to
// match the one-worker text, whose case lines are already in ascending order.
TEST(CredentialSuite, DefaultRunReportsEveryCaseAndPasses) {
    const auto run = e2e::run_suite(suite, {});
    EXPECT_EQ(with_case_lines_sorted(run.out, 2, 4), one_thread_run);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// Compares without sorting, so this test is the one that pins the order itself; the sorted
// comparison of the default run would accept any order.
TEST(CredentialSuite, OneWorkerRunsTheCasesInRegistryOrder) {
    const auto run = e2e::run_suite(suite, {"--test-threads", "1"});
    EXPECT_EQ(run.out, one_thread_run);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// One successful invocation: the parameter test expects exactly this standard output, nothing on
// standard error and status 0.
struct ExactRun {
    // Becomes the last part of the test's name through the lambda at the end of the instantiation,
    // so it has to be unique among the entries and hold only letters, digits and underscores, as
    // GoogleTest requires.
    const char* title;
    std::vector<std::string> arguments;
    std::string out;
};

class CredentialSuiteRuns : public testing::TestWithParam<ExactRun> {};

TEST_P(CredentialSuiteRuns, PrintExactly) {
    const auto run = e2e::run_suite(suite, GetParam().arguments);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// Selecting no case is still a success: the result reads ok, the status is 0 and all four cases
// count as filtered out.
const std::string nothing_selected =
    "\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
    "4 filtered out; finished in <T>s\n\n";

// Entries that print more than one case line fix the worker count at 1, because the text is
// compared unsorted. In each summary the cases run, ignored and filtered out add up to 4: in
// skip_after_filter the filter keeps two cases, --skip missing drops one of them, and the summary
// shows 1 passed and 3 filtered out. The two_filters entry names its filters in the reverse of the
// registry order, yet the cases run in registry order. After a double dash, --list is a plain
// filter that matches no name.
INSTANTIATE_TEST_SUITE_P(
    Selections, CredentialSuiteRuns,
    testing::Values(
        ExactRun{"list", {"--list"}, listing + "\n4 tests, 0 benchmarks\n"},
        ExactRun{"list_terse", {"--list", "--format", "terse"}, listing},
        ExactRun{"list_nothing", {"--list", "--ignored"}, "0 tests, 0 benchmarks\n"},
        ExactRun{"list_nothing_terse", {"--list", "-q", "--skip", "credential"}, ""},
        // The terse marks are all alike, so the worker count does not matter.
        ExactRun{"quiet", {"-q"}, "\nrunning 4 tests\n....\n" + all_passed.substr(1)},
        ExactRun{"filter",
                 {"--test-threads", "1", "credential_config_tests_re"},
                 "\nrunning 2 tests\n"
                 "test credential_config_tests_redacts_token_output ... ok\n"
                 "test credential_config_tests_reports_missing_secret_without_disclosure ... ok\n"
                 "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out; "
                 "finished in <T>s\n\n"},
        ExactRun{"two_filters",
                 {"--test-threads", "1", "roundtrip", "format_only"},
                 "\nrunning 2 tests\n"
                 "test credential_config_tests_enforces_format_only_validation ... ok\n"
                 "test credential_config_tests_fallback_roundtrip ... ok\n"
                 "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 2 filtered out; "
                 "finished in <T>s\n\n"},
        ExactRun{"exact",
                 {"--exact", "credential_config_tests_fallback_roundtrip"},
                 "\nrunning 1 test\n"
                 "test credential_config_tests_fallback_roundtrip ... ok\n"
                 "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 3 filtered out; "
                 "finished in <T>s\n\n"},
        ExactRun{
            "exact_part_of_a_name", {"--exact", "credential_config_tests_re"}, nothing_selected},
        ExactRun{"no_match", {"no_such_case"}, nothing_selected},
        ExactRun{"skip", {"--skip", "credential"}, nothing_selected},
        ExactRun{"skip_after_filter",
                 {"credential_config_tests_re", "--skip", "missing"},
                 "\nrunning 1 test\n"
                 "test credential_config_tests_redacts_token_output ... ok\n"
                 "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 3 filtered out; "
                 "finished in <T>s\n\n"},
        ExactRun{"ignored_only", {"--ignored"}, nothing_selected},
        ExactRun{"include_ignored", {"--include-ignored", "--test-threads", "1"}, one_thread_run},
        ExactRun{"bench",
                 {"--bench", "--test-threads", "1"},
                 "\nrunning 4 tests\n"
                 "test credential_config_tests_enforces_format_only_validation ... ignored\n"
                 "test credential_config_tests_fallback_roundtrip ... ignored\n"
                 "test credential_config_tests_redacts_token_output ... ignored\n"
                 "test credential_config_tests_reports_missing_secret_without_disclosure ... "
                 "ignored\n"
                 "\ntest result: ok. 0 passed; 0 failed; 4 ignored; 0 measured; 0 filtered out; "
                 "finished in <T>s\n\n"},
        ExactRun{"bench_and_test", {"--bench", "--test", "--test-threads", "1"}, one_thread_run},
        ExactRun{
            "free_after_double_dash", {"--test-threads", "1", "--", "--list"}, nothing_selected}),
    [](const auto& test) { return std::string(test.param.title); });

// Help wins over a bad --color value and over --shuffle without the development channel. With
// --logfile it also leaves out the deprecation warning, since standard error has to stay empty. An
// unknown option is the exception, as the unknown_wins_over_help entry below shows.
TEST(CredentialSuite, HelpEndsWithStatusZero) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"-h"},
                                               {"--help"},
                                               {"--help", "--color", "purple"},
                                               {"--shuffle", "-h"},
                                               {"--logfile", "unused.log", "--help"}}) {
        const auto run = e2e::run_suite(suite, arguments);
        EXPECT_TRUE(run.out.starts_with("Usage: credential_config_tests [OPTIONS] [FILTERS...]\n"
                                        "\nOptions:\n"))
            << arguments[0] << "\n"
            << run.out;
        EXPECT_TRUE(run.out.ends_with("\n"));
        EXPECT_EQ(run.err, "") << arguments[0];
        EXPECT_EQ(run.status, 0) << arguments[0];
    }
}

// One refused invocation, with the exact text expected on standard error. The parameter test adds
// the rest: nothing on standard output and status 101.
struct BadCommandLine {
    const char* title;
    std::vector<std::string> arguments;
    std::string err;
    // Empty unless an entry sets it, so an entry without a fourth value does not switch the
    // development channel on.
    e2e::Environment environment = {};
};

class CredentialSuiteBadCommandLine : public testing::TestWithParam<BadCommandLine> {};

TEST_P(CredentialSuiteBadCommandLine, IsRefusedWithOneErrorLine) {
    const auto run = e2e::run_suite(suite, GetParam().arguments, GetParam().environment);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 101);
}

// Several entries hold two mistakes, or a mistake next to a valid option, and so pin which check
// comes first. An unknown option is reported although -h stands before it, and the clash of
// --include-ignored with --ignored is reported before the bad --color value. An option that takes
// a value consumes the next argument even if it looks like an option, so --color --list complains
// about the value --list. The thread count is judged as a number, not as text: 00 is refused as 0.
// Moving a check in the runner can change which line appears here.
INSTANTIATE_TEST_SUITE_P(
    Errors, CredentialSuiteBadCommandLine,
    testing::Values(
        BadCommandLine{"unknown_long", {"--bogus"}, "error: Unrecognized option: 'bogus'\n"},
        BadCommandLine{"unknown_short", {"-x"}, "error: Unrecognized option: 'x'\n"},
        BadCommandLine{"unknown_wins_over_help",
                       {"-h", "--colour=never"},
                       "error: Unrecognized option: 'colour'\n"},
        BadCommandLine{"missing_value",
                       {"--test-threads"},
                       "error: Argument to option 'test-threads' missing\n"},
        BadCommandLine{
            "flag_with_value", {"--list="}, "error: Option 'list' does not take an argument\n"},
        BadCommandLine{"repeated",
                       {"--test-threads", "1", "--test-threads", "2"},
                       "error: Option 'test-threads' given more than once\n"},
        BadCommandLine{"repeated_hidden_flag",
                       {"--nocapture", "--nocapture"},
                       "error: Option 'nocapture' given more than once\n"},
        BadCommandLine{"threads_zero",
                       {"--test-threads", "00"},
                       "error: argument for --test-threads must not be 0\n"},
        BadCommandLine{"threads_empty",
                       {"--test-threads", ""},
                       "error: argument for --test-threads must be a number > 0 (error: cannot "
                       "parse integer from empty string)\n"},
        BadCommandLine{"threads_negative",
                       {"--test-threads", "-1"},
                       "error: argument for --test-threads must be a number > 0 (error: invalid "
                       "digit found in string)\n"},
        BadCommandLine{"threads_too_large",
                       {"--test-threads", "18446744073709551616"},
                       "error: argument for --test-threads must be a number > 0 (error: number "
                       "too large to fit in target type)\n"},
        BadCommandLine{"color",
                       {"--color", "purple"},
                       "error: argument for --color must be auto, always, or never (was "
                       "purple)\n"},
        BadCommandLine{"color_takes_the_next_argument",
                       {"--color", "--list"},
                       "error: argument for --color must be auto, always, or never (was "
                       "--list)\n"},
        BadCommandLine{"format_in_capitals",
                       {"--format", "JSON"},
                       "error: argument for --format must be pretty, terse, json or junit (was "
                       "JSON)\n"},
        BadCommandLine{"include_ignored_with_ignored",
                       {"--include-ignored", "--ignored", "--color", "x"},
                       "error: the options --include-ignored and --ignored are mutually "
                       "exclusive\n"},
        BadCommandLine{"format_json_names_both_requirements",
                       {"--format", "json"},
                       "error: the \"json\" format is only accepted on development-channel "
                       "builds with -Z unstable-options: set TEST_RUNNER_DEV_CHANNEL and pass -Z "
                       "unstable-options\n"},
        BadCommandLine{"format_junit_with_the_switch_needs_z",
                       {"--format", "junit"},
                       "error: the \"junit\" format is only accepted on development-channel "
                       "builds with -Z unstable-options\n",
                       dev_channel},
        BadCommandLine{
            "z_value", {"-Z", "foo"}, "error: Unrecognized option to `Z`\n", dev_channel},
        BadCommandLine{"shuffle_seed",
                       {"-Z", "unstable-options", "--shuffle-seed", "x"},
                       "error: argument for --shuffle-seed must be a number (error: invalid "
                       "digit found in string)\n",
                       dev_channel}),
    [](const auto& test) { return std::string(test.param.title); });

// The wording of these refusals is the runner's own; they name what was refused.
TEST(CredentialSuite, UnstableFeaturesNeedTheDevelopmentChannel) {
    // Each pair holds the arguments and a piece of text the error has to contain. The closing
    // quote in entries such as shuffle" ties the match to the end of the option's name, so a
    // message about shuffle-seed would not satisfy the shuffle entry.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-Z", "unstable-options"}, "Z"}, {{"-Z", "foo"}, "Z"},
        {{"--fail-fast"}, "fail-fast\""},  {{"--report-time"}, "report-time\""},
        {{"--shuffle"}, "shuffle\""},      {{"--shuffle-seed", "1"}, "shuffle-seed\""},
        {{"--format", "json"}, "json"},    {{"-q", "--format", "junit"}, "junit"},
    };
    for (const auto& [arguments, named] : cases) {
        // No environment is passed, so the development channel is not switched on. That is why -Z
        // foo is refused here for Z itself, while the z_value entry above, run with the channel,
        // gets the complaint about an unrecognized option.
        const auto run = e2e::run_suite(suite, arguments);
        EXPECT_TRUE(run.err.starts_with("error: ")) << run.err;
        EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
        // Exactly one line feed, together with the check that the text ends with one, means the
        // refusal is a single complete line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.err.ends_with("\n")) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 101);
    }
}

// Uses one worker because the log is compared as exact text, with its lines in registry order.
// Standard output has to stay the same as without a log file.
TEST(CredentialSuite, LogFileHoldsOneLinePerResult) {
    const e2e::TempDir dir;
    const auto log = dir.path() / "run.log";
    const auto run = e2e::run_suite(suite, {"--logfile", log.string(), "--test-threads", "1"});
    EXPECT_EQ(run.out, one_thread_run);
    // The warning has no line feed at its end. Whatever the runner writes next to standard error
    // follows directly on the same line, which the missing-directory test relies on.
    EXPECT_EQ(run.err, "warning: `--logfile` is deprecated");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(e2e::read_file(log), "ok credential_config_tests_enforces_format_only_validation\n"
                                   "ok credential_config_tests_fallback_roundtrip\n"
                                   "ok credential_config_tests_redacts_token_output\n"
                                   "ok credential_config_tests_reports_missing_secret_without_"
                                   "disclosure\n");
}

TEST(CredentialSuite, LogFileOfAListingNamesTheKinds) {
    const e2e::TempDir dir;
    const auto log = dir.path() / "list.log";
    {
        // The inner scope closes the stream, so the old text is written out before the runner
        // opens the same path.
        std::ofstream old(log);
        old << "an older log that must be truncated, longer than the new one will be............"
               "..........................................................................."
               "...........................................................................\n";
    }
    const auto run = e2e::run_suite(suite, {"--list", "--logfile", log.string()});
    EXPECT_EQ(run.out, listing + "\n4 tests, 0 benchmarks\n");
    EXPECT_EQ(run.err, "warning: `--logfile` is deprecated");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(e2e::read_file(log),
              "test credential_config_tests_enforces_format_only_validation\n"
              "test credential_config_tests_fallback_roundtrip\n"
              "test credential_config_tests_redacts_token_output\n"
              "test credential_config_tests_reports_missing_secret_without_disclosure\n");
}

// The warning comes out before the log file is opened, so it stands in front of the error in both
// runs. Empty standard output shows that neither the header nor a listing was printed before the
// failure.
TEST(CredentialSuite, LogFileInAMissingDirectoryStopsTheRunBeforeItStarts) {
    const e2e::TempDir dir;
    const auto log = dir.path() / "missing" / "run.log";
    const std::string warning = "warning: `--logfile` is deprecated";

    const auto run = e2e::run_suite(suite, {"--logfile", log.string()});
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(warning)) << run.err;
    // Asks for at least two characters beyond the warning, so a lone line feed after it does not
    // pass as an error message.
    EXPECT_GT(run.err.size(), warning.size() + 1) << "no error line after the warning";
    EXPECT_TRUE(run.err.ends_with("\n")) << run.err;
    EXPECT_EQ(run.status, 101);

    const auto list = e2e::run_suite(suite, {"--list", "--logfile", log.string()});
    EXPECT_EQ(list.out, "");
    // The error text joins the warning without a break. Only its fixed beginning is compared; the
    // reason that follows is left open.
    EXPECT_TRUE(list.err.starts_with(warning + "error: io error when listing tests: ")) << list.err;
    EXPECT_TRUE(list.err.ends_with("\n")) << list.err;
    EXPECT_EQ(list.status, 101);
}

TEST(CredentialSuite, JsonListingDescribesEveryCase) {
    const auto run = e2e::run_suite(suite, {"-Z", "unstable-options", "--list", "--format", "json"},
                                    dev_channel);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    const auto lines = e2e::lines_of(run.out);
    // One discovery line, four cases and one closing line make six. This has to be an ASSERT,
    // because the code below indexes up to lines[5].
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[0], R"({ "type": "suite", "event": "discovery" })");
    for (std::size_t i = 0; i < 4; ++i) {
        // The spans are the true positions of the identifiers in the suite's source: one line,
        // as wide as the name.
        const std::string& line = lines[i + 1];
        // Skips the key and the four characters around it: two quotes, the colon and the space.
        // The quote in front of the key keeps it from matching inside a longer name. A missing key
        // gives 0, which the checks for values above 0 then report.
        const auto number_after = [&](const std::string& key) -> unsigned long {
            const auto at = line.find("\"" + key + "\": ");
            return at == std::string::npos ? 0 : std::stoul(line.substr(at + key.size() + 4));
        };
        const unsigned long row = number_after("start_line");
        const unsigned long column = number_after("start_col");
        EXPECT_GT(row, 0u);
        EXPECT_GT(column, 0u);
        // Row and column are read from the line itself, so the test does not depend on where the
        // cases stand in the source. What it pins is how they relate: the end row equals the start
        // row, and the end column is the start column plus the name's length. A 42-character name
        // that starts at column 6 has to end at column 48.
        EXPECT_EQ(line,
                  R"({ "type": "test", "event": "discovered", "name": ")" + case_names[i] +
                      R"(", "ignore": false, "ignore_message": "", "source_path": )"
                      R"("crates\\service\\tests\\credential_config_tests.cpp", "start_line": )" +
                      std::to_string(row) + R"(, "start_col": )" + std::to_string(column) +
                      R"(, "end_line": )" + std::to_string(row) + R"(, "end_col": )" +
                      std::to_string(column + case_names[i].size()) + " }");
    }
    EXPECT_EQ(
        lines[5],
        R"({ "type": "suite", "event": "completed", "tests": 4, "benchmarks": 0, "total": 4, "ignored": 0 })");
}

// With one worker, each case's started event is followed directly by its result, so the expected
// text is built pair by pair in registry order.
TEST(CredentialSuite, JsonRunIsOneEventPerLine) {
    const auto run = e2e::run_suite(
        suite, {"-Z", "unstable-options", "--format", "json", "--test-threads", "1"}, dev_channel);
    std::string expected = R"({ "type": "suite", "event": "started", "test_count": 4 })"
                           "\n";
    for (const auto& name : case_names) {
        expected += R"({ "type": "test", "event": "started", "name": ")" + name + "\" }\n";
        expected += R"({ "type": "test", "name": ")" + name +
                    R"(", "event": "ok" })"
                    "\n";
    }
    expected += R"({ "type": "suite", "event": "ok", "passed": 4, "failed": 0, "ignored": 0, )"
                R"("measured": 0, "filtered_out": 0, "exec_time": <T> })"
                "\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// With as many workers as cases, the four started events come in registry order before any result,
// while the results may come in any order.
TEST(CredentialSuite, JsonRunWithSeveralWorkersStartsEveryCaseFirst) {
    const auto run = e2e::run_suite(
        suite, {"-Z", "unstable-options", "--format", "json", "--test-threads", "4"}, dev_channel);
    const auto lines = e2e::lines_of(run.out);
    // One suite line, four started events, four results and one closing suite line make ten. The
    // indexes and iterators below depend on this count, so the test stops here if it differs.
    ASSERT_EQ(lines.size(), 10u) << run.out;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[1 + i],
                  R"({ "type": "test", "event": "started", "name": ")" + case_names[i] + "\" }");
    }
    // Indexes 5 to 8 are the results; the end iterator at 9 leaves out the closing suite line. The
    // result lines differ only in the name, so sorting them gives the order of case_names.
    std::vector<std::string> results(lines.begin() + 5, lines.begin() + 9);
    std::sort(results.begin(), results.end());
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i],
                  R"({ "type": "test", "name": ")" + case_names[i] + R"(", "event": "ok" })");
    }
    EXPECT_EQ(run.status, 0);
}

TEST(CredentialSuite, JunitRunIsOneDocumentOnOneLine) {
    // Builds the request and runs it directly instead of through run_suite, so the times reach the
    // comparison as the runner wrote them.
    auto request = e2e::suite_request(
        suite, {"-Z", "unstable-options", "--format", "junit", "--test-threads", "1"}, dev_channel);
    // Without timing every case time is exactly zero, so the times are compared as they are.
    const auto result = e2e::run_process(request);
    // Has to stop the test when the process could not be started, because the lines below
    // dereference result.
    ASSERT_TRUE(result.has_value()) << result.error();
    std::string expected = R"(<?xml version="1.0" encoding="UTF-8"?><testsuites>)"
                           R"(<testsuite name="test" package="test" id="0" errors="0" )"
                           R"(failures="0" tests="4" skipped="0" >)";
    for (const auto& name : case_names) {
        expected += R"(<testcase classname="integration" name=")" + name + R"(" time="0"/>)";
    }
    expected += "<system-out/><system-err/></testsuite></testsuites>\n";
    EXPECT_EQ(result->out, expected);
    EXPECT_EQ(result->err, "");
    EXPECT_EQ(result->status, 0);
}

// The parameter is the value given to TEST_RUNNER_THREADS. The same text is expected back,
// unchanged, inside the error message.
class ThreadCountVariable : public testing::TestWithParam<std::string> {};

// No --test-threads is given, so the variable is consulted. The thread id and the source location
// vary, so they are replaced by <TID> and <RUNNER> before the comparison. Empty standard output
// shows that the runner stopped before printing its header.
TEST_P(ThreadCountVariable, OtherThanAPositiveNumberStopsTheRunner) {
    const auto run = e2e::run_suite(suite, {}, {{"TEST_RUNNER_THREADS", GetParam()}});
    EXPECT_EQ(e2e::normalize_runner_locations(run.err),
              "\nthread 'main' (<TID>) panicked at <RUNNER>:\nTEST_RUNNER_THREADS is `" +
                  GetParam() +
                  "`, should be a positive integer.\n"
                  "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a "
                  "backtrace\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 101);
}

// No name generator is given, so GoogleTest numbers these tests; values such as -2 and +0 could
// not be part of a test name.
INSTANTIATE_TEST_SUITE_P(Values, ThreadCountVariable,
                         testing::Values("0", "abc", "-2", "", "+0", "18446744073709551616"));

// A leading plus sign is accepted when the number is positive, in contrast to +0 above. The run
// with one worker is compared in exact order, the run with three only after sorting.
TEST(CredentialSuite, ThreadCountVariableGivesTheWorkers) {
    const auto one = e2e::run_suite(suite, {}, {{"TEST_RUNNER_THREADS", "+1"}});
    EXPECT_EQ(one.out, one_thread_run);
    EXPECT_EQ(one.status, 0);
    const auto three = e2e::run_suite(suite, {}, {{"TEST_RUNNER_THREADS", "3"}});
    EXPECT_EQ(with_case_lines_sorted(three.out, 2, 4), one_thread_run);
    EXPECT_EQ(three.status, 0);
}

// The value 0 would end the run with status 101, as the tests above show. A normal run here
// therefore proves that the option keeps the variable from being evaluated.
TEST(CredentialSuite, ThreadCountOptionLeavesTheVariableUnread) {
    const auto run = e2e::run_suite(suite, {"--test-threads", "1"}, {{"TEST_RUNNER_THREADS", "0"}});
    EXPECT_EQ(run.out, one_thread_run);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// One worker makes the printed order the shuffled order rather than the order of completion, so
// two runs with the same seed can be compared as whole texts. No particular order is required, so
// a change to the shuffle does not break this test as long as it stays repeatable.
TEST(CredentialSuite, ShuffleSeedIsShownAndRepeatsTheOrder) {
    const std::vector<std::string> arguments = {"-Z", "unstable-options", "--shuffle-seed",
                                                "42", "--test-threads",   "1"};
    const auto first = e2e::run_suite(suite, arguments, dev_channel);
    const auto second = e2e::run_suite(suite, arguments, dev_channel);
    EXPECT_TRUE(first.out.starts_with("\nrunning 4 tests (shuffle seed: 42)\n")) << first.out;
    // The ordinary header, with its line feed before and after, is 1 + 15 + 1 = 17 characters
    // long. Cutting it off leaves the case lines and the summary, to go behind the header that
    // shows the seed.
    EXPECT_EQ(with_case_lines_sorted(first.out, 2, 4),
              "\nrunning 4 tests (shuffle seed: 42)\n" + one_thread_run.substr(17));
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.status, 0);
}

} // namespace
