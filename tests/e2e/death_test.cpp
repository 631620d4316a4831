// Death checks end to end: the native checks and GoogleTest's death tests on the front end pass
// and fail as their case names say, with reports that show how the child ended.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// Runs the fixture_death and gtest_front_death suites as separate processes and checks their
// output, exit status and, in one test, the XML report. Two tests run a whole suite with one and
// with eight workers and hand a list of case names to expect_outcomes_by_name, which derives the
// wanted result from each name. The others select single cases with --exact and look at report
// details, early exits from a statement, threads, a hidden /proc and the clean-up of a hanging
// child. The name lists and the result constants depend on each other and on the platform, so a
// new fixture case means changing both.
std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    // The search goes on behind the whole match, so matches do not overlap: "aaaa" holds "aa"
    // twice. The piece must not be empty, or the position would stop advancing and the loop would
    // not end.
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

// Every case whose name ends in "passes" (or "Passes") passed, every other one failed.
void expect_outcomes_by_name(const std::string& out, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // Besides "passes", the ending "pass" serves names such as several_checks_pass. "Passes"
        // is searched anywhere because parameterised cases carry an index behind it, as in
        // Some::Codes::ParameterisedPasses::0. Any other name is expected to fail, so a misspelt
        // ending turns the expectation round.
        const bool passes =
            name.ends_with("passes") || name.ends_with("pass") || name.contains("Passes");
        // The newline belongs to the searched text, so a result line with something added after
        // "ok" does not count. Asking for exactly one match also catches a case that is reported
        // twice.
        EXPECT_EQ(count_of(out, "test " + name + " ... " + (passes ? "ok\n" : "FAILED\n")), 1u)
            << name;
    }
}

// The totals below must agree with this list: 21 names on POSIX, 10 expected to pass and 11 to
// fail. Without the two signal cases 19 remain, 9 and 10.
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
    "statement_return_fails",
    "statement_break_fails",
    "statement_continue_fails",
    "checks_in_two_threads_pass",
    "role_variables_are_gone_passes",
    "hanging_statement_passes",
};

// No signal ends a process on Windows: the suites' checks of one are POSIX's own.
#ifdef _WIN32
constexpr const char* native_result = "test result: FAILED. 9 passed; 10 failed; 0 ignored;";
// One case is selected out of 19, which leaves 18.
constexpr const char* native_filtered_out = "18 filtered out";
constexpr const char* gtest_result = "test result: FAILED. 8 passed; 5 failed;";
#else
constexpr const char* native_result = "test result: FAILED. 10 passed; 11 failed; 0 ignored;";
// One case is selected out of 21, which leaves 20.
constexpr const char* native_filtered_out = "20 filtered out";
// gtest_cases has 14 names here, 9 passing and 5 failing; Windows lacks the passing signal case
// and so has 8 and 5.
constexpr const char* gtest_result = "test result: FAILED. 9 passed; 5 failed;";
#endif

TEST(DeathChecks, PassAndFailAsNamedWithOneAndEightWorkers) {
    for (const char* workers : {"1", "8"}) {
        const e2e::Run run = e2e::run_suite("fixture_death", {"--test-threads", workers});
        expect_outcomes_by_name(run.out, native_cases);
        // The names prove that each listed case ran, and the totals prove that no unlisted one
        // did.
        EXPECT_NE(run.out.find(native_result), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 101);
    }
}

TEST(DeathChecks, ReportsTellHowTheChildEnded) {
    const e2e::Run run = e2e::run_suite(
        "fixture_death", {"--test-threads", "1", "--exact", "exit_code_differs_fails",
                          "statement_returns_fails", "pattern_mismatch_fails"});
    // The pattern "code" does occur in the child's message, so the exit code alone, 2 instead of
    // 3, makes this check fail. Statement and standard error are shown in escaped form, hence the
    // doubled backslashes here.
    EXPECT_NE(run.out.find("death assertion `die_with_message(\"code 2\\n\", 2)` failed: the "
                           "process did not end as expected\n"
                           "   expected: an exit with code 3\n"
                           "     actual: exited with code 2\n"
                           "    pattern: \"code\"\n"
                           "     stderr: \"code 2\\n\"\n"),
              std::string::npos)
        << run.out;
    // What the case printed before the check stands once, directly between the heading and the
    // panic message. The text stops after the file name, so lines may move in the fixture.
    EXPECT_NE(run.out.find("---- statement_returns_fails stdout ----\nbefore the check\n\n"
                           "thread 'statement_returns_fails' (<TID>) panicked at "
                           "tests/fixtures/fixture_death.cpp:"),
              std::string::npos)
        << run.out;
    // There is no "actual" line between "expected" and "pattern", since a statement that returned
    // gives no way of ending to show.
    EXPECT_NE(run.out.find("death assertion `side_effect += 1` failed: the statement returned "
                           "instead of ending the process\n"
                           "   expected: a non-zero exit or a signal\n"
                           "    pattern: \"\"\n"
                           "     stderr: \"\"\n"),
              std::string::npos);
    // The opposite of the exit code case: status 1 satisfies "a non-zero exit", and only the
    // pattern fails.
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
    // The whole output is compared, not searched, so any extra line, such as a second header or
    // result from a child, breaks the test.
    EXPECT_EQ(run.out, std::string("\nrunning 1 test\ntest several_checks_pass ... ok\n\ntest "
                                   "result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; ") +
                           native_filtered_out + "; finished in <T>s\n\n");
    // The space after the tag name keeps longer names that start the same way from being counted.
    EXPECT_EQ(count_of(e2e::read_file(report), "<testcase "), 1u);
    EXPECT_EQ(run.status, 0);
}

// Leaving the check by return, break or continue is no death, and the child stops there: the
// rest of each case would have made it die with a message on standard error.
TEST(DeathChecks, StatementsThatLeaveTheCheckFailIt) {
    for (const char* statement : {"return", "break", "continue"}) {
        // The loop word builds the case name, so "break" selects statement_break_fails, and the
        // same word is the statement text expected in the report.
        const e2e::Run run = e2e::run_suite(
            "fixture_death", {"--exact", std::string("statement_") + statement + "_fails"});
        EXPECT_NE(run.out.find(std::string("death assertion `") + statement +
                               "` failed: the statement left the check (return, break or "
                               "continue) instead of ending the process\n"
                               "   expected: a non-zero exit or a signal\n"
                               "    pattern: \"\"\n"
                               "     stderr: \"\"\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("the rest of the case ran"), std::string::npos) << run.out;
        EXPECT_EQ(run.status, 101);
    }
}

// Checks in two threads of one case, reached in any order: each child runs its own statement.
TEST(DeathChecks, ChecksInThreadsOfOneCaseFindTheirOwnStatement) {
    // The order in which the two threads reach their checks can change from run to run, so several
    // rounds give a wrong pairing more chances to show.
    for (int round = 0; round < 5; ++round) {
        const e2e::Run run =
            e2e::run_suite("fixture_death", {"--exact", "checks_in_two_threads_pass",
                                             "role_variables_are_gone_passes"});
        EXPECT_NE(run.out.find("test result: ok. 2 passed; 0 failed;"), std::string::npos)
            << run.out;
    }
}

#ifndef _WIN32
// Without /proc, as in a minimal container: the executable is found from its name.
TEST(DeathChecks, WorkWithoutProc) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own run-time needs /proc";
#endif
    // A trial run of the same steps: -r maps the user to root and -m gives a private mount
    // namespace, so the empty tmpfs covers /proc for that shell alone. A non-zero status means
    // that the tool, the namespace or the mount is not available, and the test is skipped instead
    // of failing.
    if (std::system("unshare -rm sh -c 'mount -t tmpfs none /proc' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no mount namespace to hide /proc in";
    }
    e2e::ProcessRequest request;
    request.program = "/bin/sh";
    // The "sh" after the script becomes $0 and the directory $1, so the path needs no quoting
    // inside the script. The && chain keeps the fixture from running with /proc still visible, and
    // exec replaces the shell, so the fixture's own status is what comes back.
    request.arguments = {"-c",
                         "mount -t tmpfs none /proc && cd \"$1\" && exec ./fixture_death "
                         "--exact death_by_exit_passes several_checks_pass",
                         "sh", e2e::own_executable_directory().string()};
    // The script calls mount by its bare name, so the shell needs a PATH to find it.
    request.environment = {{"PATH", "/usr/bin:/bin"}};
    e2e::ProcessRequest unshared = request;
    unshared.program = "/usr/bin/unshare";
    // Put in front of the existing arguments, these make the command: unshare -rm /bin/sh -c
    // script sh directory.
    unshared.arguments.insert(unshared.arguments.begin(), {"-rm", "/bin/sh"});
    const e2e::Run run = e2e::run_request(unshared);
    EXPECT_NE(run.out.find("test result: ok. 2 passed; 0 failed;"), std::string::npos)
        << run.out << run.err;
    EXPECT_EQ(run.status, 0);
}

// A runner killed while a statement hangs takes the statement's process with it.
TEST(DeathChecks, TheChildDiesWithTheRunner) {
    const e2e::TempDir dir;
    const auto pid_file = dir.path() / "pid";
    e2e::ProcessRequest request =
        e2e::suite_request("fixture_death", {"--exact", "hanging_statement_passes"},
                           {{"FIXTURE_DEATH_PID_FILE", pid_file.string()}});
    // The statement hangs, so reaching this limit is the expected end of the run. It must still
    // leave the fixture time to start its child and get the pid written.
    request.timeout = std::chrono::milliseconds(1500);
    const auto result = e2e::run_process(request);
    // The assertions here stop the test at once, because the next steps dereference the result and
    // std::stol throws on an empty text.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->timed_out);
    const std::string pid_text = e2e::read_file(pid_file);
    ASSERT_FALSE(pid_text.empty());
    const pid_t child = static_cast<pid_t>(std::stol(pid_text));
    bool gone = false;
    // The child may take a moment to disappear after the runner, so it is polled up to 100 times
    // with 50 ms between, about 5 seconds in all.
    for (int wait = 0; wait < 100 && !gone; ++wait) {
        const std::string state = e2e::read_file("/proc/" + std::to_string(child) + "/stat");
        // The stat line reads "pid (name) state ...", and the name may itself contain spaces and
        // parentheses, so the last ')' is the reliable mark. In "812 (fixture_death) Z 1" it is at
        // index 18, and the state letter is at 18 + 2 = 20.
        const std::size_t close = state.rfind(')');
        // Signal 0 delivers nothing and only asks whether the process can be signalled. That still
        // succeeds for a zombie, which has ended but has not been reaped, so state Z counts as
        // gone too.
        gone = ::kill(child, 0) != 0 ||
               (close != std::string::npos && state.size() > close + 2 && state[close + 2] == 'Z');
        if (!gone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(gone) << "the death child " << child << " outlived the runner";
    // A child that outlived the runner is killed here, so a failed test leaves no hanging process
    // behind.
    if (!gone) {
        ::kill(child, SIGKILL);
    }
}
#endif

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
    "Death::StatementBreaksFails",
    "Death::StatementReturnsEarlyFails",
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
        // As GoogleTest: a statement that jumps out of the death test is an illegal return,
        // and the rest of the case does not run in the child.
        EXPECT_EQ(count_of(run.out, "Death test: break\n"
                                    "    Result: illegal return in test statement.\n"),
                  1u)
            << run.out;
        EXPECT_EQ(count_of(run.out, "Death test: return\n"
                                    "    Result: illegal return in test statement.\n"),
                  1u)
            << run.out;
        EXPECT_EQ(run.out.find("the rest ran"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("    Result: died but not with expected exit code:\n"
                               "            Exited with exit status 2\n"),
                  std::string::npos);
        // The child's standard error is quoted with GoogleTest's "[  DEATH   ]" prefix on the
        // line, so the mismatch can be read from the report: "said that" was wanted, "said this"
        // came.
        EXPECT_NE(run.out.find("    Result: died but not with expected error.\n"
                               "  Expected: contains regular expression \"said that\"\n"
                               "Actual msg:\n[  DEATH   ] said this\n"),
                  std::string::npos);
        EXPECT_EQ(run.status, 101);
    }
}

} // namespace
