// The variables of a build-and-test engine: shards of a run, the JUnit file, the engine's
// filter and the premature-exit file, on the fixture suite and the credential suite.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs suite executables with protocol variables in their environment and checks the output, the
// exit status and the files they leave in a temporary directory. cases_run and cases_listed reduce
// a report or a listing to bare case names, so that a shard's run can be compared with positions
// in the unsharded listing. The XML tests reduce times and dates to placeholders before they
// compare a whole document, and junit_case_set and ci_document must change together. Each test
// starts its own runs and shares only constants with the others, so the tests need no order among
// themselves.
constexpr const char* fixture = "fixture_suite";

// The cases of a run's pretty report, in report order.
std::vector<std::string> cases_run(const std::string& out) {
    std::vector<std::string> names;
    for (const std::string& line : e2e::lines_of(out)) {
        // Both conditions are needed: the closing "test result: ..." line also starts with "test "
        // but has no " ... ". The outcome after the dots is not looked at, so failed and ignored
        // cases count as well.
        const auto dots = line.find(" ... ");
        if (line.starts_with("test ") && dots != std::string::npos) {
            // Skips the five characters of "test ". In "test passes ... ok" the dots are found at
            // 11, so six characters from position 5 give "passes".
            std::string name = line.substr(5, dots - 5);
            if (name.ends_with(" - should panic")) {
                // Cuts the 15 characters of " - should panic", which the report adds to the name,
                // so that the name equals the one cases_listed returns.
                name.resize(name.size() - 15);
            }
            names.push_back(name);
        }
    }
    return names;
}

// The cases of a listing, in listing (name) order.
std::vector<std::string> cases_listed(const std::string& out) {
    std::vector<std::string> names;
    for (const std::string& line : e2e::lines_of(out)) {
        if (line.ends_with(": test")) {
            // Drops the six characters of ": test". The summary line, such as "1 test, 0
            // benchmarks", does not end that way and is passed over.
            names.push_back(line.substr(0, line.size() - 6));
        }
    }
    return names;
}

// Works on its own copy, so the caller's vector keeps its report order.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Passes the values through unchecked: index counts from 0 and has to stay below total, or the run
// stops with an error. The status path names a file that the run itself is expected to create.
e2e::Environment shard_env(std::uint64_t index, std::uint64_t total,
                           const std::filesystem::path& status) {
    return {{"TEST_TOTAL_SHARDS", std::to_string(total)},
            {"TEST_SHARD_INDEX", std::to_string(index)},
            {"TEST_SHARD_STATUS_FILE", status.string()}};
}

// One way of choosing cases on the command line. The same arguments serve the listing that gives
// the expected names and the sharded runs; the label only marks failure messages.
struct Selection {
    const char* label;
    std::vector<std::string> arguments;
};

// Every selection drops the cases that sleep for a second or a minute.
const std::vector<Selection> selections = {
    {"all", {"--skip", "slow_"}},
    {"filters", {"print", "panic", "--skip", "slow_", "--skip", "wrong"}},
    {"include ignored", {"--include-ignored", "--skip", "slow_"}},
    {"only ignored", {"--ignored"}},
    {"exact", {"--exact", "passes", "ignored", "sleeps_briefly", "fails_assert"}},
};

// For each selection and shard count, takes the unsharded listing as the reference and checks
// every shard against its positions there, then all shards together against the whole.
TEST(Sharding, ShardsAreDisjointCompleteAndByNamePosition) {
    const auto all = cases_listed(e2e::run_suite(fixture, {"--list"}).out);
    // Stops early if the listing came back empty or short, since the filtered-out counts below are
    // computed from its size.
    ASSERT_GT(all.size(), 20u);
    for (const Selection& selection : selections) {
        // A listing is not sharded but does apply the filters, so adding --list yields the full
        // selection in name order.
        auto list_arguments = selection.arguments;
        list_arguments.push_back("--list");
        const auto selected = cases_listed(e2e::run_suite(fixture, list_arguments).out);
        // With nothing selected, every expected shard would be empty and the comparisons below
        // would prove nothing.
        ASSERT_FALSE(selected.empty()) << selection.label;
        // One shard must equal the unsharded selection. Seven exceeds the four names of the
        // "exact" selection, so the last three shards there have no case to run.
        for (const std::uint64_t total : {1u, 2u, 3u, 7u}) {
            // A new directory for each count: names like status_0 come back with the next count,
            // and a file left from the previous one would satisfy the existence check.
            const e2e::TempDir dir;
            std::vector<std::string> union_of_shards;
            for (std::uint64_t index = 0; index < total; ++index) {
                const auto status = dir.path() / ("status_" + std::to_string(index));
                const auto run =
                    e2e::run_suite(fixture, selection.arguments, shard_env(index, total, status));
                const std::string where = std::string(selection.label) + ", shard " +
                                          std::to_string(index) + " of " + std::to_string(total);
                std::vector<std::string> expected;
                // Shards deal out the selected cases in turn by position, after filtering. Shard 1
                // of 3 gets positions 1, 4, 7 and so on; an index past the end gives an empty
                // list.
                for (std::size_t i = index; i < selected.size(); i += total) {
                    expected.push_back(selected[i]);
                }
                const auto ran = cases_run(run.out);
                // The run is not held to one thread, so the report order may differ from the name
                // order of the listing.
                EXPECT_EQ(sorted(ran), expected) << where;
                union_of_shards.insert(union_of_shards.end(), ran.begin(), ran.end());
                // Cases that belong to other shards count as filtered out, just like those the
                // selection drops, so the count is taken from the whole suite and not from the
                // selected cases.
                const std::string counts = "; " + std::to_string(all.size() - expected.size()) +
                                           " filtered out; finished in <T>s\n";
                // The text stops at "test" so that it matches both "running 1 test" and the plural
                // used for other counts.
                EXPECT_NE(run.out.find("\nrunning " + std::to_string(expected.size()) + " test"),
                          std::string::npos)
                    << where << run.out;
                EXPECT_NE(run.out.find(counts), std::string::npos) << where << run.out;
                // Holds for a shard without cases too: the file tells the engine that the run took
                // notice of sharding, not that it ran something.
                EXPECT_TRUE(std::filesystem::exists(status)) << where;
            }
            // The union is a vector and keeps duplicates, so a case run by two shards breaks the
            // equality just as a case run by none does.
            EXPECT_EQ(sorted(union_of_shards), selected) << selection.label << ", " << total;
        }
    }
}

// The same rule written out for four cases. In name order they are enforces, fallback, redacts and
// reports; positions 0 and 3 go to shard 0, position 1 to shard 1 and position 2 to shard 2.
TEST(Sharding, TheCredentialSuiteInThreeShards) {
    std::vector<std::string> union_of_shards;
    const std::vector<std::vector<std::string>> expected = {
        {"credential_config_tests_enforces_format_only_validation",
         "credential_config_tests_reports_missing_secret_without_disclosure"},
        {"credential_config_tests_fallback_roundtrip"},
        {"credential_config_tests_redacts_token_output"},
    };
    // The bound, the total of "3" below and the number of rows in expected have to stay equal,
    // because index selects the row.
    for (std::uint64_t index = 0; index < 3; ++index) {
        const auto run = e2e::run_suite(
            "credential_config_tests", {"--test-threads", "1"},
            {{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", std::to_string(index)}});
        // Compared without sorting: one test thread keeps the report in the order of the expected
        // rows. No status file is named in this run, and sharding works without one.
        EXPECT_EQ(cases_run(run.out), expected[index]);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Sharding, AListingIsNotSharded) {
    const auto whole = e2e::run_suite(fixture, {"--list"});
    // The second environment holds values that would stop a run with an error. A listing has to
    // succeed with them as well and give the same text as with no variables at all.
    for (const e2e::Environment& env :
         {e2e::Environment{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1"}},
          e2e::Environment{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "zero"}}}) {
        const auto listed = e2e::run_suite(fixture, {"--list"}, env);
        EXPECT_EQ(listed.out, whole.out);
        EXPECT_EQ(listed.status, 0);
    }
}

// Each entry is wrong in one way, and the whole of standard error is compared, so exactly one
// message may appear.
TEST(Sharding, BadValuesStopTheRunBeforeAnyReportLine) {
    struct Case {
        e2e::Environment env;
        std::string err;
    };
    // In the first entry, index 3 of 3 is just past the end, as valid indexes are 0 to 2. In the
    // second, index 0 is not below a total of 0 either, yet the message must blame the total.
    const std::vector<Case> cases = {
        {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
         "error: TEST_SHARD_INDEX is `3`, should be less than TEST_TOTAL_SHARDS (`3`)\n"},
        {{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
         "error: TEST_TOTAL_SHARDS is `0`, should be a positive integer\n"},
        {{{"TEST_TOTAL_SHARDS", "two"}, {"TEST_SHARD_INDEX", "0"}},
         "error: TEST_TOTAL_SHARDS is `two`, should be a positive integer\n"},
        {{{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "-1"}},
         "error: TEST_SHARD_INDEX is `-1`, should be a non-negative integer\n"},
        {{{"TEST_TOTAL_SHARDS", "2"}},
         "error: TEST_TOTAL_SHARDS is `2` but TEST_SHARD_INDEX is not set\n"},
        {{{"TEST_SHARD_INDEX", "0"}},
         "error: TEST_SHARD_INDEX is `0` but TEST_TOTAL_SHARDS is not set\n"},
    };
    for (const Case& c : cases) {
        const e2e::TempDir dir;
        auto env = c.env;
        // Both files are requested so that their absence afterwards means something: the values
        // have to be checked before either file is created.
        env.emplace_back("TEST_SHARD_STATUS_FILE", (dir.path() / "status").string());
        env.emplace_back("XML_OUTPUT_FILE", (dir.path() / "test.xml").string());
        const auto run = e2e::run_suite("credential_config_tests", {}, env);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 101);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "status")) << c.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "test.xml")) << c.err;
    }
}

// --- XML_OUTPUT_FILE ----------------------------------------------------------------------

const std::vector<std::string> junit_case_set = {"--exact",
                                                 "passes",
                                                 "fails_assert",
                                                 "ignored_with_message",
                                                 "prints_and_fails",
                                                 "prints_invalid_utf8",
                                                 "returns_failure_text",
                                                 "should_panic_matching"};

// Appends back to a copy of front and returns it. Calls can be nested to put format options first,
// then the thread count, then the case names.
std::vector<std::string> with(std::vector<std::string> front, std::vector<std::string> back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

// "timestamp="2026-12-20T21:58:41"" -> "timestamp="<DATE>"".
std::string normalize_timestamp(std::string text) {
    const std::string key = "timestamp=\"";
    // The search goes on one character after the last hit, and the replacement does not contain
    // the key, so the loop ends after the last attribute.
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const auto end = text.find('"', at + key.size());
        // Replaces only the text between the quotes. With the key at 0, its 11 characters end
        // before position 11 and the closing quote of a 19-character date is at 30, so 30 - 0 - 11
        // = 19 characters go.
        text.replace(at + key.size(), end - at - key.size(), "<DATE>");
    }
    return text;
}

// Dates are handled here in addition to what e2e::normalize replaces, because ci_document has a
// placeholder for the timestamp attribute too.
std::string normalized_file(const std::filesystem::path& path) {
    return normalize_timestamp(e2e::normalize(e2e::read_file(path)));
}

// The document CI tools read: every case with its time, ignored cases skipped with their
// message, failures with the report's first line as message and the report as text, output
// as escaped text on its own lines, and the cases in a suite named after the executable.
const std::string ci_document =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<testsuites name=\"fixture_suite\" tests=\"7\" failures=\"4\" errors=\"0\" skipped=\"1\" "
    "time=\"<T>\">\n"
    "  <testsuite name=\"fixture_suite\" tests=\"7\" failures=\"4\" errors=\"0\" skipped=\"1\" "
    "time=\"<T>\" id=\"0\" timestamp=\"<DATE>\">\n"
    "    <testcase name=\"fails_assert\" classname=\"fixture_suite\" time=\"<T>\">\n"
    "      <failure message=\"assertion failed: sum == 3\" type=\"assert\">"
    "thread 'fails_assert' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:21:5:\n"
    "assertion failed: sum == 3\n"
    "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace\n"
    "</failure>\n"
    "      <system-out>\n"
    "thread 'fails_assert' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:21:5:\n"
    "assertion failed: sum == 3\n"
    "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace\n"
    "</system-out>\n"
    "    </testcase>\n"
    "    <testcase name=\"ignored_with_message\" classname=\"fixture_suite\" time=\"<T>\">\n"
    "      <skipped message=\"needs a network\"/>\n"
    "    </testcase>\n"
    "    <testcase name=\"passes\" classname=\"fixture_suite\" time=\"<T>\"/>\n"
    "    <testcase name=\"prints_and_fails\" classname=\"fixture_suite\" time=\"<T>\">\n"
    "      <failure message=\"assertion failed: false\" type=\"assert\">"
    "thread 'prints_and_fails' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:33:5:\n"
    "assertion failed: false\n"
    "</failure>\n"
    "      <system-out>before the failure\n"
    "\n"
    "thread 'prints_and_fails' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:33:5:\n"
    "assertion failed: false\n"
    "</system-out>\n"
    "    </testcase>\n"
    "    <testcase name=\"prints_invalid_utf8\" classname=\"fixture_suite\" time=\"<T>\">\n"
    "      <failure message=\"after the invalid bytes\" type=\"assert\">"
    "thread 'prints_invalid_utf8' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:38:5:\n"
    "after the invalid bytes\n"
    "</failure>\n"
    "      <system-out>bad bytes: \xEF\xBF\xBD and \xEF\xBF\xBD end\n"
    "\n"
    "thread 'prints_invalid_utf8' (<TID>) panicked at tests/fixtures/fixture_suite.cpp:38:5:\n"
    "after the invalid bytes\n"
    "</system-out>\n"
    "    </testcase>\n"
    "    <testcase name=\"returns_failure_text\" classname=\"fixture_suite\" time=\"<T>\">\n"
    "      <failure message=\"Error: the returned failure text\" type=\"assert\">"
    "Error: the returned failure text\n"
    "</failure>\n"
    "      <system-out>Error: the returned failure text\n"
    "</system-out>\n"
    "    </testcase>\n"
    "    <testcase name=\"should_panic_matching\" classname=\"fixture_suite\" time=\"<T>\"/>\n"
    "  </testsuite>\n"
    "</testsuites>\n";

// junit_case_set is not in name order, but the expected document is. Four of its seven cases fail,
// which is why the run ends with 101 although the file is complete.
TEST(XmlOutputFile, HoldsTheCiDocumentOfTheRun) {
    const e2e::TempDir dir;
    const auto xml = dir.path() / "test.xml";
    const auto run = e2e::run_suite(fixture, with({"--test-threads", "1"}, junit_case_set),
                                    {{"XML_OUTPUT_FILE", xml.string()}});
    EXPECT_EQ(run.status, 101);
    // An exact comparison, so it also depends on the positions in fixture_suite.cpp that the
    // failure texts quote: moving those assertions means updating ci_document.
    EXPECT_EQ(normalized_file(xml), ci_document);
}

// Every case has a time even when the run measures none: here the slow case's time is real.
TEST(XmlOutputFile, GivesEveryCaseItsTime) {
    const e2e::TempDir dir;
    const auto xml = dir.path() / "test.xml";
    (void)e2e::run_suite(fixture, {"--exact", "sleeps_briefly"},
                         {{"XML_OUTPUT_FILE", xml.string()}});
    const std::string document = e2e::read_file(xml);
    // The text searched for includes the case's name, so the hit lies beyond the time attributes
    // of the enclosing testsuites and testsuite elements.
    const auto at = document.find("name=\"sleeps_briefly\" classname=\"fixture_suite\" time=\"");
    // Has to end the test on a miss: npos + 6 would wrap round to 5, and the number would be
    // parsed from the start of the document.
    ASSERT_NE(at, std::string::npos) << document;
    // Looks for the attribute from the case onward and skips the six characters of its name,
    // equals sign and quote. std::stod stops reading at the closing quote.
    const double seconds = std::stod(document.substr(document.find("time=\"", at) + 6));
    // Only a lower bound is checked, since a busy machine can make the case take longer.
    EXPECT_GE(seconds, 0.2) << document;
}

// Runs each format twice, without and with the XML file, and expects equal output, errors and
// status; the file itself must be the same document for every format.
TEST(XmlOutputFile, IsWrittenWhateverTheFormatAndLeavesStandardOutputAlone) {
    for (const std::vector<std::string>& format :
         {std::vector<std::string>{}, std::vector<std::string>{"-q"},
          std::vector<std::string>{"-Z", "unstable-options", "--format", "json"},
          std::vector<std::string>{"-Z", "unstable-options", "--format", "junit"}}) {
        // The reference run. TEST_RUNNER_DEV_CHANNEL is set in both runs, even for formats that
        // need no unstable option, so that XML_OUTPUT_FILE is their only difference.
        const auto plain =
            e2e::run_suite(fixture, with(with(format, {"--test-threads", "1"}), junit_case_set),
                           {{"TEST_RUNNER_DEV_CHANNEL", "1"}});
        const e2e::TempDir dir;
        const auto xml = dir.path() / "test.xml";
        const auto run =
            e2e::run_suite(fixture, with(with(format, {"--test-threads", "1"}), junit_case_set),
                           {{"TEST_RUNNER_DEV_CHANNEL", "1"}, {"XML_OUTPUT_FILE", xml.string()}});
        EXPECT_EQ(run.out, plain.out);
        EXPECT_EQ(run.err, plain.err);
        EXPECT_EQ(run.status, plain.status);
        EXPECT_EQ(normalized_file(xml), ci_document);
    }
}

// Grouped and fixture cases: one suite per group or fixture, named after it.
TEST(XmlOutputFile, HasOneSuitePerGroup) {
    const e2e::TempDir dir;
    const auto xml = dir.path() / "test.xml";
    (void)e2e::run_suite("fixture_groups", {}, {{"XML_OUTPUT_FILE", xml.string()}});
    const std::string document = e2e::read_file(xml);
    std::set<std::string> suites;
    // The space after "testsuite" keeps the outer testsuites element from matching.
    for (auto at = document.find("<testsuite name=\""); at != std::string::npos;
         at = document.find("<testsuite name=\"", at + 1)) {
        const auto begin = at + std::string_view("<testsuite name=\"").size();
        // insert reports false for a name already in the set, so cases of one group that are split
        // over two elements make this fail.
        EXPECT_TRUE(suites.insert(document.substr(begin, document.find('"', begin) - begin)).second)
            << "two suites of one name";
    }
    // Also guards the loop above, which would pass without a single check on a document that has
    // no suites.
    EXPECT_TRUE(suites.contains("AssertingTearDown")) << document;
    for (auto at = document.find("<testcase "); at != std::string::npos;
         at = document.find("<testcase ", at + 1)) {
        // Looks only at the opening tag, up to its first '>', so a time attribute of a later case
        // cannot stand in for a missing one. The leading space makes it a whole attribute name.
        EXPECT_NE(document.substr(at, document.find('>', at) - at).find(" time=\""),
                  std::string::npos);
    }
}

// Read against the JUnit schema CI tools read (tests/schemas/junit.xsd).
TEST(XmlOutputFile, IsValidAgainstTheJunitSchema) {
#ifdef _WIN32
    GTEST_SKIP() << "xmllint is a Linux program here";
#else
    // The shell returns a nonzero status when the program is not found, so a machine without it
    // skips the test and does not fail.
    if (std::system("xmllint --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    }
    const e2e::TempDir dir;
    for (const char* suite : {"fixture_suite", "fixture_groups", "fixture_checks"}) {
        const auto xml = dir.path() / (std::string(suite) + ".xml");
        (void)e2e::run_suite(suite, {"--skip", "slow_runs_past_a_minute"},
                             {{"XML_OUTPUT_FILE", xml.string()}});
        // TEST_SCHEMA_DIR is a string literal joined to its neighbours at compile time. The single
        // quotes keep paths with spaces in one piece, and 2>&1 puts the validator's messages into
        // the test's output.
        const std::string command =
            "xmllint --noout --schema '" TEST_SCHEMA_DIR "/junit.xsd' '" + xml.string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << suite << "\n" << e2e::read_file(xml);
    }
#endif
}

TEST(XmlOutputFile, ThatCannotBeCreatedStopsTheRun) {
    const e2e::TempDir dir;
    // The directory "missing" is never created, so opening the file in it has to fail.
    const auto xml = dir.path() / "missing" / "test.xml";
    const auto run =
        e2e::run_suite("credential_config_tests", {}, {{"XML_OUTPUT_FILE", xml.string()}});
    // Only the start of the message is fixed, because the reason after it comes from the platform.
    // The newline count below makes sure that it is still a single line.
    EXPECT_TRUE(run.err.starts_with("error: XML_OUTPUT_FILE `" + xml.string() + "`: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 101);
}

// --- TESTBRIDGE_TEST_ONLY and TEST_PREMATURE_EXIT_FILE --------------------------------------

TEST(EngineFilter, IsOneSubstringFilterWhenTheCommandLineHasNone) {
    const auto filtered = e2e::run_suite("credential_config_tests", {"round"});
    const auto bridged =
        e2e::run_suite("credential_config_tests", {}, {{"TESTBRIDGE_TEST_ONLY", "round"}});
    // The variable must act exactly like the same word given as an argument; "round" occurs in
    // just one of the suite's four names, in "roundtrip".
    EXPECT_EQ(bridged.out, filtered.out);
    EXPECT_EQ(cases_run(bridged.out),
              std::vector<std::string>{"credential_config_tests_fallback_roundtrip"});
    // Unlike the shard variables, this filter does apply to a listing.
    const auto listed =
        e2e::run_suite("credential_config_tests", {"--list"}, {{"TESTBRIDGE_TEST_ONLY", "round"}});
    EXPECT_EQ(listed.out, "credential_config_tests_fallback_roundtrip: test\n\n1 test, 0 "
                          "benchmarks\n");
    // Tells replacing from combining: no name contains both words, so requiring both would run
    // nothing, and accepting either would run two cases. Only the command line's case may run.
    const auto command_line_wins =
        e2e::run_suite("credential_config_tests", {"redacts"}, {{"TESTBRIDGE_TEST_ONLY", "round"}});
    EXPECT_EQ(cases_run(command_line_wins.out),
              std::vector<std::string>{"credential_config_tests_redacts_token_output"});
}

// A run with a failed case still counts as a normal end, so the file has to be gone for status 101
// as well as for 0. The next test shows that the file is created in the first place.
TEST(PrematureExitFile, IsRemovedWhenTheRunEndsNormally) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"passes"}, std::vector<std::string>{"fails_assert"}}) {
        const e2e::TempDir dir;
        const auto file = dir.path() / "premature_exit";
        const auto run =
            e2e::run_suite(fixture, arguments, {{"TEST_PREMATURE_EXIT_FILE", file.string()}});
        EXPECT_EQ(run.status, arguments[0] == "passes" ? 0 : 101);
        EXPECT_FALSE(std::filesystem::exists(file)) << arguments[0];
    }
}

TEST(PrematureExitFile, StaysWhenTheRunnerStops) {
    const e2e::TempDir dir;
    const auto file = dir.path() / "premature_exit";
    // "none" is not a thread count, so the runner stops with an error before it runs the case. The
    // file has to exist by then, and it stays because the normal end is not reached.
    const auto run = e2e::run_suite(
        fixture, {"passes"},
        {{"TEST_PREMATURE_EXIT_FILE", file.string()}, {"TEST_RUNNER_THREADS", "none"}});
    EXPECT_EQ(run.status, 101);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// GoogleTest's names for the protocol, on a GoogleTest suite: the shards of GTEST_TOTAL_SHARDS
// together run every case once, each touches GTEST_SHARD_STATUS_FILE, and a count or index
// that disagrees with the engine's is an error.
TEST(Sharding, GoogleTestsVariablesShardAGoogleTestSuite) {
    constexpr const char* gtest_suite = "gtest_front_order";
    // The reference comes from an unsharded run and not from a listing, so both sides of the final
    // comparison go through cases_run.
    const auto all = cases_run(e2e::run_suite(gtest_suite, {"--test-threads", "1"}).out);
    ASSERT_EQ(all.size(), 33u);
    std::vector<std::string> together;
    for (std::uint64_t index = 0; index < 3; ++index) {
        // A directory for each shard, because all of them use the same file name and one shard's
        // file must not vouch for the next.
        e2e::TempDir dir;
        const auto status = dir.path() / "status";
        const auto run = e2e::run_suite(gtest_suite, {"--test-threads", "1"},
                                        {{"GTEST_TOTAL_SHARDS", "3"},
                                         {"GTEST_SHARD_INDEX", std::to_string(index)},
                                         {"GTEST_SHARD_STATUS_FILE", status.string()}});
        const auto shard = cases_run(run.out);
        // How the 33 cases are divided is left open here; a shard merely has to get some of them.
        EXPECT_FALSE(shard.empty());
        together.insert(together.end(), shard.begin(), shard.end());
        EXPECT_TRUE(std::filesystem::exists(status)) << index;
    }
    // Both sides are sorted because the shards are appended one after another. Duplicates are
    // kept, so a case that ran twice fails the comparison too.
    EXPECT_EQ(sorted(together), sorted(all));
}

TEST(Sharding, TheEnginesAndGoogleTestsVariablesMustAgree) {
    struct Case {
        e2e::Environment environment;
        std::string err;
    };
    // In the first two entries each value is valid by itself, such as indexes 1 and 2 of 3, so the
    // disagreement is the only fault. The last sets GoogleTest's names alone, and the message must
    // use those names.
    const std::vector<Case> cases = {
        {{{"TEST_TOTAL_SHARDS", "3"},
          {"GTEST_TOTAL_SHARDS", "2"},
          {"TEST_SHARD_INDEX", "0"},
          {"GTEST_SHARD_INDEX", "0"}},
         "error: TEST_TOTAL_SHARDS is `3` but GTEST_TOTAL_SHARDS is `2`: set one, or both the "
         "same\n"},
        {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1"}, {"GTEST_SHARD_INDEX", "2"}},
         "error: TEST_SHARD_INDEX is `1` but GTEST_SHARD_INDEX is `2`: set one, or both the "
         "same\n"},
        {{{"GTEST_TOTAL_SHARDS", "3"}, {"GTEST_SHARD_INDEX", "3"}},
         "error: GTEST_SHARD_INDEX is `3`, should be less than GTEST_TOTAL_SHARDS (`3`)\n"},
    };
    for (const Case& c : cases) {
        // The fixture suite takes part to show that GoogleTest's variables are read, with the same
        // messages, in a suite that is not written for GoogleTest.
        for (const char* suite : {"gtest_front_order", fixture}) {
            const auto run = e2e::run_suite(suite, {}, c.environment);
            EXPECT_EQ(run.out, "") << suite;
            EXPECT_EQ(run.err, c.err) << suite;
            EXPECT_EQ(run.status, 101) << suite;
        }
    }
}

} // namespace
