// Variables whose bytes are not UTF-8: a path is taken as it is, a number or a text is an error
// that names the variable, before any report line. POSIX only: a Windows environment is UTF-16.

#ifndef _WIN32

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* suite = "fixture_passing";

struct BadVariable {
    e2e::Environment environment;
    std::string err;
};

TEST(VariableBytes, NumbersAndTextsThatAreNotUtf8StopTheRunNamingTheVariable) {
    const std::vector<BadVariable> table = {
        {{{"TEST_TOTAL_SHARDS", "3\xff"}, {"TEST_SHARD_INDEX", "0\xff"}},
         "error: TEST_TOTAL_SHARDS is `3\xEF\xBF\xBD`, which is not valid UTF-8\n"},
        {{{"TEST_TOTAL_SHARDS", "3\xff"}, {"TEST_SHARD_INDEX", "0"}},
         "error: TEST_TOTAL_SHARDS is `3\xEF\xBF\xBD`, which is not valid UTF-8\n"},
        {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "0\xff"}},
         "error: TEST_SHARD_INDEX is `0\xEF\xBF\xBD`, which is not valid UTF-8\n"},
        {{{"TESTBRIDGE_TEST_ONLY", "first\xff"}},
         "error: TESTBRIDGE_TEST_ONLY is `first\xEF\xBF\xBD`, which is not valid UTF-8\n"},
        {{{"TEST_RUNNER_MIN_STACK", "65536\xff"}},
         "error: TEST_RUNNER_MIN_STACK is `65536\xEF\xBF\xBD`, which is not valid UTF-8\n"},
        // The thread count keeps the stop of the runner's own thread that any other bad value
        // gets.
        {{{"TEST_RUNNER_THREADS", "2\xff"}},
         "\nthread 'main' (<TID>) panicked at <RUNNER>:\n"
         "TEST_RUNNER_THREADS is `2\xEF\xBF\xBD`, should be a positive integer.\n"
         "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a "
         "backtrace\n"},
    };
    for (const BadVariable& bad : table) {
        SCOPED_TRACE(bad.environment.front().first);
        const auto run = e2e::run_suite(suite, {}, bad.environment);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(e2e::normalize_runner_locations(run.err), bad.err);
        EXPECT_EQ(run.status, 101);
    }
    // The engine's filter is read for a listing too.
    const auto listed = e2e::run_suite(suite, {"--list"}, {{"TESTBRIDGE_TEST_ONLY", "\xc3"}});
    EXPECT_EQ(listed.out, "");
    EXPECT_EQ(listed.err,
              "error: TESTBRIDGE_TEST_ONLY is `\xEF\xBF\xBD`, which is not valid UTF-8\n");
    EXPECT_EQ(listed.status, 101);
}

TEST(VariableBytes, PathsThatAreNotUtf8AreTakenAsTheyAre) {
    const e2e::TempDir dir;
    const std::string xml = dir.path().string() + "/r\xff.xml";
    const std::string timeline = dir.path().string() + "/t\xfe.svg";
    const auto run =
        e2e::run_suite(suite, {}, {{"XML_OUTPUT_FILE", xml}, {"TEST_RUNNER_TIMELINE", timeline}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(e2e::read_file(std::filesystem::path(xml)).find("<testsuites"), std::string::npos);
    EXPECT_NE(e2e::read_file(std::filesystem::path(timeline)).find("<svg"), std::string::npos);
}

} // namespace

#endif
