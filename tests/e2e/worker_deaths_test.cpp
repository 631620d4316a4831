// Deaths of the process that runs the cases which no crash handler sees: each is a result of
// the case that caused it, and a case that forks a process of its own sees that process end
// as it would without the runner.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32

namespace {

// Runs one fixture suite whose cases kill, exit or signal the processes around them, and compares
// the runner's output, standard error and end status with expected text. run_deaths starts the
// suite and normalises its output; the termination test uses the raw process result instead,
// because it needs the ending signal. The shared expected texts are written in the order one
// worker produces, so the one-worker test joins them as they are, while the eight-worker test
// sorts the result lines first. The totals and filtered counts all assume 19 cases, so adding a
// case to the fixture changes them too.
constexpr const char* suite = "fixture_worker_deaths";

// Eight sections for the eight FAILED lines of result_lines, then the same names as a list.
// g3_fails_beside_it is the one ordinary failure, so it carries a panic message with a source
// position; moving that statement in the fixture breaks this text. The angle-bracket placeholders
// stand where normalisation replaces values that change from run to run.
const std::string failures_part =
    "\n"
    "failures:\n"
    "\n"
    "---- a_killed stdout ----\n"
    "test crashed: killed (SIGKILL)\n"
    "\n"
    "---- b_underscore_exit_zero stdout ----\n"
    "test crashed: ended the process with _exit(0) before the run finished\n"
    "\n"
    "---- c_trap_signal stdout ----\n"
    "test crashed: trace trap (SIGTRAP)\n"
    "\n"
    "---- d_user_signal stdout ----\n"
    "test crashed: user signal 1 (SIGUSR1)\n"
    "\n"
    "---- g1_kills_the_group stdout ----\n"
    "test crashed: killed (SIGKILL)\n"
    "\n"
    "---- g3_fails_beside_it stdout ----\n"
    "\n"
    "thread 'g3_fails_beside_it' (<TID>) panicked at "
    "tests/fixtures/fixture_worker_deaths.cpp:80:5:\n"
    "g3 fails on its own\n"
    "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace\n"
    "\n"
    "---- j3_exits_meanwhile stdout ----\n"
    "test crashed: ended the process with exit(0) before the run finished\n"
    "\n"
    "---- k2_exits_after_that_first_use stdout ----\n"
    "test crashed: ended the process with exit(0) before the run finished\n"
    "\n"
    "\n"
    "failures:\n"
    "    a_killed\n"
    "    b_underscore_exit_zero\n"
    "    c_trap_signal\n"
    "    d_user_signal\n"
    "    g1_kills_the_group\n"
    "    g3_fails_beside_it\n"
    "    j3_exits_meanwhile\n"
    "    k2_exits_after_that_first_use\n"
    "\n"
    "test result: FAILED. 11 passed; 8 failed; 0 ignored; 0 measured; 0 filtered out; "
    "finished in <T>s\n"
    "\n";

// Serves as an exact sequence for one worker and as a set for eight. Its 19 entries must agree
// with the "running 19 tests" literals and with 11 passed plus 8 failed in failures_part.
const std::vector<std::string> result_lines = {
    "test a_killed ... FAILED",
    "test b_underscore_exit_zero ... FAILED",
    "test c_trap_signal ... FAILED",
    "test d_user_signal ... FAILED",
    "test g1_kills_the_group ... FAILED",
    "test g2_passes_beside_it ... ok",
    "test g3_fails_beside_it ... FAILED",
    "test h_forked_child_aborts ... ok",
    "test h_forked_child_crashes ... ok",
    "test h_forked_child_exits ... ok",
    "test h_forked_child_quick_exits ... ok",
    "test h_forked_child_terminates ... ok",
    "test i_signals_the_host ... ok",
    "test j1_first_uses_a_static ... ok",
    "test j2_uses_the_static_meanwhile ... ok",
    "test j3_exits_meanwhile ... FAILED",
    "test k1_first_uses_a_static_meanwhile ... ok",
    "test k2_exits_after_that_first_use ... FAILED",
    "test z_passes ... ok",
};

// Only the deaths before g1_kills_the_group are here. The one-worker test appends the later ones
// itself, because a line from a forked child falls between them. A death by signal reads
// "crashed", while a call that ends the process reads "ended the process with".
const std::string crash_lines =
    "error: test 'a_killed' crashed: killed (SIGKILL)\n"
    "error: test 'b_underscore_exit_zero' ended the process with _exit(0) before the run "
    "finished\n"
    "error: test 'c_trap_signal' crashed: trace trap (SIGTRAP)\n"
    "error: test 'd_user_signal' crashed: user signal 1 (SIGUSR1)\n";

// Only standard output is normalised. Standard error is left as it came, so the expected error
// text has to match byte for byte.
e2e::Run run_deaths(std::vector<std::string> arguments, e2e::Environment environment = {}) {
    auto request = e2e::suite_request(suite, std::move(arguments), std::move(environment));
    // A run that hangs after a death is bounded by this limit rather than by whatever
    // suite_request sets.
    request.timeout = std::chrono::seconds(60);
    e2e::Run run = e2e::run_request(request);
    run.out = e2e::normalize(run.out);
    return run;
}

TEST(WorkerDeaths, OneWorkerFailsEachCaseThatEndedTheProcess) {
    // With one worker a single case is running at each death, so the culprit is known at once:
    // standard error has no warning and no case is run again.
    const e2e::Run run = run_deaths({"--test-threads", "1"});
    std::string expected = "\nrunning 19 tests\n";
    for (const std::string& line : result_lines) {
        expected += line + "\n";
    }
    EXPECT_EQ(run.out, expected + failures_part);
    // What the forked child's terminate handler says reaches standard error as it would
    // without the runner.
    EXPECT_EQ(run.err, crash_lines + "error: test 'g1_kills_the_group' crashed: killed (SIGKILL)\n"
                                     "terminate called without an active exception\n"
                                     "error: test 'j3_exits_meanwhile' ended the process with "
                                     "exit(0) before the run finished\n"
                                     "error: test 'k2_exits_after_that_first_use' ended the "
                                     "process with exit(0) before the run finished\n");
    EXPECT_EQ(run.status, 101);
}

// Three cases run together when one of them ends the process with no word: each runs again
// alone, and only the one that does it again fails for it.
TEST(WorkerDeaths, CasesRunningWhenTheProcessDiedRunAgainAlone) {
    // Eight threads for three cases let all of them be running when the kill comes, which the
    // warning's count of 3 depends on. The other 16 of the 19 cases are filtered out.
    const e2e::Run run = run_deaths({"--test-threads", "8", "--exact", "g1_kills_the_group",
                                     "g2_passes_beside_it", "g3_fails_beside_it"});
    // Each case has one result line although it was started twice: the interrupted first attempt
    // leaves no trace here. g3 fails by its own panic in the second attempt, not as a crash.
    EXPECT_EQ(run.out, "\nrunning 3 tests\n"
                       "test g1_kills_the_group ... FAILED\n"
                       "test g2_passes_beside_it ... ok\n"
                       "test g3_fails_beside_it ... FAILED\n"
                       "\n"
                       "failures:\n"
                       "\n"
                       "---- g1_kills_the_group stdout ----\n"
                       "test crashed: killed (SIGKILL)\n"
                       "\n"
                       "---- g3_fails_beside_it stdout ----\n"
                       "\n"
                       "thread 'g3_fails_beside_it' (<TID>) panicked at "
                       "tests/fixtures/fixture_worker_deaths.cpp:80:5:\n"
                       "g3 fails on its own\n"
                       "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to "
                       "display a backtrace\n"
                       "\n"
                       "\n"
                       "failures:\n"
                       "    g1_kills_the_group\n"
                       "    g3_fails_beside_it\n"
                       "\n"
                       "test result: FAILED. 1 passed; 2 failed; 0 ignored; 0 measured; 16 "
                       "filtered out; finished in <T>s\n"
                       "\n");
    EXPECT_EQ(run.err, "warning: the process running the tests ended (killed (SIGKILL)) while 3 "
                       "tests ran, with no word of which one ended it; each of them runs again "
                       "alone: 'g1_kills_the_group', 'g2_passes_beside_it', "
                       "'g3_fails_beside_it'\n"
                       "error: test 'g1_kills_the_group' crashed: killed (SIGKILL)\n");
    EXPECT_EQ(run.status, 101);
}

TEST(WorkerDeaths, EightWorkersGiveEveryCaseOneResult) {
    // Which cases finish first, and which are running beside a death, can vary with eight workers.
    // Standard error is therefore not compared, and the result lines are compared without their
    // order.
    const e2e::Run run = run_deaths({"--test-threads", "8"});
    // The cut falls on the blank line before the first "failures:" heading, so the last result
    // line is kept whole.
    const std::string results = run.out.substr(0, run.out.find("\nfailures:\n"));
    std::vector<std::string> lines = e2e::lines_of(results);
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected = result_lines;
    // The output opens with a newline, which gives one empty line. With the heading that makes 21
    // lines to compare: 19 results and these two.
    expected.insert(expected.end(), {"", "running 19 tests"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    // Four spaces after the heading select the second "failures:", the list of names, since the
    // first one is followed by an empty line. The comparison thus covers the names and the totals
    // but not the sections with details.
    EXPECT_TRUE(run.out.ends_with(failures_part.substr(failures_part.find("\n\nfailures:\n    "))))
        << run.out;
    EXPECT_EQ(run.status, 101);
}

// A termination request to the process the user started ends the run by that signal, with
// its worker, and leaves no report file behind, whole or in part.
TEST(WorkerDeaths, TerminationRequestEndsTheRunByItsSignal) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        // A new directory for each signal makes the emptiness check below speak of this run alone.
        const e2e::TempDir dir;
        // The fixture receives the signal to send as a decimal number in its environment. Both
        // report variables are set, so an empty directory at the end means that neither report was
        // left behind.
        auto request = e2e::suite_request(
            suite, {"--test-threads", "1", "--exact", "i_signals_the_host", "z_passes"},
            {{"FIXTURE_SIGNAL_HOST", std::to_string(signal_number)},
             {"XML_OUTPUT_FILE", (dir.path() / "report.xml").string()},
             {"TEST_RUNNER_TIMELINE", (dir.path() / "timeline.svg").string()}});
        request.timeout = std::chrono::seconds(8);
        const auto run = e2e::run_process(request);
        ASSERT_TRUE(run) << run.error();
        // A run that had to be stopped by the time limit would also end abnormally, so this is
        // checked apart from the signal.
        EXPECT_FALSE(run->timed_out) << signal_number;
        EXPECT_EQ(run->signal, std::optional<int>(signal_number));
        // What finished is reported: nothing here, and the two cases that did not.
        EXPECT_EQ(e2e::normalize_times(run->out),
                  "\nrunning 2 tests\ntest i_signals_the_host ... \n\ntest result: INTERRUPTED. 0 "
                  "passed; 0 failed; 0 ignored; 0 measured; 17 filtered out; 2 did not finish; "
                  "interrupted after <T>s\n\n");
        EXPECT_EQ(run->err, "");
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << signal_number;
    }
}

// A static first used by a case that runs beside one calling exit() is not destroyed under it.
TEST(WorkerDeaths, ExitLeavesStaticsOfRunningCasesAlone) {
    // Two threads are needed for the cases to overlap; with one, the static's first use would be
    // over before exit() is called.
    const e2e::Run run =
        run_deaths({"--test-threads", "2", "--exact", "k1_first_uses_a_static_meanwhile",
                    "k2_exits_after_that_first_use"});
    // k2 comes first because it ends while k1 is still running, the reverse of the one-worker
    // order. That k1 is still reported as ok shows it went on past the other case's exit().
    EXPECT_EQ(run.out, "\nrunning 2 tests\n"
                       "test k2_exits_after_that_first_use ... FAILED\n"
                       "test k1_first_uses_a_static_meanwhile ... ok\n"
                       "\n"
                       "failures:\n"
                       "\n"
                       "---- k2_exits_after_that_first_use stdout ----\n"
                       "test crashed: ended the process with exit(0) before the run finished\n"
                       "\n"
                       "\n"
                       "failures:\n"
                       "    k2_exits_after_that_first_use\n"
                       "\n"
                       "test result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 17 "
                       "filtered out; finished in <T>s\n"
                       "\n");
    // Unlike a SIGKILL, a call to exit() is traced to its case, so there is no warning about
    // running k1 again.
    EXPECT_EQ(run.err, "error: test 'k2_exits_after_that_first_use' ended the process with "
                       "exit(0) before the run finished\n");
    EXPECT_EQ(run.status, 101);
}

// The temporary name of a report file fits beside a final name of 240 characters.
TEST(WorkerDeaths, LongReportNameIsWritten) {
    const e2e::TempDir dir;
    // 236 characters and the four of ".xml" make 240. Where a file name is limited to 255 bytes,
    // 15 remain for what the temporary name adds.
    const auto report = dir.path() / (std::string(236, 'r') + ".xml");
    const e2e::Run run =
        run_deaths({"--exact", "z_passes"}, {{"XML_OUTPUT_FILE", report.string()}});
    EXPECT_EQ(run.status, 0) << run.err;
    // The closing tag at the very end shows that the report was written completely under its final
    // name.
    EXPECT_TRUE(e2e::read_file(report).ends_with("</testsuites>\n"));
}

} // namespace

#endif
