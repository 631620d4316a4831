#include "test_runner/options/run_options_parser.hpp"

#include "test_runner/options/help_text.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test_runner::options {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

// The switch that makes -Z acceptable. It counts as soon as it is set: a row further down uses "0"
// and is accepted as well.
const Vars dev{{"TEST_RUNNER_DEV_CHANNEL", "1"}};

// Works on a copy, so the shared dev map stays unchanged between table rows.
Vars with(Vars vars, const Vars& more) {
    // insert keeps entries that already exist. If both maps name the same variable, the value of
    // the first one stays, so this cannot be used to override the switch in dev.
    vars.insert(more.begin(), more.end());
    return vars;
}

// Parses "prog" and the arguments against a fixed environment, recording which variables
// were read in which order.
struct Parse {
    // Grows with each lookup and is not cleared between calls. A test that compares it needs a
    // fresh Parse for each command line.
    std::vector<std::string> reads;

    // The arguments are taken by value because the program name is inserted into them. Variables
    // default to none, which means a run with an empty environment.
    ParseOutcome operator()(std::vector<std::string> args, const Vars& vars = {}) {
        // The parser treats the first element as the program name and not as a filter. The help
        // test relies on this exact name.
        args.insert(args.begin(), "prog");
        const EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
            // Recorded before the lookup, so reading a variable that is not set leaves a trace
            // too. The order test depends on that, since its environment sets only the switch.
            reads.emplace_back(name);
            const auto it = vars.find(name);
            // An absent variable and an empty one are different answers, and the parser tells them
            // apart: an empty TEST_RUNNER_NOCAPTURE turns capture off, and an empty
            // TEST_RUNNER_SHUFFLE_SEED stops the runner, while leaving them unset does neither.
            return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        return parse_run_options(args, env);
    }
};

// Reduces an outcome to one line, for the error table and for failure messages. The two kinds of
// failure get different prefixes, so a row checks both the wording and whether the command line or
// a variable is blamed.
std::string describe(const ParseOutcome& outcome) {
    if (const auto* error = std::get_if<UsageError>(&outcome)) {
        return "usage error: " + error->message;
    }
    if (const auto* stop = std::get_if<RunnerStop>(&outcome)) {
        return "stop: " + stop->message;
    }
    if (std::holds_alternative<HelpRequested>(outcome)) {
        return "help";
    }
    // Reached when none of the alternatives above is held. An error row whose command line is
    // wrongly accepted therefore shows up as "run".
    return "run";
}

// --- errors and their order -----------------------------------------------------------------

struct ErrorCase {
    std::vector<std::string> args;
    // The complete environment of the case. Empty braces mean that no variable is set, not even
    // the development switch.
    Vars vars;
    std::string expected;
};

class ParseError : public ::testing::TestWithParam<ErrorCase> {};

// Many rows contain two or more mistakes, and the expected text names only the one that is checked
// first. Such rows fix the order of the checks, so moving a check in the parser fails here even if
// each message stays correct.
TEST_P(ParseError, ReportsTheFirstFailureOnly) {
    EXPECT_EQ(describe(Parse{}(GetParam().args, GetParam().vars)), GetParam().expected);
}

// The same text is expected for a valid and an invalid -Z value, because the switch is checked
// before the value is looked at.
const std::string z_refused = "usage error: the option `Z` is only accepted on "
                              "development-channel builds: set TEST_RUNNER_DEV_CHANNEL";

// With the switch set only -Z is missing; without it the message names both requirements.
std::string unstable_with_switch(const std::string& quoted_kind) {
    return "usage error: the " + quoted_kind +
           " is only accepted on development-channel builds with -Z unstable-options";
}

std::string unstable(const std::string& quoted_kind) {
    return unstable_with_switch(quoted_kind) +
           ": set TEST_RUNNER_DEV_CHANNEL and pass -Z unstable-options";
}

// The detached form, two separate arguments. The attached form "-Zunstable-options" appears in the
// junit row of the accepted runs.
const std::vector<std::string> z = {"-Z", "unstable-options"};

// Lets table rows put the -Z arguments in front of their own. The right-hand side has to be
// spelled out as a vector, because a bare brace list cannot be an operand of +. The left side is a
// copy, so z itself does not grow.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseError,
    ::testing::Values(
        // the scanner's message comes first, even before help
        ErrorCase{{"-h", "--bogus"}, {}, "usage error: Unrecognized option: 'bogus'"},
        ErrorCase{{"--nocapture", "--nocapture"},
                  {},
                  "usage error: Option 'nocapture' given more than once"},
        ErrorCase{{"--no-capture", "--no-capture"},
                  {},
                  "usage error: Option 'no-capture' given more than once"},
        // -Z: the switch before the value
        ErrorCase{z, {}, z_refused}, ErrorCase{{"-Z", "foo"}, {}, z_refused},
        ErrorCase{{"-Z", "foo"}, dev, "usage error: Unrecognized option to `Z`"},
        ErrorCase{{"-Zunstable-option"}, dev, "usage error: Unrecognized option to `Z`"},
        ErrorCase{{"--fail-fast", "-Z", "x"}, dev, "usage error: Unrecognized option to `Z`"},
        // unstable flags, in their fixed order
        ErrorCase{{"--force-run-in-process"}, {}, unstable("\"force-run-in-process\" flag")},
        ErrorCase{{"--exclude-should-panic"}, {}, unstable("\"exclude-should-panic\" flag")},
        ErrorCase{{"--fail-fast"}, {}, unstable("\"fail-fast\" flag")},
        ErrorCase{{"--report-time"}, {}, unstable("\"report-time\" flag")},
        ErrorCase{{"--ensure-time"}, {}, unstable("\"ensure-time\" flag")},
        ErrorCase{{"--ensure-time", "--fail-fast"}, {}, unstable("\"fail-fast\" flag")},
        ErrorCase{{"--fail-fast"}, dev, unstable_with_switch("\"fail-fast\" flag")}, // switch alone
        ErrorCase{{"--format", "json"}, dev, unstable_with_switch("\"json\" format")},
        ErrorCase{{"--shuffle", "--report-time"}, {}, unstable("\"report-time\" flag")},
        ErrorCase{{"--shuffle"}, {}, unstable("\"shuffle\" flag")},
        ErrorCase{{"--shuffle-seed", "1", "--shuffle"}, {}, unstable("\"shuffle\" flag")},
        ErrorCase{{"--shuffle-seed", "1"}, {}, unstable("\"shuffle-seed\" option")},
        ErrorCase{{"--format", "json"}, {}, unstable("\"json\" format")},
        ErrorCase{{"--format=junit"}, {}, unstable("\"junit\" format")},
        ErrorCase{{"-q", "--format", "json"}, {}, unstable("\"json\" format")},
        // time variables stop the runner once timing is on, before the shuffle options
        ErrorCase{z + std::vector<std::string>{"--report-time", "--shuffle-seed", "x"},
                  with(dev, {{"TEST_RUNNER_TIME_DOCTEST", "2,1"}}),
                  "stop: Test execution warn time should be less or equal to the critical time"},
        ErrorCase{z + std::vector<std::string>{"--ensure-time"},
                  with(dev, {{"TEST_RUNNER_TIME_UNIT", "100"}}),
                  "stop: Duration variable TEST_RUNNER_TIME_UNIT expected to have 2 numbers "
                  "separated by comma, but got 100"},
        // the shuffle seed
        ErrorCase{z + std::vector<std::string>{"--shuffle-seed", ""}, dev,
                  "usage error: argument for --shuffle-seed must be a number (error: cannot "
                  "parse integer from empty string)"},
        ErrorCase{z + std::vector<std::string>{"--shuffle-seed", "-1"}, dev,
                  "usage error: argument for --shuffle-seed must be a number (error: invalid "
                  "digit found in string)"},
        ErrorCase{z + std::vector<std::string>{"--shuffle-seed=18446744073709551616"}, dev,
                  "usage error: argument for --shuffle-seed must be a number (error: number "
                  "too large to fit in target type)"},
        ErrorCase{z, with(dev, {{"TEST_RUNNER_SHUFFLE_SEED", "abc"}}),
                  "stop: TEST_RUNNER_SHUFFLE_SEED is `abc`, should be a number."},
        ErrorCase{z, with(dev, {{"TEST_RUNNER_SHUFFLE_SEED", ""}}),
                  "stop: TEST_RUNNER_SHUFFLE_SEED is ``, should be a number."},
        ErrorCase{
            z + std::vector<std::string>{"--shuffle-seed", "x", "--include-ignored", "--ignored"},
            dev,
            "usage error: argument for --shuffle-seed must be a number (error: invalid "
            "digit found in string)"},
        // the rules between options come before the values
        ErrorCase{{"--include-ignored", "--ignored", "--color", "purple", "--test-threads", "0"},
                  {},
                  "usage error: the options --include-ignored and --ignored are mutually "
                  "exclusive"},
        ErrorCase{{"--test-threads", "x", "--color", "purple"},
                  {},
                  "usage error: argument for --test-threads must be a number > 0 (error: "
                  "invalid digit found in string)"},
        ErrorCase{{"--test-threads", ""},
                  {},
                  "usage error: argument for --test-threads must be a number > 0 (error: "
                  "cannot parse integer from empty string)"},
        ErrorCase{{"--test-threads", "-1"},
                  {},
                  "usage error: argument for --test-threads must be a number > 0 (error: "
                  "invalid digit found in string)"},
        ErrorCase{{"--test-threads=+"},
                  {},
                  "usage error: argument for --test-threads must be a number > 0 (error: "
                  "invalid digit found in string)"},
        ErrorCase{{"--test-threads", "18446744073709551616"},
                  {},
                  "usage error: argument for --test-threads must be a number > 0 (error: "
                  "number too large to fit in target type)"},
        ErrorCase{
            {"--test-threads", "0"}, {}, "usage error: argument for --test-threads must not be 0"},
        ErrorCase{
            {"--test-threads", "00"}, {}, "usage error: argument for --test-threads must not be 0"},
        ErrorCase{
            {"--test-threads", "+0"}, {}, "usage error: argument for --test-threads must not be 0"},
        ErrorCase{{"--test-threads", "0", "--color", "x"},
                  {},
                  "usage error: argument for --test-threads must not be 0"},
        ErrorCase{{"--color", "purple", "--format", "json"},
                  {},
                  "usage error: argument for --color must be auto, always, or never (was "
                  "purple)"},
        ErrorCase{{"--color", "ALWAYS"},
                  {},
                  "usage error: argument for --color must be auto, always, or never (was "
                  "ALWAYS)"},
        ErrorCase{{"--color", "--list"},
                  {},
                  "usage error: argument for --color must be auto, always, or never (was "
                  "--list)"},
        ErrorCase{{"--color="},
                  {},
                  "usage error: argument for --color must be auto, always, or never (was )"},
        ErrorCase{{"--format", "JSON"},
                  {},
                  "usage error: argument for --format must be pretty, terse, json or junit "
                  "(was JSON)"},
        ErrorCase{z + std::vector<std::string>{"--format", "Pretty"}, dev,
                  "usage error: argument for --format must be pretty, terse, json or junit "
                  "(was Pretty)"},
        ErrorCase{{"-q", "--format", "xml"},
                  {},
                  "usage error: argument for --format must be pretty, terse, json or junit "
                  "(was xml)"}));

// --- help -----------------------------------------------------------------------------------

class Help : public ::testing::TestWithParam<std::vector<std::string>> {};

// Later checks would reject several of these command lines, for example for a wrong colour or a -Z
// without the switch. Only scanner errors come before help, which is why "-h --bogus" is in the
// error table instead.
TEST_P(Help, WinsOverEveryLaterCheck) {
    Parse parse;
    const ParseOutcome outcome = parse(GetParam());
    const auto* help = std::get_if<HelpRequested>(&outcome);
    // Fatal, because the next line reads through the pointer. The message shows which outcome came
    // instead of help.
    ASSERT_NE(help, nullptr) << describe(outcome);
    EXPECT_EQ(help->text, help_text("prog"));
    // Holds only if help is decided before the first lookup. A variable with a bad value can
    // therefore not keep a user from seeing the help.
    EXPECT_TRUE(parse.reads.empty()); // not even the development-channel switch
}

// Covers the spellings of the flag, including "--h", which the scanner takes as the short form,
// and "-qh", where h is second in a group. The others put help before or after options that would
// fail or matter later. No row repeats an option, since that would be a scanner error and come
// first.
INSTANTIATE_TEST_SUITE_P(
    Table, Help,
    ::testing::Values(std::vector<std::string>{"-h"}, std::vector<std::string>{"--help"},
                      std::vector<std::string>{"--h"},
                      std::vector<std::string>{"-h", "--color", "purple"},
                      std::vector<std::string>{"--shuffle", "--help"},
                      std::vector<std::string>{"-qh", "-Z", "foo", "--format", "json"},
                      std::vector<std::string>{"--include-ignored", "--ignored", "-h"},
                      std::vector<std::string>{"--logfile", "x", "--help"}));

// The directory, the space and the extension all stay in the usage line; the name is neither
// shortened to its last part nor quoted. The arguments are passed directly here, because Parse
// would put its own name in front.
TEST(HelpProgramName, IsTheFirstArgumentAsReceived) {
    const std::vector<std::string> args = {"./bin dir/suite.exe", "-h"};
    // This lookup answers that no variable is set, whatever name is asked for.
    const ParseOutcome outcome =
        parse_run_options(args, [](std::string_view) { return std::optional<std::string>(); });
    // std::get throws if another alternative is held, so the kind of outcome is settled first.
    ASSERT_TRUE(std::holds_alternative<HelpRequested>(outcome));
    EXPECT_TRUE(std::get<HelpRequested>(outcome).text.starts_with(
        "Usage: ./bin dir/suite.exe [OPTIONS] [FILTERS...]\n\nOptions:\n"));
}

// --- accepted command lines -----------------------------------------------------------------

struct RunCase {
    const char* what;
    std::vector<std::string> args;
    Vars vars;
    // Receives a default RunOptions and changes only what the command line should change. An empty
    // function therefore states that the arguments and variables have no effect on the options.
    std::function<void(RunOptions&)> expect; // changes from the defaults
};

class ParseRun : public ::testing::TestWithParam<RunCase> {};

// Compares the whole option structure and not just the fields a row names, so an option that also
// changes an unrelated field fails.
TEST_P(ParseRun, SetsTheFields) {
    const ParseOutcome outcome = Parse{}(GetParam().args, GetParam().vars);
    const auto* run = std::get_if<ParsedRun>(&outcome);
    // Fatal because of the pointer reads below. On failure, describe prints the message of the
    // unexpected error.
    ASSERT_NE(run, nullptr) << describe(outcome);
    RunOptions expected;
    GetParam().expect(expected);
    EXPECT_EQ(run->options, expected) << GetParam().what;
    // Applies to each row, so --logfile cannot be part of this table: it produces a warning and
    // has a test of its own.
    EXPECT_EQ(run->warning, "");
}

using std::chrono::milliseconds;

// Several rows need care. The no-capture and shuffle variables are compared with the exact text
// "0": "0 ", an empty value and "false" all count as on. An option beats its variable, so
// --shuffle-seed +7 works although the seed variable holds "abc". Likewise --format pretty beats
// -q and gives the default format again. Bad time or shuffle variables do no harm as long as the
// options that need them are off, because they are then not read at all.
INSTANTIATE_TEST_SUITE_P(Table, ParseRun,
                         ::testing::
                             Values(RunCase{"defaults", {}, {}, [](RunOptions&) {}},
                                    RunCase{"filters in order, after -- too",
                                            {"foo", "--exact", "", "--", "-q"},
                                            {},
                                            [](RunOptions& o) {
                                                // Three filters remain from five arguments: --exact
                                                // is an option, the first "--" is dropped, and "-q"
                                                // after it is plain text. The empty filter is kept
                                                // in its place, and the format stays at its default
                                                // because no quiet flag was seen.
                                                o.filters = {"foo", "", "-q"};
                                                o.exact = true;
                                            }},
                                    RunCase{"list",
                                            {"--list"},
                                            {},
                                            [](RunOptions& o) { o.list = true; }},
                                    RunCase{"skip values in order",
                                            {"--skip", "b", "--skip=a"},
                                            {},
                                            [](RunOptions& o) {
                                                // Command-line order, not sorted, and the same for
                                                // the detached and the attached form.
                                                o.skip = {"b", "a"};
                                            }},
                                    RunCase{"include ignored",
                                            {"--include-ignored"},
                                            {},
                                            [](RunOptions& o) {
                                                // Ignored tests run together with the others here.
                                                // --ignored in the next row selects them alone. Both
                                                // set the same field, which has room for one choice,
                                                // and giving both is an error.
                                                o.ignored_selection = IgnoredSelection::Include;
                                            }},
                                    RunCase{"only ignored",
                                            {"--ignored"},
                                            {},
                                            [](RunOptions& o) {
                                                o.ignored_selection = IgnoredSelection::Only;
                                            }},
                                    RunCase{"bench alone",
                                            {"--bench"},
                                            {},
                                            [](RunOptions& o) {
                                                // --bench alone switches the tests off as well. With
                                                // --test beside it, as in the next row, they stay
                                                // on, and --test alone changes nothing because tests
                                                // run by default.
                                                o.run_tests = false;
                                                o.run_benchmarks = true;
                                            }},
                                    RunCase{"bench with test",
                                            {"--test", "--bench"},
                                            {},
                                            [](RunOptions& o) { o.run_benchmarks = true; }},
                                    RunCase{"test alone", {"--test"}, {}, [](RunOptions&) {}},
                                    RunCase{"show output",
                                            {"--show-output"},
                                            {},
                                            [](RunOptions& o) { o.show_output = true; }},
                                    RunCase{"test threads with a plus",
                                            {"--test-threads", "+4"},
                                            {},
                                            [](RunOptions& o) { o.test_threads = 4; }},
                                    RunCase{"test threads at the maximum",
                                            {"--test-threads=18446744073709551615"},
                                            {},
                                            [](RunOptions& o) {
                                                // The largest 64-bit value is accepted as it stands,
                                                // without an upper limit below it. One more is the
                                                // "too large" row in the error table.
                                                o.test_threads = 18446744073709551615ULL;
                                            }},
                                    RunCase{"colour always",
                                            {"--color", "always"},
                                            {},
                                            [](RunOptions& o) { o.color = ColorChoice::Always; }},
                                    RunCase{"colour never",
                                            {"--color=never"},
                                            {},
                                            [](RunOptions& o) { o.color = ColorChoice::Never; }},
                                    RunCase{
                                        "colour auto", {"--color", "auto"}, {}, [](RunOptions&) {}},
                                    RunCase{"quiet is terse",
                                            {"-q"},
                                            {},
                                            [](RunOptions& o) { o.format = ReportFormat::Terse; }},
                                    RunCase{"format wins over quiet",
                                            {"-q", "--format", "pretty"},
                                            {},
                                            [](RunOptions&) {}},
                                    RunCase{"format terse",
                                            {"--format", "terse"},
                                            {},
                                            [](RunOptions& o) { o.format = ReportFormat::Terse; }},
                                    RunCase{"json with unstable options",
                                            z + std::vector<std::string>{"-q", "--format", "json"},
                                            dev,
                                            [](RunOptions& o) { o.format = ReportFormat::Json; }},
                                    RunCase{"junit with unstable options",
                                            {"-Zunstable-options", "--format=junit"},
                                            dev,
                                            [](RunOptions& o) { o.format = ReportFormat::Junit; }},
                                    RunCase{"the switch counts whatever its value",
                                            z,
                                            {{"TEST_RUNNER_DEV_CHANNEL", "0"}},
                                            [](RunOptions&) {}},
                                    RunCase{
                                        "unstable flags",
                                        z + std::
                                                vector<std::
                                                           string>{"--fail-fast", "--exclude-should-panic", "--force-run-in-process"},
                                        dev,
                                        [](RunOptions& o) {
                                            // The three flags come after the -Z arguments and with
                                            // the switch set. Without either of these, the first
                                            // of them in the parser's fixed order would be
                                            // refused.
                                            o.fail_fast = true;
                                            o.exclude_should_panic = true;
                                            o.force_run_in_process = true;
                                        }},
                                    RunCase{"report time with default limits",
                                            z + std::vector<std::string>{"--report-time"}, dev,
                                            [](RunOptions& o) { o.timing = TimingOptions{}; }},
                                    RunCase{"ensure time with a unit limit",
                                            z + std::vector<std::string>{"--ensure-time"},
                                            with(dev, {{"TEST_RUNNER_TIME_UNIT", "100,200"}}),
                                            [](RunOptions& o) {
                                                // Timing is off until this member holds a value, so
                                                // the defaults have to be put in before single
                                                // fields can be changed. With --report-time alone
                                                // they stay as they are.
                                                o.timing = TimingOptions{};
                                                o.timing->ensure_time = true;
                                                // "100,200" is read as warn time and critical time
                                                // in milliseconds. The other two kinds of limit keep
                                                // their defaults, because only the unit variable is
                                                // set.
                                                o.timing->unit_limits = {milliseconds(100),
                                                                         milliseconds(200)};
                                            }},
                                    RunCase{"time variables are not read while timing is off", z,
                                            with(dev, {{"TEST_RUNNER_TIME_UNIT", "bad"}}),
                                            [](RunOptions&) {}},
                                    RunCase{"time variables are not read without unstable options",
                                            {},
                                            {{"TEST_RUNNER_TIME_UNIT", "bad"}},
                                            [](RunOptions&) {}},
                                    RunCase{"shuffle flag",
                                            z + std::vector<std::string>{"--shuffle"}, dev,
                                            [](RunOptions& o) { o.shuffle = true; }},
                                    RunCase{"shuffle variable 0 keeps order", z,
                                            with(dev, {{"TEST_RUNNER_SHUFFLE", "0"}}),
                                            [](RunOptions&) {}},
                                    RunCase{"shuffle variable false shuffles", z,
                                            with(dev, {{"TEST_RUNNER_SHUFFLE", "false"}}),
                                            [](RunOptions& o) { o.shuffle = true; }},
                                    RunCase{"shuffle variable ignored without unstable options",
                                            {},
                                            {{"TEST_RUNNER_SHUFFLE", "1"},
                                             {"TEST_RUNNER_SHUFFLE_SEED", "abc"}},
                                            [](RunOptions&) {}},
                                    RunCase{"shuffle seed 0",
                                            z + std::vector<std::string>{"--shuffle-seed", "0"},
                                            dev, [](RunOptions& o) { o.shuffle_seed = 0; }},
                                    RunCase{"shuffle seed option wins over the variable",
                                            z + std::vector<std::string>{"--shuffle-seed", "+7"},
                                            with(dev, {{"TEST_RUNNER_SHUFFLE_SEED", "abc"}}),
                                            [](RunOptions& o) { o.shuffle_seed = 7; }},
                                    RunCase{"shuffle seed variable", z,
                                            with(dev, {{"TEST_RUNNER_SHUFFLE_SEED",
                                                        "+18446744073709551615"}}),
                                            [](RunOptions& o) {
                                                // A leading plus is allowed in the variable just as
                                                // in the option, even with the largest value. Only
                                                // the seed is expected to change: the shuffle field
                                                // stays at its default, both here and in the rows
                                                // that pass a seed on the command line.
                                                o.shuffle_seed = 18446744073709551615ULL;
                                            }},
                                    RunCase{"no-capture variable 0 keeps capture",
                                            {},
                                            {{"TEST_RUNNER_NOCAPTURE", "0"}},
                                            [](RunOptions&) {}},
                                    RunCase{"no-capture variable '0 ' turns capture off",
                                            {},
                                            {{"TEST_RUNNER_NOCAPTURE", "0 "}},
                                            [](RunOptions& o) { o.no_capture = true; }},
                                    RunCase{"no-capture variable empty turns capture off",
                                            {},
                                            {{"TEST_RUNNER_NOCAPTURE", ""}},
                                            [](RunOptions& o) { o.no_capture = true; }},
                                    RunCase{"no-capture flag",
                                            {"--no-capture"},
                                            {},
                                            [](RunOptions& o) { o.no_capture = true; }},
                                    RunCase{"hidden and documented no-capture together",
                                            {"--nocapture", "--no-capture"},
                                            {{"TEST_RUNNER_NOCAPTURE", "0"}},
                                            [](RunOptions& o) { o.no_capture = true; }}));

// The option still works without -Z or any variable. Its warning travels with the parsed run
// instead of making it fail, and the blank in the path shows that the value is taken whole.
TEST(ParseRunOptions, LogfileGivesThePathAndTheWarning) {
    const ParseOutcome outcome = Parse{}({"--logfile", "out/run log.txt"});
    const auto* run = std::get_if<ParsedRun>(&outcome);
    ASSERT_NE(run, nullptr) << describe(outcome);
    EXPECT_EQ(run->options.logfile, "out/run log.txt");
    EXPECT_EQ(run->warning, "warning: `--logfile` is deprecated");
}

// Unlike the "defaults" row, where Parse adds a program name, the vector here is really empty. The
// parser may not assume that a first element exists, and it still has to deliver the default run.
TEST(ParseRunOptions, NoArgumentsAtAllIsTheDefaultRun) {
    const ParseOutcome outcome =
        parse_run_options({}, [](std::string_view) { return std::optional<std::string>(); });
    ASSERT_TRUE(std::holds_alternative<ParsedRun>(outcome));
    EXPECT_EQ(std::get<ParsedRun>(outcome).options, RunOptions{});
}

// --- which variables are read, and when -----------------------------------------------------

struct ReadsCase {
    std::vector<std::string> args;
    // The exact list of lookups, in order. A lookup that is added, repeated or moved fails the
    // row, even if the resulting options are the same.
    std::vector<std::string> expected_reads;
};

class VariableReads : public ::testing::TestWithParam<ReadsCase> {};

// The environment holds just the development switch, so other variables are asked for and found
// unset. Reading is what is tested here, not the effect of a value.
TEST_P(VariableReads, HappenOnlyAtTheirStepInOrder) {
    Parse parse;
    const ParseOutcome outcome = parse(GetParam().args, dev);
    // An error would end parsing early and cut the list short, so it is reported here first
    // instead of as a puzzling difference in the reads.
    ASSERT_TRUE(std::holds_alternative<ParsedRun>(outcome)) << describe(outcome);
    EXPECT_EQ(parse.reads, GetParam().expected_reads);
}

// A lookup happens only if its answer can matter. Without -Z the switch is not read, although it
// is set, and neither are the shuffle variables. --report-time adds the three time variables
// between the switch and the shuffle variables. In the last row --shuffle, --shuffle-seed and
// --nocapture settle the rest on the command line, which leaves the switch as the only lookup.
INSTANTIATE_TEST_SUITE_P(
    Table, VariableReads,
    ::testing::Values(
        ReadsCase{{}, {"TEST_RUNNER_NOCAPTURE"}}, ReadsCase{{"--no-capture"}, {}},
        ReadsCase{{"--nocapture"}, {}},
        ReadsCase{z,
                  {"TEST_RUNNER_DEV_CHANNEL", "TEST_RUNNER_SHUFFLE", "TEST_RUNNER_SHUFFLE_SEED",
                   "TEST_RUNNER_NOCAPTURE"}},
        ReadsCase{z + std::vector<std::string>{"--report-time"},
                  {"TEST_RUNNER_DEV_CHANNEL", "TEST_RUNNER_TIME_UNIT",
                   "TEST_RUNNER_TIME_INTEGRATION", "TEST_RUNNER_TIME_DOCTEST",
                   "TEST_RUNNER_SHUFFLE", "TEST_RUNNER_SHUFFLE_SEED", "TEST_RUNNER_NOCAPTURE"}},
        ReadsCase{z + std::vector<std::string>{"--shuffle", "--shuffle-seed", "1", "--nocapture"},
                  {"TEST_RUNNER_DEV_CHANNEL"}}));

} // namespace
} // namespace test_runner::options
