// Reports of the fixture suites: failures, panics, output capture, ignored cases, panic
// expectations, fail-fast and exit statuses.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* suite = "fixture_suite";
// Goes with -Z unstable-options in the runs that use --fail-fast or --exclude-should-panic.
const e2e::Environment dev_channel = {{"TEST_RUNNER_DEV_CHANNEL", "1"}};

// The payload cases' reports and the slow cases' times are checked on their own.
const std::vector<std::string> usual_cases = {"--test-threads", "1",      "--skip",
                                              "payload_",       "--skip", "slow_"};

// Works on its own copy of the first list and appends the second, so shared lists such as
// usual_cases stay unchanged. Options may end up behind case names: {"--exact", "passes"} with
// {"--show-output"} gives --exact passes --show-output, and the tests below rely on the runner
// reading options there too.
std::vector<std::string> with(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// With one worker the result lines come in a fixed order, and --exact keeps a name such as
// "ignored" from also selecting "ignored_with_message".
std::vector<std::string> one_thread_exact(const std::vector<std::string>& names) {
    return with({"--test-threads", "1", "--exact"}, names);
}

// Held apart from the reports because it follows just the first panic of a process: a case that
// carries it when run alone may lack it when another case panicked before.
const std::string note =
    "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace\n";

// Starts with the blank line that precedes a panic report and leaves out the note, so that one
// text serves with the note, without it and in front of a backtrace. The position 21:5 is that of
// the assertion in the fixture source.
const std::string fails_assert_report =
    "\nthread 'fails_assert' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:21:5:\n"
    "assertion failed: sum == 3\n";

// Shared by the captured runs, where it follows the case's own output in the failures section, and
// by the uncaptured ones, where it is expected on standard error.
const std::string prints_and_fails_report =
    "\nthread 'prints_and_fails' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:33:5:\n"
    "assertion failed: false\n";

// Strings at namespace scope are initialised in the order they are defined. This one, the note and
// the two reports above must stay ahead of the longer texts built from them, which would otherwise
// join strings not yet constructed.
const std::string replacement = "\xEF\xBF\xBD"; // U+FFFD

// The failures section of the usual cases, run on one worker; the note line belongs to the
// first report of the process.
const std::string usual_failures =
    "\nfailures:\n\n"
    "---- fails_assert stdout ----\n" +
    fails_assert_report + note +
    "\n"
    "---- panics_with_text stdout ----\n"
    "\nthread 'panics_with_text' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:24:29:\n"
    "boom with text\n"
    "\n"
    "---- prints_and_fails stdout ----\n"
    "before the failure\n" +
    prints_and_fails_report +
    "\n"
    "---- prints_invalid_utf8 stdout ----\n"
    "bad bytes: " +
    replacement + " and " + replacement +
    " end\n"
    "\nthread 'prints_invalid_utf8' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:38:5:\n"
    "after the invalid bytes\n"
    "\n"
    "---- returns_failure_text stdout ----\n"
    "Error: the returned failure text\n"
    "\n"
    "---- should_panic_but_returns stdout ----\n"
    "note: test did not panic as expected at tests/fixtures/fixture_suite.cpp:60:9\n"
    "---- should_panic_wrong_text stdout ----\n"
    "\nthread 'should_panic_wrong_text' (<TID>) panicked at "
    "tests/fixtures/fixture_suite.cpp:58:57:\n"
    "bang\n"
    "note: panic did not contain expected string\n"
    "      panic message: \"bang\"\n"
    " expected substring: \"boom\"\n"
    "\nfailures:\n"
    "    fails_assert\n"
    "    panics_with_text\n"
    "    prints_and_fails\n"
    "    prints_invalid_utf8\n"
    "    returns_failure_text\n"
    "    should_panic_but_returns\n"
    "    should_panic_wrong_text\n";

// 7 passed, 7 failed and 2 ignored make the 16 cases announced at the start; with the 5 filtered
// out they give the 21 cases of the fixture. The other result lines for this suite add up to 21 as
// well, except under fail-fast, so a new fixture case shifts them all.
const std::string usual_result =
    "\ntest result: FAILED. 7 passed; 7 failed; 2 ignored; 0 measured; "
    "5 filtered out; finished in <T>s\n\n";

TEST(FixtureSuite, PrettyRunShowsEveryKindOfResult) {
    const auto run = e2e::run_suite(suite, usual_cases);
    // The result lines come in name order. A should-panic case also counts as ok when it returns a
    // failure text, as should_panic_returns_failure_text shows, but not when it returns normally
    // or panics with the wrong text.
    EXPECT_EQ(run.out, "\nrunning 16 tests\n"
                       "test fails_assert ... FAILED\n"
                       "test ignored ... ignored\n"
                       "test ignored_with_message ... ignored, needs a network\n"
                       "test panics_with_text ... FAILED\n"
                       "test passes ... ok\n"
                       "test prints_and_fails ... FAILED\n"
                       "test prints_and_passes ... ok\n"
                       "test prints_invalid_utf8 ... FAILED\n"
                       "test returns_failure_text ... FAILED\n"
                       "test should_panic_any - should panic ... ok\n"
                       "test should_panic_but_returns - should panic ... FAILED\n"
                       "test should_panic_matching - should panic ... ok\n"
                       "test should_panic_returns_failure_text - should panic ... ok\n"
                       "test should_panic_wrong_text - should panic ... FAILED\n"
                       "test sleeps_briefly ... ok\n"
                       "test threads_print ... ok\n" +
                           usual_failures + usual_result);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

TEST(FixtureSuite, TerseRunEndsMarkLinesBeforeEveryFailure) {
    const auto run = e2e::run_suite(suite, with(usual_cases, {"-q"}));
    // A failure gets a line of its own, so marks still pending are first closed with the number of
    // cases finished. After one failure and two ignored cases that gives "ii 3/16"; the next
    // failure is the fourth case and the dot after it the fifth, hence ". 5/16". Two failures in a
    // row have no count between them. The last two dots get none either: the blank line that opens
    // the failures section ends their line.
    EXPECT_EQ(run.out, "\nrunning 16 tests\n"
                       "fails_assert --- FAILED\n"
                       "ii 3/16\n"
                       "panics_with_text --- FAILED\n"
                       ". 5/16\n"
                       "prints_and_fails --- FAILED\n"
                       ". 7/16\n"
                       "prints_invalid_utf8 --- FAILED\n"
                       "returns_failure_text --- FAILED\n"
                       ". 10/16\n"
                       "should_panic_but_returns --- FAILED\n"
                       ".. 13/16\n"
                       "should_panic_wrong_text --- FAILED\n"
                       ".." +
                           usual_failures + usual_result);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

TEST(FixtureSuite, SeveralWorkersShowTheSameCasesAndNamesSorted) {
    const auto run =
        e2e::run_suite(suite, {"--skip", "payload_", "--skip", "slow_", "--test-threads", "4"});
    // Completion order varies; the sorted name list and the counts do not.
    const auto names_at = run.out.rfind("\nfailures:\n");
    // The heading occurs twice in a failing run, before the outputs and before the names, and
    // searching from the end finds the second. Without a match the substr call below would throw,
    // so the test stops here.
    ASSERT_NE(names_at, std::string::npos) << run.out;
    // The expected tail is cut from the one-worker text at the same heading, which leaves the
    // seven sorted names and the result line.
    EXPECT_EQ(run.out.substr(names_at),
              usual_failures.substr(usual_failures.rfind("\nfailures:\n")) + usual_result);
    // Only the first report of the process carries the note; that may be the report of a case
    // that expected its panic and passed, so the failures show the note at most once.
    std::size_t notes = 0;
    for (std::size_t at = run.out.find(note); at != std::string::npos;
         at = run.out.find(note, at + 1)) {
        ++notes;
    }
    EXPECT_LE(notes, 1u) << run.out;
    EXPECT_NE(run.out.find("test threads_print ... ok\n"), std::string::npos);
    EXPECT_EQ(run.status, 101);
}

// One row of the table below. The order of the fields matters: the rows are filled by position, so
// a row that expects text on standard error has to give the status and an environment, if need be
// an empty one, before it.
struct ExactRun {
    // Becomes the name of the generated test, so it must be unique in the table and consist of
    // letters, digits and underscores.
    const char* title;
    std::vector<std::string> arguments;
    std::string out;
    // Defaults to success, which lets the rows of passing runs end after their output.
    int status = 0;
    e2e::Environment environment = {};
    // Rows that leave this out still check something: standard error must then be empty.
    std::string err = "";
};

class FixtureSuiteRuns : public testing::TestWithParam<ExactRun> {};

// All three results are compared whole, so an extra blank line or a stray message fails a row just
// as a wrong status does.
TEST_P(FixtureSuiteRuns, PrintExactly) {
    const auto run = e2e::run_suite(suite, GetParam().arguments, GetParam().environment);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(run.status, GetParam().status);
}

// Brings its own blank line in front and behind. The text before it must end its last line itself,
// or, as after a terse mark, leave it to the first line break here.
std::string result_line(const std::string& counts) {
    return "\ntest result: " + counts + "; finished in <T>s\n\n";
}

// Without capture the output lands in the middle of the result line, after "... " and before the
// outcome. Nothing is kept for later, so the first failures heading has no outputs under it and
// the second one, with the names, follows at once.
const std::string no_capture_out =
    "\nrunning 2 tests\n"
    "test prints_and_fails ... before the failure\n"
    "FAILED\n"
    "test prints_and_passes ... to stdout\n"
    "ok\n"
    "\nfailures:\n"
    "\nfailures:\n"
    "    prints_and_fails\n" +
    result_line("FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 19 filtered out");

// The panic report and its note come first since prints_and_fails runs before prints_and_passes,
// although the arguments name them the other way round.
const std::string no_capture_err = prints_and_fails_report + note + "to stderr\n";

// Some rows hold a rule that is easy to miss. A backtrace variable of "0" keeps the note. The
// no-capture variable is a zero followed by a space and still turns capture off, so the space
// belongs to the input. With --show-output a case that printed nothing, such as passes, is listed
// by name but has no output block. Under fail-fast the 16 cases are announced, yet the result
// counts 1 failed and 5 filtered out: the 15 that never ran appear in no count.
INSTANTIATE_TEST_SUITE_P(
    Outputs, FixtureSuiteRuns,
    testing::Values(
        ExactRun{"passing_case", one_thread_exact({"passes"}),
                 "\nrunning 1 test\ntest passes ... ok\n" +
                     result_line("ok. 1 passed; 0 failed; 0 ignored; 0 measured; 20 filtered out")},
        ExactRun{
            "failing_case_alone_carries_the_note", one_thread_exact({"prints_and_fails"}),
            "\nrunning 1 test\ntest prints_and_fails ... FAILED\n"
            "\nfailures:\n\n---- prints_and_fails stdout ----\nbefore the failure\n" +
                prints_and_fails_report + note + "\n\nfailures:\n    prints_and_fails\n" +
                result_line("FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 20 filtered out"),
            101},
        ExactRun{
            "backtrace_variable_zero_keeps_the_note",
            one_thread_exact({"fails_assert"}),
            "\nrunning 1 test\ntest fails_assert ... FAILED\n"
            "\nfailures:\n\n---- fails_assert stdout ----\n" +
                fails_assert_report + note + "\n\nfailures:\n    fails_assert\n" +
                result_line("FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 20 filtered out"),
            101,
            {{"TEST_RUNNER_BACKTRACE", "0"}}},
        ExactRun{
            "returned_failure_text_is_shown_as_output", one_thread_exact({"returns_failure_text"}),
            "\nrunning 1 test\ntest returns_failure_text ... FAILED\n"
            "\nfailures:\n\n---- returns_failure_text stdout ----\n"
            "Error: the returned failure text\n\n"
            "\nfailures:\n    returns_failure_text\n" +
                result_line("FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 20 filtered out"),
            101},
        ExactRun{"show_output_lists_successes",
                 with(one_thread_exact({"passes", "prints_and_passes", "threads_print"}),
                      {"--show-output"}),
                 "\nrunning 3 tests\n"
                 "test passes ... ok\n"
                 "test prints_and_passes ... ok\n"
                 "test threads_print ... ok\n"
                 "\nsuccesses:\n\n"
                 "---- prints_and_passes stdout ----\nto stdout\nto stderr\n\n"
                 "---- threads_print stdout ----\nfrom the first thread\nfrom thread 2\n\n"
                 "\nsuccesses:\n    passes\n    prints_and_passes\n    threads_print\n" +
                     result_line("ok. 3 passed; 0 failed; 0 ignored; 0 measured; 18 filtered out")},
        ExactRun{
            "show_output_with_failures_shows_both_sections",
            with(one_thread_exact({"prints_and_passes", "returns_failure_text"}),
                 {"--show-output"}),
            "\nrunning 2 tests\n"
            "test prints_and_passes ... ok\n"
            "test returns_failure_text ... FAILED\n"
            "\nsuccesses:\n\n"
            "---- prints_and_passes stdout ----\nto stdout\nto stderr\n\n"
            "\nsuccesses:\n    prints_and_passes\n"
            "\nfailures:\n\n---- returns_failure_text stdout ----\n"
            "Error: the returned failure text\n\n"
            "\nfailures:\n    returns_failure_text\n" +
                result_line("FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 19 filtered out"),
            101},
        ExactRun{"passing_output_stays_hidden",
                 one_thread_exact({"prints_and_passes", "threads_print"}),
                 "\nrunning 2 tests\n"
                 "test prints_and_passes ... ok\n"
                 "test threads_print ... ok\n" +
                     result_line("ok. 2 passed; 0 failed; 0 ignored; 0 measured; 19 filtered out")},
        ExactRun{
            "no_capture_option",
            with(one_thread_exact({"prints_and_passes", "prints_and_fails"}), {"--no-capture"}),
            no_capture_out,
            101,
            {},
            no_capture_err},
        ExactRun{"no_capture_hidden_option",
                 with(one_thread_exact({"prints_and_passes", "prints_and_fails"}), {"--nocapture"}),
                 no_capture_out,
                 101,
                 {},
                 no_capture_err},
        ExactRun{"no_capture_variable",
                 one_thread_exact({"prints_and_passes", "prints_and_fails"}),
                 no_capture_out,
                 101,
                 {{"TEST_RUNNER_NOCAPTURE", "0 "}},
                 no_capture_err},
        ExactRun{"ignored_cases_run_when_included",
                 with(one_thread_exact({"ignored", "ignored_with_message"}), {"--include-ignored"}),
                 "\nrunning 2 tests\n"
                 "test ignored ... ok\n"
                 "test ignored_with_message ... ok\n" +
                     result_line("ok. 2 passed; 0 failed; 0 ignored; 0 measured; 19 filtered out")},
        ExactRun{"only_ignored_cases",
                 {"--ignored", "--test-threads", "1"},
                 "\nrunning 2 tests\n"
                 "test ignored ... ok\n"
                 "test ignored_with_message ... ok\n" +
                     result_line("ok. 2 passed; 0 failed; 0 ignored; 0 measured; 19 filtered out")},
        ExactRun{"terse_single_ignored_case_repeats_its_message",
                 {"-q", "--exact", "ignored_with_message"},
                 "\nrunning 1 test\ni" +
                     result_line("ok. 0 passed; 0 failed; 1 ignored; 0 measured; 20 filtered out") +
                     "test: ignored_with_message, ignore_message: needs a network\n\n"},
        ExactRun{"terse_single_ignored_case_without_message",
                 {"-q", "--exact", "ignored"},
                 "\nrunning 1 test\ni" +
                     result_line("ok. 0 passed; 0 failed; 1 ignored; 0 measured; 20 filtered out")},
        ExactRun{"should_panic_cases_excluded",
                 {"-Z", "unstable-options", "--exclude-should-panic", "--list", "should_panic"},
                 "0 tests, 0 benchmarks\n",
                 0,
                 dev_channel},
        ExactRun{
            "fail_fast_stops_after_the_first_failure",
            with(usual_cases, {"-Z", "unstable-options", "--fail-fast"}),
            "\nrunning 16 tests\n"
            "test fails_assert ... FAILED\n"
            "\nfailures:\n\n---- fails_assert stdout ----\n" +
                fails_assert_report + note + "\n\nfailures:\n    fails_assert\n" +
                result_line("FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 5 filtered out"),
            101, dev_channel},
        ExactRun{"ignored_listing",
                 {"--list", "--ignored"},
                 "ignored: test\nignored_with_message: test\n\n2 tests, 0 benchmarks\n"}),
    [](const auto& test) { return std::string(test.param.title); });

TEST(FixtureSuite, RequestedBacktraceReplacesTheNote) {
    const auto run =
        e2e::run_suite(suite, one_thread_exact({"fails_assert"}), {{"TEST_RUNNER_BACKTRACE", "1"}});
    // The search covers the report up to the assertion text and leaves open what follows, as the
    // lines of a backtrace depend on the build and the platform.
    EXPECT_NE(run.out.find("---- fails_assert stdout ----\n" + fails_assert_report),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("note: run with"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 101);
}

TEST(FixtureSuite, FailFastWithSeveralWorkersRecordsOneFailure) {
    const auto run = e2e::run_suite(
        suite, {"-Z", "unstable-options", "--fail-fast", "--skip", "slow_", "--test-threads", "4"},
        dev_channel);
    // How many cases pass before the stop depends on how the four workers are scheduled, so the
    // number of passed cases is left out of both searches. The failed count is fixed at one even
    // if further cases were already running when the first failure came in.
    EXPECT_NE(run.out.find("\ntest result: FAILED. "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" passed; 1 failed; "), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 101);
}

// How the report names a payload that is not text is the runner's own; what it must contain is
// checked here.
TEST(FixtureSuite, PayloadsThatAreNotTextFailTheirCases) {
    // There is no --exact here, so "payload_" works as a part of the name and selects all three
    // payload cases.
    const auto run = e2e::run_suite(suite, {"--test-threads", "1", "payload_"});
    EXPECT_NE(run.out.find("test payload_number_panics ... FAILED\n"), std::string::npos);
    EXPECT_NE(run.out.find("test payload_number_should_panic - should panic ... FAILED\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("test payload_runtime_error ... FAILED\n"), std::string::npos);
    // Checked up to the line number and its colon; the column is left open.
    EXPECT_NE(run.out.find("---- payload_number_panics stdout ----\n\nthread "
                           "'payload_number_panics' (<TID>) panicked at "
                           "tests/fixtures/fixture_suite.cpp:75:"),
              std::string::npos)
        << run.out;
    // This text and the next one enclose the runner's own name for the value: the first ends with
    // the opening backquote, the second begins with the closing one.
    EXPECT_NE(run.out.find("note: expected panic with string value,\n found non-string value: `"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("`\n     expected substring: \"boom\"\n"), std::string::npos) << run.out;
    const auto thrown = run.out.find("---- payload_runtime_error stdout ----\n");
    // The searches below start from this position, so the test cannot go on without it.
    ASSERT_NE(thrown, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("runtime_error", thrown + 40), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("thrown out of the case", thrown), std::string::npos) << run.out;
    // The list of names at the end includes the should-panic case: a panic whose value is not text
    // cannot be compared with the expected "boom" and counts as a failure.
    EXPECT_NE(run.out.find("\nfailures:\n    payload_number_panics\n    "
                           "payload_number_should_panic\n    payload_runtime_error\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(result_line(
                  "FAILED. 0 passed; 3 failed; 0 ignored; 0 measured; 18 filtered out")),
              std::string::npos)
        << run.out;
    // Even for these payloads the reports belong to the captured output, and nothing reaches
    // standard error.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

TEST(FixtureSuite, ExitStatusFollowsTheFailures) {
    // Pairs of arguments and expected status. Just the rows with a failing case give 101; a run
    // with nothing but ignored cases, a filter that matches no name and a --bench run all end with
    // zero.
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"--exact", "passes"}, 0},
        {{"--exact", "fails_assert"}, 101},
        {{"--exact", "returns_failure_text"}, 101},
        {{"--exact", "should_panic_any", "should_panic_matching"}, 0},
        {{"--exact", "ignored", "ignored_with_message"}, 0},
        {{"nothing_is_called_this"}, 0},
        {{"--bench"}, 0},
    };
    for (const auto& [arguments, status] : cases) {
        // The last argument labels a mismatch, so a row needs at least one.
        EXPECT_EQ(e2e::run_suite(suite, arguments).status, status) << arguments.back();
    }
}

TEST(FixturePassing, EveryCasePassingGivesStatusZero) {
    const auto run = e2e::run_suite("fixture_passing", {"--test-threads", "1"});
    EXPECT_EQ(run.out, "\nrunning 3 tests\n"
                       "test first_passes ... ok\n"
                       "test second_prints_and_passes ... ok\n"
                       "test third_passes ... ok\n" +
                           result_line("ok. 3 passed; 0 failed; 0 ignored; 0 measured; 0 filtered "
                                       "out"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    // Repeated without a thread option, where the lines could come in another order, so the status
    // alone is compared.
    EXPECT_EQ(e2e::run_suite("fixture_passing", {}).status, 0);
}

TEST(FixtureMany, TerseProgressLineAfterEightySevenMarks) {
    const auto run = e2e::run_suite("fixture_many", {"-q"});
    // The line is closed with its count after 87 marks, and the remaining 13 make up the 100. No
    // thread option is needed, because the marks are all the same dot and the order in which cases
    // finish cannot be seen.
    EXPECT_EQ(run.out, "\nrunning 100 tests\n" + std::string(87, '.') + " 87/100\n" +
                           std::string(13, '.') +
                           result_line("ok. 100 passed; 0 failed; 0 ignored; 0 measured; 0 "
                                       "filtered out"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(FixtureMany, PrettyRunNamesEveryCase) {
    const auto run = e2e::run_suite("fixture_many", {"--test-threads", "1"});
    std::string expected = "\nrunning 100 tests\n";
    for (int i = 0; i < 100; ++i) {
        // Numbers below ten get a leading zero, as in many_07, which makes the order by name equal
        // to the order by number that this loop produces.
        expected += "test many_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " ... ok\n";
    }
    expected += result_line("ok. 100 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out");
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, 0);
}

// Runs a minute: only with E2E_SLOW=1.
TEST(FixtureSuite, LongRunningCaseIsReportedOnceAfterAMinute) {
    const char* slow = std::getenv("E2E_SLOW");
    // The null check has to come first, since a std::string must not be built from a null pointer.
    // A value other than "1" also skips the test.
    if (slow == nullptr || std::string(slow) != "1") {
        GTEST_SKIP() << "set E2E_SLOW=1 to run the 60-second check";
    }
    // The second worker lets the short case finish while the long one is still running.
    const auto run = e2e::run_suite(
        suite, {"--test-threads", "2", "--exact", "passes", "slow_runs_past_a_minute"});
    // Comparing the complete output proves that the notice comes a single time, after the short
    // case and before the long case's own result, and that running past the minute does not turn a
    // pass into a failure.
    EXPECT_EQ(run.out,
              "\nrunning 2 tests\n"
              "test passes ... ok\n"
              "test slow_runs_past_a_minute has been running for over 60 seconds\n"
              "test slow_runs_past_a_minute ... ok\n" +
                  result_line("ok. 2 passed; 0 failed; 0 ignored; 0 measured; 19 filtered out"));
    EXPECT_EQ(run.status, 0);
}

} // namespace
