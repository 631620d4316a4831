// Which cases may run at the same time (TEST_RUNNER_PARALLEL, --gtest_parallel and the marks
// in source), and cases that share worker threads (TEST_RUNNER_REUSE_THREADS): the suites
// watch for overlaps themselves and fail when they see one that their marks exclude.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Fourteen cases, three of them under kept_apart; the counts expected below depend on this.
constexpr const char* native = "fixture_overlap";
constexpr const char* gtest_suite = "gtest_front_overlap";

// The names of the failed cases, from the list under the report's last "failures:".
std::vector<std::string> failed_cases(const std::string& out) {
    std::vector<std::string> names;
    // Without this heading the result is empty, so a caller that expects failures has to check for
    // that itself.
    const auto at = out.rfind("\nfailures:\n");
    if (at == std::string::npos) {
        return names;
    }
    // 11 is the length of "\nfailures:\n", so reading starts on the first line below the heading.
    for (const std::string& line : e2e::lines_of(out.substr(at + 11))) {
        // Names are indented by four spaces; the closing result line is not, so it is left out.
        if (line.starts_with("    ")) {
            names.push_back(line.substr(4));
        }
    }
    return names;
}

TEST(Overlap, NativeMarksHoldUnderTheDefault) {
    // Skipping the three kept_apart cases leaves 11 of 14. They are excluded because they fail
    // under the default, as the next test shows.
    const auto run = e2e::run_suite(native, {"--test-threads", "8", "--skip", "kept_apart"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("test result: ok. 11 passed; 0 failed;"), std::string::npos) << run.out;
}

TEST(Overlap, NativeGroupsOverlapUnlessSuitesAreKeptApart) {
    // The bare argument is a name filter, so only the three kept_apart cases run. Status 101 is
    // the wanted outcome: it proves that they do overlap by default and that the suite notices.
    const auto all = e2e::run_suite(native, {"--test-threads", "8", "kept_apart"});
    EXPECT_EQ(all.status, 101) << all.out;
    // Without this check, an empty list would let the loop below pass without comparing anything.
    EXPECT_FALSE(failed_cases(all.out).empty()) << all.out;
    for (const std::string& name : failed_cases(all.out)) {
        EXPECT_TRUE(name.starts_with("kept_apart::")) << name;
    }
    // The same cases run again with suites kept apart, now among all 14, and none may fail.
    const auto apart =
        e2e::run_suite(native, {"--test-threads", "8"}, {{"TEST_RUNNER_PARALLEL", "suites"}});
    EXPECT_EQ(apart.status, 0) << apart.out;
    EXPECT_NE(apart.out.find("test result: ok. 14 passed; 0 failed;"), std::string::npos)
        << apart.out;
}

TEST(Overlap, NoneRunsOneCaseAtATimeInNameOrder) {
    // No thread count is given, so the setting alone must make the run serial. Only then is the
    // order of the lines fixed and the whole output comparable as one string.
    const auto run = e2e::run_suite(native, {}, {{"TEST_RUNNER_PARALLEL", "none"}});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "\nrunning 14 tests\n"
                       "test exclusive_a ... ok\n"
                       "test files::nested::renames ... ok\n"
                       "test files::reads ... ok\n"
                       "test files::writes ... ok\n"
                       "test kept_apart::one ... ok\n"
                       "test kept_apart::three ... ok\n"
                       "test kept_apart::two ... ok\n"
                       "test machine::sets_the_clock ... ok\n"
                       "test machine::sets_the_locale ... ok\n"
                       "test plain_a ... ok\n"
                       "test plain_b ... ok\n"
                       "test plain_c ... ok\n"
                       "test serial_a ... ok\n"
                       "test serial_b ... ok\n"
                       "\ntest result: ok. 14 passed; 0 failed; 0 ignored; 0 measured; 0 "
                       "filtered out; finished in <T>s\n\n");
}

TEST(Overlap, SharedThreadsKeepTheMarks) {
    // Reused worker threads must not loosen the exclusions: a case that sees a forbidden overlap
    // fails, which would turn the status into 101.
    const auto run =
        e2e::run_suite(native, {"--test-threads", "8"},
                       {{"TEST_RUNNER_PARALLEL", "suites"}, {"TEST_RUNNER_REUSE_THREADS", "1"}});
    EXPECT_EQ(run.status, 0) << run.out;
}

TEST(Overlap, BadValuesStopBeforeTheRun) {
    struct Case {
        e2e::Environment environment;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{{"TEST_RUNNER_PARALLEL", "some"}},
         "error: TEST_RUNNER_PARALLEL is `some`, should be processes, all, suites or none\n"},
        {{{"TEST_RUNNER_PARALLEL", "Suites"}},
         "error: TEST_RUNNER_PARALLEL is `Suites`, should be processes, all, suites or none\n"},
        {{{"TEST_RUNNER_REUSE_THREADS", "yes"}},
         "error: TEST_RUNNER_REUSE_THREADS is `yes`, should be 0 or 1\n"},
    };
    for (const Case& c : cases) {
        const auto run = e2e::run_suite(native, {}, c.environment);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 101);
    }
    const auto flag = e2e::run_suite(gtest_suite, {"--gtest_parallel=several"});
    EXPECT_EQ(flag.err, "error: --gtest_parallel must be all, suites or none (was several)\n");
    EXPECT_EQ(flag.out, "");
    EXPECT_EQ(flag.status, 101);
}

TEST(Overlap, GoogleTestSuitesAreKeptApartOnThreads) {
    // Left and Right each wait for the other: they pass only when two suites overlap in one
    // process.
    const auto run =
        e2e::run_suite(gtest_suite, {"--test-threads", "8"}, {{"TEST_RUNNER_PARALLEL", "suites"}});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("test result: ok. 11 passed; 0 failed;"), std::string::npos) << run.out;
}

// By default the suites run in worker processes: a case sees no case of its own suite nor any
// other beside it in its process, so Left and Right never meet there.
TEST(Overlap, GoogleTestSuitesRunInWorkerProcessesByDefault) {
    // Two suites, two workers: each waits for the other in vain.
    const auto run =
        e2e::run_suite(gtest_suite, {"--test-threads", "8", "--gtest_filter=Left.*:Right.*"});
    EXPECT_EQ(run.status, 101) << run.out;
    EXPECT_NE(run.out.find("test result: FAILED. 0 passed; 2 failed;"), std::string::npos)
        << run.out;
    const auto rest =
        e2e::run_suite(gtest_suite, {"--test-threads", "8", "--gtest_filter=-Left.*:Right.*"},
                       {{"TEST_RUNNER_PARALLEL", "processes"}});
    EXPECT_EQ(rest.status, 0) << rest.out;
    EXPECT_NE(rest.out.find("test result: ok. 9 passed; 0 failed;"), std::string::npos) << rest.out;
}

TEST(Overlap, GoogleTestCasesOfOneSuiteOverlapWhenAllAreAllowed) {
    // Each setup must fail: status 101 with the suite's own message proves that cases of Database
    // really ran together. The last one also sets the variable to suites, which would keep them
    // apart if it took precedence over the flag.
    for (const auto& [arguments, environment] :
         std::vector<std::pair<std::vector<std::string>, e2e::Environment>>{
             {{"--test-threads", "8", "--gtest_filter=Database.*"},
              {{"TEST_RUNNER_PARALLEL", "all"}}},
             {{"--test-threads", "8", "--gtest_filter=Database.*", "--gtest_parallel=all"}, {}},
             // The flag wins over the variable.
             {{"--test-threads", "8", "--gtest_filter=Database.*", "--gtest_parallel=all"},
              {{"TEST_RUNNER_PARALLEL", "suites"}}}}) {
        const auto run = e2e::run_suite(gtest_suite, arguments, environment);
        EXPECT_EQ(run.status, 101) << run.out;
        EXPECT_NE(run.out.find("another case of the suite ran at the same time"), std::string::npos)
            << run.out;
    }
}

TEST(Overlap, GoogleTestNoneIsSerial) {
    const auto run =
        e2e::run_suite(gtest_suite, {"--gtest_parallel=none", "--gtest_filter=-Left.*:Right.*"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("test result: ok. 9 passed; 0 failed;"), std::string::npos) << run.out;
}

// A case on a shared thread is reported exactly as on a thread of its own: its name in its
// failure reports, its output, its outcome.
TEST(Overlap, SharedThreadsReportLikeThreadsOfTheirOwn) {
    for (const char* suite : {"fixture_suite", "fixture_threads"}) {
        for (const char* workers : {"1", "4"}) {
            // Names the suite and worker count in a failure message, since the same checks run for
            // four combinations.
            SCOPED_TRACE(std::string(suite) + " on " + workers + " workers");
            const std::vector<std::string> arguments = {"--test-threads", workers,  "--skip",
                                                        "payload_",       "--skip", "slow_"};
            // The two runs differ only in the reuse setting, so a difference in their results
            // comes from sharing threads.
            auto own = e2e::run_suite(suite, arguments, {{"TEST_RUNNER_REUSE_THREADS", "0"}});
            auto shared = e2e::run_suite(suite, arguments, {{"TEST_RUNNER_REUSE_THREADS", "1"}});
            if (std::string(workers) != "1") {
                // Results arrive in the order cases finish: compare the lines as sets.
                auto own_lines = e2e::lines_of(own.out);
                auto shared_lines = e2e::lines_of(shared.out);
                // Sorting keeps repeated lines, so a line printed twice by one run and once by the
                // other still fails the comparison.
                std::sort(own_lines.begin(), own_lines.end());
                std::sort(shared_lines.begin(), shared_lines.end());
                EXPECT_EQ(own_lines, shared_lines);
            } else {
                // A single worker runs the cases in a fixed order, so here the order of the lines
                // is compared too.
                EXPECT_EQ(own.out, shared.out);
            }
            EXPECT_EQ(own.err, shared.err);
            EXPECT_EQ(own.status, shared.status);
        }
    }
}

} // namespace
