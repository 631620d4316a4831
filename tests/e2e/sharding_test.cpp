// The variables of a build-and-test engine: shards of a run, the JUnit file, the engine's
// filter and the premature-exit file, on the fixture suite and the credential suite.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* fixture = "fixture_suite";

// The cases of a run's pretty report, in report order.
std::vector<std::string> cases_run(const std::string& out) {
    std::vector<std::string> names;
    for (const std::string& line : e2e::lines_of(out)) {
        const auto dots = line.find(" ... ");
        if (line.starts_with("test ") && dots != std::string::npos) {
            std::string name = line.substr(5, dots - 5);
            if (name.ends_with(" - should panic")) {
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
            names.push_back(line.substr(0, line.size() - 6));
        }
    }
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

e2e::Environment shard_env(std::uint64_t index, std::uint64_t total,
                           const std::filesystem::path& status) {
    return {{"TEST_TOTAL_SHARDS", std::to_string(total)},
            {"TEST_SHARD_INDEX", std::to_string(index)},
            {"TEST_SHARD_STATUS_FILE", status.string()}};
}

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

TEST(Sharding, ShardsAreDisjointCompleteAndByNamePosition) {
    const auto all = cases_listed(e2e::run_suite(fixture, {"--list"}).out);
    ASSERT_GT(all.size(), 20u);
    for (const Selection& selection : selections) {
        auto list_arguments = selection.arguments;
        list_arguments.push_back("--list");
        const auto selected = cases_listed(e2e::run_suite(fixture, list_arguments).out);
        ASSERT_FALSE(selected.empty()) << selection.label;
        for (const std::uint64_t total : {1u, 2u, 3u, 7u}) {
            const e2e::TempDir dir;
            std::vector<std::string> union_of_shards;
            for (std::uint64_t index = 0; index < total; ++index) {
                const auto status = dir.path() / ("status_" + std::to_string(index));
                const auto run =
                    e2e::run_suite(fixture, selection.arguments, shard_env(index, total, status));
                const std::string where = std::string(selection.label) + ", shard " +
                                          std::to_string(index) + " of " + std::to_string(total);
                std::vector<std::string> expected;
                for (std::size_t i = index; i < selected.size(); i += total) {
                    expected.push_back(selected[i]);
                }
                const auto ran = cases_run(run.out);
                EXPECT_EQ(sorted(ran), expected) << where;
                union_of_shards.insert(union_of_shards.end(), ran.begin(), ran.end());
                const std::string counts = "; " + std::to_string(all.size() - expected.size()) +
                                           " filtered out; finished in <T>s\n";
                EXPECT_NE(run.out.find("\nrunning " + std::to_string(expected.size()) + " test"),
                          std::string::npos)
                    << where << run.out;
                EXPECT_NE(run.out.find(counts), std::string::npos) << where << run.out;
                EXPECT_TRUE(std::filesystem::exists(status)) << where;
            }
            EXPECT_EQ(sorted(union_of_shards), selected) << selection.label << ", " << total;
        }
    }
}

TEST(Sharding, TheCredentialSuiteInThreeShards) {
    std::vector<std::string> union_of_shards;
    const std::vector<std::vector<std::string>> expected = {
        {"credential_config_tests_enforces_format_only_validation",
         "credential_config_tests_reports_missing_secret_without_disclosure"},
        {"credential_config_tests_fallback_roundtrip"},
        {"credential_config_tests_redacts_token_output"},
    };
    for (std::uint64_t index = 0; index < 3; ++index) {
        const auto run = e2e::run_suite(
            "credential_config_tests", {"--test-threads", "1"},
            {{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", std::to_string(index)}});
        EXPECT_EQ(cases_run(run.out), expected[index]);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Sharding, AListingIsNotSharded) {
    const auto whole = e2e::run_suite(fixture, {"--list"});
    for (const e2e::Environment& env :
         {e2e::Environment{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1"}},
          e2e::Environment{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "zero"}}}) {
        const auto listed = e2e::run_suite(fixture, {"--list"}, env);
        EXPECT_EQ(listed.out, whole.out);
        EXPECT_EQ(listed.status, 0);
    }
}

TEST(Sharding, BadValuesStopTheRunBeforeAnyReportLine) {
    struct Case {
        e2e::Environment env;
        std::string err;
    };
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

std::vector<std::string> with(std::vector<std::string> front, std::vector<std::string> back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

TEST(XmlOutputFile, HoldsTheJunitDocumentOfTheSameRun) {
    const e2e::TempDir dir;
    const auto xml = dir.path() / "test.xml";
    const auto run =
        e2e::run_suite(fixture,
                       with({"-Z", "unstable-options", "--format", "junit", "--test-threads", "1"},
                            junit_case_set),
                       {{"TEST_RUNNER_DEV_CHANNEL", "1"}, {"XML_OUTPUT_FILE", xml.string()}});
    EXPECT_EQ(run.status, 101);
    ASSERT_TRUE(run.out.starts_with("<?xml ")) << run.out;
    // The same run: even the times agree.
    EXPECT_EQ(e2e::normalize(e2e::read_file(xml)), run.out);
}

TEST(XmlOutputFile, IsWrittenWhateverTheFormatAndLeavesStandardOutputAlone) {
    const auto junit =
        e2e::run_suite(fixture,
                       with({"-Z", "unstable-options", "--format", "junit", "--test-threads", "1"},
                            junit_case_set),
                       {{"TEST_RUNNER_DEV_CHANNEL", "1"}});
    for (const std::vector<std::string>& format :
         {std::vector<std::string>{}, std::vector<std::string>{"-q"},
          std::vector<std::string>{"-Z", "unstable-options", "--format", "json"}}) {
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
        EXPECT_EQ(e2e::normalize(e2e::read_file(xml)), junit.out);
    }
}

TEST(XmlOutputFile, ThatCannotBeCreatedStopsTheRun) {
    const e2e::TempDir dir;
    const auto xml = dir.path() / "missing" / "test.xml";
    const auto run =
        e2e::run_suite("credential_config_tests", {}, {{"XML_OUTPUT_FILE", xml.string()}});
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
    EXPECT_EQ(bridged.out, filtered.out);
    EXPECT_EQ(cases_run(bridged.out),
              std::vector<std::string>{"credential_config_tests_fallback_roundtrip"});
    const auto listed =
        e2e::run_suite("credential_config_tests", {"--list"}, {{"TESTBRIDGE_TEST_ONLY", "round"}});
    EXPECT_EQ(listed.out, "credential_config_tests_fallback_roundtrip: test\n\n1 test, 0 "
                          "benchmarks\n");
    const auto command_line_wins =
        e2e::run_suite("credential_config_tests", {"redacts"}, {{"TESTBRIDGE_TEST_ONLY", "round"}});
    EXPECT_EQ(cases_run(command_line_wins.out),
              std::vector<std::string>{"credential_config_tests_redacts_token_output"});
}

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
    const auto run = e2e::run_suite(
        fixture, {"passes"},
        {{"TEST_PREMATURE_EXIT_FILE", file.string()}, {"TEST_RUNNER_THREADS", "none"}});
    EXPECT_EQ(run.status, 101);
    EXPECT_TRUE(std::filesystem::exists(file));
}

} // namespace
