// The GoogleTest front end's order and listing: a suite whose cases are declared out of name
// order, built on this runner and on the real GoogleTest, lists the same bytes for
// --gtest_list_tests and runs its cases in the same order.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* ours = "gtest_front_order";
constexpr const char* real = "real_gtest_front_order";

// The real GoogleTest's listing without the line its own main prints first, and in Unix lines.
std::string real_listing(std::vector<std::string> arguments) {
    arguments.emplace_back("--gtest_list_tests");
    const e2e::Run run = e2e::run_suite(real, std::move(arguments));
    EXPECT_EQ(run.status, 0) << run.err;
    std::string listing;
    for (std::string line : e2e::lines_of(run.out)) {
        std::erase(line, '\r');
        if (!line.starts_with("Running main() from ")) {
            listing += line + "\n";
        }
    }
    return listing;
}

TEST(GtestOrder, ListingIsGoogleTestsByteForByte) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--gtest_filter=Zeta.Apple"},
        {"--gtest_filter=Alpha.*:*/1.*"},
        {"--gtest_filter=-*Zero*:Sized*"},
        {"--gtest_filter=*DISABLED_*"},
        {"--gtest_filter=Words/Worded.HasLetters/tea:Whole/Pattern/?.Bravo"},
        {"--gtest_filter="},
        {"--gtest_filter=Nothing.Matches"},
        {"--gtest_also_run_disabled_tests", "--gtest_filter=Alpha.*"},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> with_listing = arguments;
        with_listing.emplace_back("--gtest_list_tests");
        const e2e::Run run = e2e::run_suite(ours, with_listing);
        EXPECT_EQ(run.out, real_listing(arguments)) << testing::PrintToString(arguments);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

// The whole listing, written out once: the order GoogleTest registers in (suites in the order
// of their first case, death-test suites first, typed suites per type, value-parameterised
// ones when the run starts).
TEST(GtestOrder, ListingKeepsDeclarationOrder) {
    EXPECT_EQ(e2e::run_suite(ours, {"--gtest_list_tests"}).out,
              "LateDeathTest.\n"
              "  ComesFirst\n"
              "Zeta.\n"
              "  Zebra\n"
              "  Apple\n"
              "  Mango\n"
              "Alpha.\n"
              "  Second\n"
              "  DISABLED_Later\n"
              "  First\n"
              "  Skips\n"
              "  Fails\n"
              "  Last\n"
              "DISABLED_Beta.\n"
              "  Whole\n"
              "Sized/0.  # TypeParam = char\n"
              "  NotEmpty\n"
              "  AtMostEight\n"
              "Sized/1.  # TypeParam = int\n"
              "  NotEmpty\n"
              "  AtMostEight\n"
              "Sized/2.  # TypeParam = double\n"
              "  NotEmpty\n"
              "  AtMostEight\n"
              "Whole/Pattern/0.  # TypeParam = long\n"
              "  Zulu\n"
              "  Bravo\n"
              "Whole/Pattern/1.  # TypeParam = short\n"
              "  Zulu\n"
              "  Bravo\n"
              "Small/Counted.\n"
              "  Zero/0  # GetParam() = 3\n"
              "  Zero/1  # GetParam() = 1\n"
              "  Zero/2  # GetParam() = 2\n"
              "  Another/0  # GetParam() = 3\n"
              "  Another/1  # GetParam() = 1\n"
              "  Another/2  # GetParam() = 2\n"
              "Big/Counted.\n"
              "  Zero/0  # GetParam() = 50\n"
              "  Zero/1  # GetParam() = 40\n"
              "  Another/0  # GetParam() = 50\n"
              "  Another/1  # GetParam() = 40\n"
              "Words/Worded.\n"
              "  HasLetters/tea  # GetParam() = \"tea\"\n"
              "  HasLetters/milk  # GetParam() = \"milk\"\n");
}

// "[ RUN      ] Suite.Name" lines of the real GoogleTest and "test Suite::Name ..." lines of
// this runner, both as GoogleTest names in the order they appear.
std::vector<std::string> real_run_order(const std::string& out) {
    std::vector<std::string> names;
    for (std::string line : e2e::lines_of(out)) {
        std::erase(line, '\r');
        if (line.starts_with("[ RUN      ] ")) {
            names.push_back(line.substr(13));
        }
    }
    return names;
}

std::vector<std::string> our_listing_order(const std::string& listing) {
    std::vector<std::string> names;
    std::string suite;
    for (const std::string& line : e2e::lines_of(listing)) {
        if (!line.starts_with("  ")) {
            suite = line.substr(0, line.find('.'));
        } else {
            names.push_back(suite + "." + line.substr(2, line.find("  #") - 2));
        }
    }
    return names;
}

// One case at a time, the cases run in the order of the listing, which is GoogleTest's run
// order; Zeta's cases check it from inside. The runner's own listing has that order too.
TEST(GtestOrder, CasesRunInGoogleTestsOrder) {
    const e2e::Run google = e2e::run_suite(real, {"--gtest_also_run_disabled_tests"});
    const e2e::Run listing = e2e::run_suite(ours, {"--gtest_list_tests"});
    EXPECT_EQ(our_listing_order(listing.out), real_run_order(google.out));

    const e2e::Run run = e2e::run_suite(ours, {"--test-threads", "1"});
    const e2e::Run listed = e2e::run_suite(ours, {"--list"});
    std::vector<std::string> ran;
    for (const std::string& line : e2e::lines_of(run.out)) {
        if (line.starts_with("test ") && line.find(" ... ") != std::string::npos) {
            ran.push_back(line.substr(5, line.find(" ... ") - 5) + ": test");
        }
    }
    std::vector<std::string> expected = e2e::lines_of(listed.out);
    expected.resize(expected.size() - 2); // the blank line and the count
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(expected.front(), "LateDeathTest::ComesFirst: test");
    EXPECT_EQ(expected.back(), "Words::Worded::HasLetters::milk: test");
    EXPECT_NE(run.out.find("test Zeta::Mango ... ok\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("test result: FAILED. 29 passed; 1 failed; 3 ignored;"),
              std::string::npos)
        << run.out;

    // Suites side by side: a suite's own cases still run one after another in their order.
    const e2e::Run parallel = e2e::run_suite(ours, {"--test-threads", "8"});
    EXPECT_NE(parallel.out.find("test Zeta::Mango ... ok\n"), std::string::npos) << parallel.out;
    EXPECT_NE(parallel.out.find("test Zeta::Apple ... ok\n"), std::string::npos) << parallel.out;
}

// --gtest_shuffle (or GTEST_SHUFFLE) with a seed runs the cases in the order the real
// GoogleTest runs them for that seed; the listing stays in declaration order.
TEST(GtestOrder, ShuffleGivesGoogleTestsOrderForTheSeed) {
    for (const char* seed : {"1", "5", "777", "99999"}) {
        const e2e::Run google =
            e2e::run_suite(real, {"--gtest_shuffle", std::string("--gtest_random_seed=") + seed});
        const e2e::Run run = e2e::run_suite(ours, {"--test-threads", "1"},
                                            {{"GTEST_SHUFFLE", "1"}, {"GTEST_RANDOM_SEED", seed}});
        std::vector<std::string> ran;
        for (const std::string& line : e2e::lines_of(run.out)) {
            if (line.starts_with("test ") && line.find(" ... ") != std::string::npos &&
                !line.ends_with(" ... ignored")) {
                ran.push_back(line.substr(5, line.find(" ... ") - 5));
            }
        }
        // The runner's names for the real GoogleTest's, through the unshuffled listing.
        const std::vector<std::string> gtest_names =
            our_listing_order(e2e::run_suite(ours, {"--gtest_list_tests"}).out);
        std::vector<std::string> runner_names = e2e::lines_of(e2e::run_suite(ours, {"--list"}).out);
        std::vector<std::string> expected;
        for (const std::string& name : real_run_order(google.out)) {
            for (std::size_t i = 0; i < gtest_names.size(); ++i) {
                if (gtest_names[i] == name) {
                    expected.push_back(runner_names[i].substr(0, runner_names[i].size() - 6));
                }
            }
        }
        EXPECT_EQ(ran, expected) << seed;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
                  std::string("Note: Randomizing tests' orders with a seed of ") + seed + " .\n");
    }
    EXPECT_EQ(e2e::run_suite(ours, {"--gtest_list_tests"}, {{"GTEST_SHUFFLE", "1"}}).out,
              e2e::run_suite(ours, {"--gtest_list_tests"}).out);
}

} // namespace
