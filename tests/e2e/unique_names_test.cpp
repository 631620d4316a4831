// Two cases of one name in one executable stop it before it reports anything.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs an executable that holds two cases of the same name and expects an error giving both source
// locations, with nothing on standard output and status 101. Running and listing must stop alike,
// while asking for help still works.
TEST(UniqueNames, SharedNameStopsRunsAndListingsBeforeAnyReport) {
    const std::string message =
        "error: two cases are named `same_name` (tests/fixtures/fixture_duplicates.cpp:8:9 and "
        "tests/fixtures/fixture_duplicates.other.cpp:11:9)\n";
    // The filter unique_here leaves the shared name out, yet the run must still stop, so the check
    // covers all cases and not just the selected ones.
    const std::vector<std::vector<std::string>> invocations = {
        {},
        {"--list"},
        {"--exact", "unique_here"},
        {"--list", "--format", "terse"},
    };
    for (const auto& arguments : invocations) {
        const auto run = e2e::run_suite("fixture_duplicates", arguments);
        // front() on an empty vector is undefined, so the run without arguments gets its own
        // label.
        const std::string label = arguments.empty() ? "(none)" : arguments.front();
        EXPECT_EQ(run.out, "") << label;
        EXPECT_EQ(run.err, message) << label;
        EXPECT_EQ(run.status, 101) << label;
    }
}

TEST(UniqueNames, HelpStillShows) {
    const auto run = e2e::run_suite("fixture_duplicates", {"--help"});
    EXPECT_NE(run.out.find("Usage: fixture_duplicates [OPTIONS] [FILTERS...]"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.status, 0);
}

} // namespace
