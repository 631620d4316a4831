// Threads that cases create without the runner's help: each failing case runs with every
// passing one, on one worker and on eight; only it fails, and what its threads printed, its
// failure report included, is its captured output.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* suite = "fixture_threads";

// Must stay defined above failing_cases: both are initialised at run time, in their order in this
// file, and report() reads this string while failing_cases is being built.
const std::string note =
    "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace\n";

// The position is "line:column" in the fixture's source, so an edit that moves lines there must be
// followed here. The leading line feed belongs to the report, so it appears after whatever the
// case printed before.
std::string report(const std::string& position, const std::string& message) {
    return "\nthread '<unnamed>' (<TID>) panicked at tests/fixtures/fixture_threads.cpp:" +
           position + ":\n" + message + "\n" + note;
}

#ifdef _WIN32
// The test selects these with the filter "passes_", so a case of that prefix added to the fixture
// must be listed here and counted in case_count.
const std::vector<std::string> passing = {
    "passes_printing_from_async", "passes_printing_from_beginthreadex",
    "passes_printing_from_jthread", "passes_printing_from_pthread",
    "passes_printing_from_std_thread"};
// Five passing and seven failing cases.
constexpr std::size_t case_count = 12;
#else
const std::vector<std::string> passing = {
    "passes_printing_from_async", "passes_printing_from_jthread", "passes_printing_from_pthread",
    "passes_printing_from_std_thread"};
// Four passing and five failing cases. The number of filtered-out cases is derived from this
// total.
constexpr std::size_t case_count = 9;
#endif

struct FailingCase {
    std::string name;
    std::string output;
};

// Output is the captured text in the order it was printed. Where text follows the report, as in
// std_thread_fails_check, printing went on after the check had failed, and the case is still
// expected to fail.
const std::vector<FailingCase> failing_cases = {
    {"std_thread_fails_check", "before the thread\ninside the thread\n" +
                                   report("60:9", "assertion failed: 2 + 2 == 5") +
                                   "after the thread\n"},
    {"std_thread_throws",
     "about to throw\n" +
         report("66:9", "uncaught exception of type std::runtime_error: thrown in a thread")},
    {"jthread_panics", report("74:23", "panic in a jthread")},
    {"async_task_fails_check",
     "starting the task\ninside the task\n" + report("82:9", "assertion failed: false")},
    {"pthread_fails_check", "a pthread about to fail\n" +
                                report("30:5", "assertion failed: 1 + 1 == 3") +
                                "after the pthread\n"},
#ifdef _WIN32
    {"create_thread_panics",
     "from CreateThread\n" + report("100:5", "panic in a CreateThread thread")},
    {"beginthreadex_throws",
     "from _beginthreadex\n" + report("130:9",
                                      "uncaught exception of type std::logic_error: thrown in a "
                                      "_beginthreadex thread")},
#endif
};

// The whole report of a run of the passing cases and one failing case, case lines sorted.
std::string expected_out(const FailingCase& failing) {
    std::vector<std::string> names = passing;
    names.push_back(failing.name);
    // The failing name can land on either side of the passing ones: async_task_fails_check sorts
    // before "passes_", pthread_fails_check after it.
    std::sort(names.begin(), names.end());
    std::string out = "\nrunning " + std::to_string(names.size()) + " tests\n";
    for (const auto& name : names) {
        out += "test " + name + (name == failing.name ? " ... FAILED\n" : " ... ok\n");
    }
    // With four passing cases, five names run: the summary says 4 passed and 1 failed, and 9 - 5 =
    // 4 are filtered out.
    out += "\nfailures:\n\n---- " + failing.name + " stdout ----\n" + failing.output +
           "\n\nfailures:\n    " + failing.name + "\n\ntest result: FAILED. " +
           std::to_string(passing.size()) + " passed; 1 failed; 0 ignored; 0 measured; " +
           std::to_string(case_count - names.size()) + " filtered out; finished in <T>s\n\n";
    return out;
}

// Several workers finish cases in any order: sort the case lines, which follow the header.
std::string with_case_lines_sorted(const std::string& out, std::size_t count) {
    std::vector<std::string> lines = e2e::lines_of(out);
    // Too short an output has no full block of case lines to sort; returned unchanged, it shows up
    // as it is in the failed comparison.
    if (lines.size() < 2 + count) {
        return out;
    }
    std::sort(lines.begin() + 2, lines.begin() + 2 + static_cast<std::ptrdiff_t>(count));
    std::string joined;
    // lines_of dropped the line feeds, so each line gets one back; a text that ended in a line
    // feed differs from the original only in the order of its case lines.
    for (const auto& line : lines) {
        joined += line + "\n";
    }
    return joined;
}

TEST(Threads, OnlyTheFailingCaseFailsWithItsThreadsOutput) {
    for (const char* workers : {"1", "8"}) {
        for (const FailingCase& failing : failing_cases) {
            SCOPED_TRACE(failing.name + " on " + workers + " workers");
            // The filters add up: "passes_" takes the passing cases and the full name adds one
            // failing case, hence passing.size() + 1 case lines.
            const auto run =
                e2e::run_suite(suite, {"--test-threads", workers, "passes_", failing.name});
            EXPECT_EQ(with_case_lines_sorted(run.out, passing.size() + 1), expected_out(failing));
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.status, 101);
        }
    }
}

// What passing cases print from their threads is theirs too: shown with --show-output, under
// each case's name, and nothing reaches the console directly.
TEST(Threads, PassingCasesKeepWhatTheirThreadsPrint) {
    const auto run =
        e2e::run_suite(suite, {"--test-threads", "8", "--show-output",
                               "passes_printing_from_std_thread", "passes_printing_from_jthread",
                               "passes_printing_from_async", "passes_printing_from_pthread"});
    // Each block is searched for by itself, because eight workers may finish in any order. The
    // empty line at its end shows that nothing else was captured for that case.
    for (const char* block :
         {"---- passes_printing_from_std_thread stdout ----\nfrom a std::thread\n\n",
          "---- passes_printing_from_jthread stdout ----\nfrom a std::jthread\n\n",
          "---- passes_printing_from_async stdout ----\nfrom a std::async task\n\n",
          "---- passes_printing_from_pthread stdout ----\nfrom a pthread\n\n"}) {
        EXPECT_NE(run.out.find(block), std::string::npos) << block << "\nin\n" << run.out;
    }
    // The match stops before the filtered-out count, which depends on the platform: 9 - 4 = 5 or
    // 12 - 4 = 8.
    EXPECT_NE(run.out.find("test result: ok. 4 passed; 0 failed;"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

} // namespace
