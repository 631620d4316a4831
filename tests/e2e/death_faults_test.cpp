// Death checks whose statement crashes the child: the crash is the child's end, which the check
// sees (a signal on POSIX, the exception code or abort's status on Windows), and the run is
// whole whatever the number of workers.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
// Runs the fixture_death_faults suite once in each of two tests and compares what the runner
// printed with fixed text. With one worker the whole report has to equal expected_report character
// for character; with eight workers the order of lines is left open, so each result line is looked
// up on its own. Both tests take the wording of the crash from fault_end, the one piece of the
// expected text that differs between Windows and POSIX.
constexpr const char* fault_end = "exited with code -1073741819";
#else
constexpr const char* fault_end = "killed by signal 11 (SIGSEGV)";
#endif

// Seven of the eight cases pass, and the one that fails demands exit code 0 from a statement that
// crashes. The text also pins the fixture's position 59:5, so moving that check in the fixture
// means changing it here. <TID> and <T> are matched literally: thread ids and durations must
// already be replaced in the output that is compared.
std::string expected_report() {
    // The first block is made a std::string because fault_end is a plain pointer, and two pointers
    // cannot be joined with +.
    return std::string("\nrunning 8 tests\n"
                       "test abort_end_passes ... ok\n"
                       "test abort_passes ... ok\n"
                       "test access_violation_passes ... ok\n"
                       "test fault_as_clean_exit_fails ... FAILED\n"
                       "test fault_end_passes ... ok\n"
                       "test integer_division_by_zero_passes ... ok\n"
                       "test stack_overflow_passes ... ok\n"
                       "test terminate_passes ... ok\n"
                       "\nfailures:\n\n"
                       "---- fault_as_clean_exit_fails stdout ----\n\n"
                       "thread 'fault_as_clean_exit_fails' (<TID>) panicked at "
                       "tests/fixtures/fixture_death_faults.cpp:59:5:\n"
                       "death assertion `write_through_null()` failed: the process did not end "
                       "as expected\n"
                       "   expected: an exit with code 0\n"
                       "     actual: ") +
           fault_end +
           "\n"
           "    pattern: \"\"\n"
           "     stderr: \"\"\n"
           "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a "
           "backtrace\n\n\n"
           "failures:\n"
           "    fault_as_clean_exit_fails\n\n"
           "test result: FAILED. 7 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
           "finished in <T>s\n\n";
}

TEST(DeathFaults, ACrashInTheStatementIsTheChildsEnd) {
    // A single worker keeps the result lines in a fixed order, which the comparison of the whole
    // text needs.
    const e2e::Run run = e2e::run_suite("fixture_death_faults", {"--test-threads", "1"});
    EXPECT_EQ(run.out, expected_report());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

// Side by side, every child's crash stays its own: the same cases pass and fail.
TEST(DeathFaults, EightWorkersReportTheSame) {
    const e2e::Run run = e2e::run_suite("fixture_death_faults", {"--test-threads", "8"});
    const std::vector<std::string> lines = e2e::lines_of(run.out);
    for (const char* line :
         {"test abort_end_passes ... ok", "test abort_passes ... ok",
          "test access_violation_passes ... ok", "test fault_as_clean_exit_fails ... FAILED",
          "test fault_end_passes ... ok", "test integer_division_by_zero_passes ... ok",
          "test stack_overflow_passes ... ok", "test terminate_passes ... ok"}) {
        // Whole lines are compared, and exactly one match is asked for: 0 means a lost or changed
        // result, 2 a result reported twice.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line << "\n" << run.out;
    }
    EXPECT_NE(run.out.find(std::string("     actual: ") + fault_end + "\n"), std::string::npos);
    EXPECT_NE(run.out.find("test result: FAILED. 7 passed; 1 failed; 0 ignored;"),
              std::string::npos);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

} // namespace
