// Grouped cases and cases on fixtures: their names in every report, selection by group, and
// the order and failures of set-up, body and tear-down.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* suite = "fixture_groups";
// Goes with "-Z unstable-options" in the JSON and JUnit runs; the runs in the default format do
// without it.
const e2e::Environment dev_channel = {{"TEST_RUNNER_DEV_CHANNEL", "1"}};

// Added by hand after the first report of a run only, so it is kept apart from panicked().
const std::string note =
    "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace\n";

// Builds the head of one failure report, where being "line:column" in the fixture source. The
// leading newline is the blank line before each report and the trailing one lets the message
// follow: "Journal::body_fails" with "53:5" gives a head ending in "fixture_groups.cpp:53:5:".
// Moving lines in the fixture means updating these positions.
std::string panicked(const std::string& name, const std::string& where) {
    return "\nthread '" + name +
           "' (<TID>) panicked at tests/fixtures/fixture_groups.cpp:" + where + ":\n";
}

// The caller supplies the verdict and the counts; the blank lines around the result and the time
// placeholder are the same for each run.
std::string result_line(const std::string& counts) {
    return "\ntest result: " + counts + "; finished in <T>s\n\n";
}

// Covers all 16 cases, which the result splits into 9 passed, 6 failed and 1 ignored. A case on a
// fixture carries the fixture's name, with the enclosing group in front when there is one, as in
// parser::Journal::in_a_group. Upper case sorts before lower case, so Journal comes before
// outside_every_group, and parser::Journal before parser::marked_unit.
TEST(Groups, PrettyRunNamesEveryCaseByItsGroupAndFixture) {
    const auto run = e2e::run_suite(suite, {"--test-threads", "1"});
    // Adjacent literals join before any + applies, and each + needs a std::string on one side,
    // which panicked(), note and result_line() provide. The note follows the first report alone,
    // so a new failing case that sorts before AssertingTearDown::fails_first would have to take it
    // over. The section of parser::returns_a_reason has no report head, because that case fails by
    // the reason it returns and not by a panic.
    EXPECT_EQ(run.out,
              "\nrunning 16 tests\n"
              "test AssertingTearDown::fails_first ... FAILED\n"
              "test AssertingTearDown::leaves_it_open ... FAILED\n"
              "test CheckingTearDown::passes_its_body ... FAILED\n"
              "test FailingSetUp::never_runs_its_body ... FAILED\n"
              "test Journal::body_fails ... FAILED\n"
              "test Journal::body_passes ... ok\n"
              "test Journal::expects_its_panic - should panic ... ok\n"
              "test outside_every_group ... ok\n"
              "test parser::Journal::in_a_group ... ok\n"
              "test parser::marked_unit ... ok\n"
              "test parser::needs_a_corpus ... ignored, no corpus here\n"
              "test parser::numbers::rejects_a_sign ... ok\n"
              "test parser::panics_on_nul - should panic ... ok\n"
              "test parser::rejects_empty ... ok\n"
              "test parser::returns_a_reason ... FAILED\n"
              "test parser::trims_blanks ... ok\n"
              "\nfailures:\n\n"
              // The body's failure is caught before the tear-down runs, so the tear-down's
              // own fatal check fails the case too instead of ending the process.
              "---- AssertingTearDown::fails_first stdout ----\n" +
                  panicked("AssertingTearDown::fails_first", "89:45") + "the body failed first\n" +
                  note + panicked("AssertingTearDown::fails_first", "82:44") +
                  "assertion failed: closed\n"
                  "\n"
                  "---- AssertingTearDown::leaves_it_open stdout ----\n" +
                  panicked("AssertingTearDown::leaves_it_open", "82:44") +
                  "assertion failed: closed\n"
                  "\n"
                  // A check that lets the tear-down finish fails the case when it ends.
                  "---- CheckingTearDown::passes_its_body stdout ----\n"
                  "tear-down checks\n" +
                  panicked("CheckingTearDown::passes_its_body", "74:75") +
                  "the tear-down found a leak\n" +
                  panicked("CheckingTearDown::passes_its_body", "78:29") +
                  "1 check failed\n"
                  "\n"
                  // A failed set-up runs neither the body nor the tear-down.
                  "---- FailingSetUp::never_runs_its_body stdout ----\n" +
                  panicked("FailingSetUp::never_runs_its_body", "60:22") +
                  "assertion failed: ready\n"
                  "\n"
                  // The tear-down runs after a failed body.
                  "---- Journal::body_fails stdout ----\n"
                  "set-up\n"
                  "the body runs\n" +
                  panicked("Journal::body_fails", "53:5") +
                  "assertion failed: value == 8\n"
                  "tear-down\n"
                  "\n"
                  "---- parser::returns_a_reason stdout ----\n"
                  "Error: no input was given\n"
                  "\n"
                  "\nfailures:\n"
                  "    AssertingTearDown::fails_first\n"
                  "    AssertingTearDown::leaves_it_open\n"
                  "    CheckingTearDown::passes_its_body\n"
                  "    FailingSetUp::never_runs_its_body\n"
                  "    Journal::body_fails\n"
                  "    parser::returns_a_reason\n" +
                  result_line("FAILED. 9 passed; 6 failed; 1 ignored; 0 measured; 0 filtered out"));
    // The returned reason is captured like other output and shown in the case's section, so
    // standard error stays empty; the no-capture run below is the opposite case.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

TEST(Groups, SetUpBodyAndTearDownRunInOrderOnePerCase) {
    // With --exact the names must be complete, groups included. --show-output is needed because
    // both cases pass and their output would otherwise stay hidden.
    const auto run = e2e::run_suite(suite, {"--test-threads", "1", "--show-output", "--exact",
                                            "Journal::body_passes", "parser::Journal::in_a_group"});
    // Each section has its own set-up and tear-down lines, so the second case does not reuse the
    // fixture state of the first. Two of 16 cases run, which leaves 14 filtered out.
    EXPECT_EQ(run.out, "\nrunning 2 tests\n"
                       "test Journal::body_passes ... ok\n"
                       "test parser::Journal::in_a_group ... ok\n"
                       "\nsuccesses:\n\n"
                       "---- Journal::body_passes stdout ----\n"
                       "set-up\nthe body sees 7\ntear-down\n\n"
                       "---- parser::Journal::in_a_group stdout ----\n"
                       "set-up\ntear-down\n\n"
                       "\nsuccesses:\n"
                       "    Journal::body_passes\n"
                       "    parser::Journal::in_a_group\n" +
                           result_line("ok. 2 passed; 0 failed; 0 ignored; 0 measured; 14 "
                                       "filtered out"));
    EXPECT_EQ(run.status, 0);
}

// One row of the table below: the arguments that follow --list, and the exact text the listing
// must print.
struct Selection {
    std::vector<std::string> arguments;
    std::string listing;
};

TEST(Groups, FiltersAndSkipsSeeTheGroups) {
    // A plain filter matches any part of the full name, so "parser::n" finds needs_a_corpus, which
    // is listed although ignored, and numbers::rejects_a_sign. Under --exact the bare
    // "rejects_a_sign" adds nothing, and "Journal::in_a_group" selects no case because its full
    // name starts with parser::. The skips also match parts of names: "parser::" drops 8 cases and
    // "TearDown::" drops 3, so 5 of 16 remain. An empty selection prints its count without a blank
    // line before it.
    const Selection selections[] = {
        {{"parser::n"},
         "parser::needs_a_corpus: test\nparser::numbers::rejects_a_sign: test\n\n"
         "2 tests, 0 benchmarks\n"},
        {{"--exact", "parser::numbers::rejects_a_sign", "rejects_a_sign"},
         "parser::numbers::rejects_a_sign: test\n\n1 test, 0 benchmarks\n"},
        {{"--exact", "Journal::in_a_group"}, "0 tests, 0 benchmarks\n"},
        {{"--skip", "parser::", "--skip", "TearDown::"},
         "FailingSetUp::never_runs_its_body: test\nJournal::body_fails: test\n"
         "Journal::body_passes: test\nJournal::expects_its_panic: test\n"
         "outside_every_group: test\n\n5 tests, 0 benchmarks\n"},
    };
    for (const auto& selection : selections) {
        // The rows are const, so --list goes into a copy.
        auto arguments = selection.arguments;
        arguments.insert(arguments.begin(), "--list");
        const auto run = e2e::run_suite(suite, arguments);
        // The message shows the first argument of the row itself, without the added --list. A
        // mismatch does not stop the loop, so the later rows are still checked.
        EXPECT_EQ(run.out, selection.listing) << selection.arguments.front();
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Groups, JsonCarriesTheFullNamesAndTheReturnedReason) {
    // The arguments name parser::returns_a_reason first, yet the results come in the order of the
    // names, so rejects_a_sign is expected first.
    const auto run =
        e2e::run_suite(suite,
                       {"-Z", "unstable-options", "--format", "json", "--test-threads", "1",
                        "--exact", "parser::returns_a_reason", "parser::numbers::rejects_a_sign"},
                       dev_channel);
    const auto lines = e2e::lines_of(run.out);
    // Must be fatal, because the indexing below would read past the end of a shorter vector.
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[2], R"({ "type": "test", "name": "parser::numbers::rejects_a_sign", )"
                        R"("event": "ok" })");
    // In the raw string the backslash and n are two characters: the newline after the reason as
    // JSON escapes it.
    EXPECT_EQ(lines[4], R"({ "type": "test", "name": "parser::returns_a_reason", )"
                        R"("event": "failed", "stdout": "Error: no input was given\n" })");
    EXPECT_EQ(run.status, 101);
}

// The class is what stands before the last "::" of the full name, so
// parser::numbers::rejects_a_sign splits into parser::numbers and rejects_a_sign. A case without a
// group gets the class "integration".
TEST(Groups, JunitClassIsTheGroupOrFixture) {
    const auto run =
        e2e::run_suite(suite,
                       {"-Z", "unstable-options", "--format", "junit", "--test-threads", "1",
                        "--exact", "Journal::body_passes", "parser::numbers::rejects_a_sign",
                        "parser::returns_a_reason", "outside_every_group", "parser::marked_unit"},
                       dev_channel);
    // The pieces join into a single line, with the only real newline at the end. The newline after
    // the reason is written as a character reference between two CDATA sections, which is why the
    // second section is empty.
    EXPECT_EQ(run.out,
              R"(<?xml version="1.0" encoding="UTF-8"?><testsuites>)"
              R"(<testsuite name="test" package="test" id="0" errors="0" failures="1" )"
              R"(tests="5" skipped="0" >)"
              R"(<testcase classname="Journal" name="body_passes" time="<T>"/>)"
              R"(<testcase classname="integration" name="outside_every_group" time="<T>"/>)"
              R"(<testcase classname="parser" name="marked_unit" time="<T>"/>)"
              R"(<testcase classname="parser::numbers" name="rejects_a_sign" time="<T>"/>)"
              R"(<testcase classname="parser" name="returns_a_reason" time="<T>">)"
              R"(<failure type="assert"/><system-out><![CDATA[Error: no input was given]]>)"
              R"(&#xA;<![CDATA[]]></system-out></testcase>)"
              R"(<system-out/><system-err/></testsuite></testsuites>)"
              "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

TEST(Groups, ReturnedReasonGoesToStandardErrorWithoutCapture) {
    const auto run = e2e::run_suite(
        suite, {"--test-threads", "1", "--no-capture", "--exact", "parser::returns_a_reason"});
    // Without capture there is no output to repeat, so the first "failures:" heading has no
    // section under it and the list of names follows at once.
    EXPECT_EQ(run.out, "\nrunning 1 test\ntest parser::returns_a_reason ... FAILED\n"
                       "\nfailures:\n\nfailures:\n    parser::returns_a_reason\n" +
                           result_line("FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 15 "
                                       "filtered out"));
    // The reason is written straight to standard error, and the exact match shows that it appears
    // there once and with nothing around it.
    EXPECT_EQ(run.err, "Error: no input was given\n");
    EXPECT_EQ(run.status, 101);
}

} // namespace
