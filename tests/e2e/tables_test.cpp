// Tables of cases (fixture_tables): each row is a case of its own, named after the table and
// the row's label, listed, filtered and reported on its own.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The totals below all follow from this fixture's 67 cases: 14 rows in the small tables, 50 in
// `squares` and 3 in `talks_to_servers`. Adding or removing a row there changes the listing and
// every "filtered out" count checked here.
constexpr const char* suite = "fixture_tables";

// Compares the first 14 lines as a whole, then samples the long table at its two ends. The listing
// is in name order, with capitals before small letters, so `Account` comes first.
TEST(Tables, EveryRowIsListedUnderItsLabel) {
    const auto run = e2e::run_suite(suite, {"--list"});
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = e2e::lines_of(run.out);
    const std::vector<std::string> head(lines.begin(), lines.begin() + 14);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "Account::withdraws::all: test",   // a text member `name`
                        "Account::withdraws::small: test", //
                        "converts::-40C: test",            // test_label(row)
                        "converts::0C: test",              //
                        "converts::100C: test",            //
                        "is_odd::0: test",                 // no label: the index
                        "is_odd::1: test",                 //
                        "is_odd::2: test",                 //
                        "money::rounds::0: test",          // inside a group
                        "money::rounds::1: test",          //
                        "money::rounds::2: test",          //
                        "parses::answer: test",            // a text member `label`
                        "parses::negative: test",          //
                        "parses::zero: test",              //
                    }));
    EXPECT_EQ(lines[14], "squares::00: test");
    EXPECT_EQ(lines[63], "squares::49: test");
    // The three rows of `talks_to_servers` stand between `squares::49` and this total, so 14 + 50
    // + 3 = 67: ignored cases are listed and counted too.
    EXPECT_EQ(lines.back(), "67 tests, 0 benchmarks");
}

TEST(Tables, FiftyRowsAreFiftyCasesFilteredByRow) {
    // The table's name with its `::` works as a filter for all its rows, which leaves 67 - 50 = 17
    // filtered out.
    const auto all = e2e::run_suite(suite, {"squares::"});
    EXPECT_EQ(all.status, 0);
    EXPECT_NE(all.out.find("\nrunning 50 tests\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("test result: ok. 50 passed; 0 failed; 0 ignored; 0 measured; 17 "
                           "filtered out"),
              std::string::npos)
        << all.out;
    // With `--exact` the whole name has to match, so one row runs and 66 are filtered out.
    // Comparing the full output also shows that no other row is mentioned.
    const auto one = e2e::run_suite(suite, {"--exact", "squares::07"});
    EXPECT_EQ(one.out, "\nrunning 1 test\ntest squares::07 ... ok\n\ntest result: ok. 1 passed; "
                       "0 failed; 0 ignored; 0 measured; 66 filtered out; finished in <T>s\n\n");
    // The skip text matches anywhere in a name, so `squares::4` removes `squares::40` to
    // `squares::49` and leaves 40 rows. `squares::04` stays, because a 0 follows its colons.
    const auto skipped = e2e::run_suite(suite, {"squares::", "--skip", "squares::4"});
    EXPECT_NE(skipped.out.find("\nrunning 40 tests\n"), std::string::npos) << skipped.out;
}

// The variable makes one row of `parses` fail while its two neighbours still pass, which shows
// that a failure stays with its row. It is set for the child process only.
TEST(Tables, AFailingRowIsReportedOnItsOwn) {
    // A single test thread keeps the result lines in name order, so the output can be compared as
    // one text.
    const auto run =
        e2e::run_suite(suite, {"parses::", "--test-threads", "1"}, {{"FIXTURE_TABLES_FAIL", "1"}});
    // One failed row is enough to turn the status of the whole run into 101.
    EXPECT_EQ(run.status, 101);
    // The panic message holds the fixture's line and column (65:5), so moving code in
    // fixture_tables.cpp means updating this text. Thread id and time are already replaced by
    // `<TID>` and `<T>`.
    EXPECT_EQ(run.out, "\n"
                       "running 3 tests\n"
                       "test parses::answer ... FAILED\n"
                       "test parses::negative ... ok\n"
                       "test parses::zero ... ok\n"
                       "\n"
                       "failures:\n"
                       "\n"
                       "---- parses::answer stdout ----\n"
                       "\n"
                       "thread 'parses::answer' (<TID>) panicked at "
                       "tests/fixtures/fixture_tables.cpp:65:5:\n"
                       "assertion `left == right` failed\n"
                       "  left: 42\n"
                       " right: 41\n"
                       "row answer\n"
                       "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display "
                       "a backtrace\n"
                       "\n"
                       "\n"
                       "failures:\n"
                       "    parses::answer\n"
                       "\n"
                       "test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 64 "
                       "filtered out; finished in <T>s\n"
                       "\n");
}

// Two filters select the union of their matches: 2 rows of `Account::withdraws` and 3 of
// `talks_to_servers`, which leaves 67 - 5 = 62. The report follows name order, not the order of
// the filters.
TEST(Tables, IgnoredTableAndFixtureRows) {
    const auto run =
        e2e::run_suite(suite, {"talks_to_servers", "Account::", "--test-threads", "1"});
    // Ignored rows do not fail the run, and each one repeats the reason given for its table.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n"
                       "running 5 tests\n"
                       "test Account::withdraws::all ... ok\n"
                       "test Account::withdraws::small ... ok\n"
                       "test talks_to_servers::0 ... ignored, needs a network\n"
                       "test talks_to_servers::1 ... ignored, needs a network\n"
                       "test talks_to_servers::2 ... ignored, needs a network\n"
                       "\n"
                       "test result: ok. 2 passed; 0 failed; 3 ignored; 0 measured; 62 filtered "
                       "out; finished in <T>s\n"
                       "\n");
}

// Each row points at the table's identifier in the source.
TEST(Tables, RowsCarryTheTablesSpan) {
    const auto run = e2e::run_suite(
        suite, {"--list", "--format", "json", "-Z", "unstable-options", "--exact", "parses::zero"},
        {{"TEST_RUNNER_DEV_CHANNEL", "1"}});
    // Columns 15 to 21 cover the six letters of `parses`, with the end column just past the last
    // one. The numbers follow the fixture's source and change when the table is moved.
    EXPECT_NE(run.out.find("\"name\": \"parses::zero\", \"ignore\": false, \"ignore_message\": "
                           "\"\", \"source_path\": \"tests/fixtures/fixture_tables.cpp\", "
                           "\"start_line\": 63, \"start_col\": 15, \"end_line\": 63, "
                           "\"end_col\": 21 }"),
              std::string::npos)
        << run.out;
}

// Labels that hold control characters, bytes that are not UTF-8 and the characters of CMake
// lists: each is one case under a printable one-line name, and runs alone by that name.
TEST(Tables, OddLabelsAreEscapedIntoNamesOfTheirOwn) {
    const auto listed = e2e::run_suite("fixture_table_labels", {"--list"});
    // Backslashes are doubled once more by the C++ literals here: `\\x{fe}` is `\x{fe}` in the
    // listing. The bytes fe and ff must get different escapes, or two rows would share one name.
    EXPECT_EQ(listed.out, "labels::a;b;c: test\n"
                          "labels::bracket]==]close: test\n"
                          "labels::byte\\x{fe}: test\n"
                          "labels::byte\\x{ff}: test\n"
                          "labels::cdata]]>end: test\n"
                          "labels::close]bracket: test\n"
                          "labels::dollar${HOME}: test\n"
                          "labels::escape\\u{1b}[2J: test\n"
                          "labels::hash # and space: test\n"
                          "labels::new\\nline: test\n"
                          "labels::open[bracket: test\n"
                          "labels::plain: test\n"
                          "labels::quote\"and\\\\back: test\n"
                          "labels::semi;colon: test\n"
                          "\n"
                          "14 tests, 0 benchmarks\n");
    EXPECT_EQ(listed.status, 0);
    // The filter is the escaped name just as the listing prints it, not the raw label with its
    // control character. It has to select one case of the 14, which leaves 13 filtered out.
    const auto run =
        e2e::run_suite("fixture_table_labels", {"--exact", "labels::escape\\u{1b}[2J"});
    EXPECT_EQ(run.out, "\nrunning 1 test\ntest labels::escape\\u{1b}[2J ... ok\n\n"
                       "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 13 filtered "
                       "out; finished in <T>s\n\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

} // namespace
