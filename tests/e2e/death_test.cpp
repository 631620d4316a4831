// Death checks end to end: the native checks and GoogleTest's death tests on the front end pass
// and fail as their case names say, with reports that show how the child ended.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

// Every case whose name ends in "passes" (or "Passes") passed, every other one failed.
void expect_outcomes_by_name(const std::string& out, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const bool passes =
            name.ends_with("passes") || name.ends_with("pass") || name.contains("Passes");
        EXPECT_EQ(count_of(out, "test " + name + " ... " + (passes ? "ok\n" : "FAILED\n")), 1u)
            << name;
    }
}

const std::vector<std::string> native_cases = {
    "death_by_exit_passes",
    "death_by_abort_passes",
    "exit_code_passes",
    "exit_zero_passes",
#ifndef _WIN32
    "signal_passes",
#endif
    "several_checks_pass",
    "statement_returns_fails",
    "statement_throws_fails",
    "pattern_mismatch_fails",
    "exit_code_differs_fails",
    "exit_zero_is_no_death_fails",
#ifndef _WIN32
    "signal_differs_fails",
#endif
    "check_twin_goes_on_fails",
    "invalid_pattern_fails",
    "Resource::fixture_body_passes",
};

// No signal ends a process on Windows: the suites' checks of one are POSIX's own.
#ifdef _WIN32
constexpr const char* native_result = "test result: FAILED. 6 passed; 7 failed; 0 ignored;";
constexpr const char* native_filtered_out = "12 filtered out";
constexpr const char* gtest_result = "test result: FAILED. 8 passed; 3 failed;";
#else
constexpr const char* native_result = "test result: FAILED. 7 passed; 8 failed; 0 ignored;";
constexpr const char* native_filtered_out = "14 filtered out";
constexpr const char* gtest_result = "test result: FAILED. 9 passed; 3 failed;";
#endif

TEST(DeathChecks, PassAndFailAsNamedWithOneAndEightWorkers) {
    for (const char* workers : {"1", "8"}) {
        const e2e::Run run = e2e::run_suite("fixture_death", {"--test-threads", workers});
        expect_outcomes_by_name(run.out, native_cases);
        EXPECT_NE(run.out.find(native_result), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 101);
    }
}

TEST(DeathChecks, ReportsTellHowTheChildEnded) {
    const e2e::Run run = e2e::run_suite(
        "fixture_death", {"--test-threads", "1", "--exact", "exit_code_differs_fails",
                          "statement_returns_fails", "pattern_mismatch_fails"});
    EXPECT_NE(run.out.find("death assertion `die_with_message(\"code 2\\n\", 2)` failed: the "
                           "process did not end as expected\n"
                           "   expected: an exit with code 3\n"
                           "     actual: exited with code 2\n"
                           "    pattern: \"code\"\n"
                           "     stderr: \"code 2\\n\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("---- statement_returns_fails stdout ----\nbefore the check\n\n"
                           "thread 'statement_returns_fails' (<TID>) panicked at "
                           "tests/fixtures/fixture_death.cpp:"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("death assertion `side_effect += 1` failed: the statement returned "
                           "instead of ending the process\n"
                           "   expected: a non-zero exit or a signal\n"
                           "    pattern: \"\"\n"
                           "     stderr: \"\"\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("failed: standard error does not match the pattern\n"
                           "   expected: a non-zero exit or a signal\n"
                           "     actual: exited with code 1\n"
                           "    pattern: \"other\"\n"
                           "     stderr: \"what it said\\n\"\n"),
              std::string::npos);
}

// The child runs the case only up to the check: what the case prints after it comes once.
TEST(DeathChecks, TheChildWritesNothingIntoTheReports) {
    const e2e::TempDir dir;
    const auto report = dir.path() / "report.xml";
    const e2e::Run run =
        e2e::run_suite("fixture_death", {"--test-threads", "4", "--exact", "several_checks_pass"},
                       {{"XML_OUTPUT_FILE", report.string()}});
    EXPECT_EQ(run.out, std::string("\nrunning 1 test\ntest several_checks_pass ... ok\n\ntest "
                                   "result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; ") +
                           native_filtered_out + "; finished in <T>s\n\n");
    EXPECT_EQ(count_of(e2e::read_file(report), "<testcase "), 1u);
    EXPECT_EQ(run.status, 0);
}

const std::vector<std::string> gtest_cases = {
    "Death::ExpectDeathPasses",
    "Death::AssertDeathWithAbortPasses",
    "Death::ExitedWithCodePasses",
#ifndef _WIN32
    "Death::KilledBySignalPasses",
#endif
    "Death::SeveralInOneCasePasses",
    "Death::StatementReturnsFails",
    "Death::WrongExitCodeFails",
    "Death::PatternMismatchFails",
    "Counter::InFixturePasses",
    "Some::Codes::ParameterisedPasses::0",
    "Some::Codes::ParameterisedPasses::1",
    "Some::Codes::ParameterisedPasses::2",
};

TEST(DeathChecks, GoogleTestDeathTestsPassAndFailAsUnderGoogleTest) {
    for (const char* workers : {"1", "8"}) {
        const e2e::Run run = e2e::run_suite("gtest_front_death", {"--test-threads", workers});
        expect_outcomes_by_name(run.out, gtest_cases);
        EXPECT_NE(run.out.find(gtest_result), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("    Result: failed to die.\n"), std::string::npos);
        EXPECT_NE(run.out.find("    Result: died but not with expected exit code:\n"
                               "            Exited with exit status 2\n"),
                  std::string::npos);
        EXPECT_NE(run.out.find("    Result: died but not with expected error.\n"
                               "  Expected: contains regular expression \"said that\"\n"
                               "Actual msg:\n[  DEATH   ] said this\n"),
                  std::string::npos);
        EXPECT_EQ(run.status, 101);
    }
}

} // namespace
