// Worker processes, the GoogleTest front end's default: suites that share process-wide state
// or need a main thread's stack pass, a case that crashes, is killed or exits fails alone and
// the run goes on in a new worker, and the report is the same whatever the number of workers.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* suite = "gtest_front_processes";

// A kill from outside: a signal on POSIX; on Windows the status it ends the process with.
#ifdef _WIN32
constexpr const char* killed_text =
    "crashed: ended the process with _exit(1) before the run finished";
constexpr const char* killed_error =
    "error: test 'Crashes::IsKilled' ended the process with _exit(1) before the run finished\n";
constexpr const char* segfault_text = "access violation (exception 0xC0000005)";
#else
constexpr const char* killed_text = "crashed: killed (SIGKILL)";
constexpr const char* killed_error = "error: test 'Crashes::IsKilled' crashed: killed (SIGKILL)\n";
constexpr const char* segfault_text = "segmentation fault (SIGSEGV)";
#endif

const std::vector<std::string> result_lines = {
    "",
    "running 10 tests",
    "test Crashes::Exits ... FAILED",
    "test Crashes::IsKilled ... FAILED",
    "test Crashes::PassesLast ... ok",
    "test Crashes::RunsOnAfterTheCrash ... ok",
    "test Crashes::Segfaults ... FAILED",
    "test DeepStack::RecursesSixMegabytes ... ok",
    "test SameProcess::First ... ok",
    "test SameProcess::Second ... ok",
    "test VariableOne::OwnsTheVariable ... ok",
    "test VariableTwo::OwnsTheVariable ... ok",
};

const std::string failures_tail = "\n"
                                  "failures:\n"
                                  "    Crashes::Exits\n"
                                  "    Crashes::IsKilled\n"
                                  "    Crashes::Segfaults\n"
                                  "\n"
                                  "test result: FAILED. 7 passed; 3 failed; 0 ignored; 0 measured; "
                                  "0 filtered out; finished in <T>s\n"
                                  "\n";

TEST(Processes, EachSuiteRunsAsUnderGoogleTestAndACrashFailsOnlyItsCase) {
    for (const char* workers : {"1", "4", "16"}) {
        const e2e::Run run = e2e::run_suite(suite, {"--test-threads", workers});
        const std::string out = e2e::normalize(run.out);
        std::vector<std::string> lines = e2e::lines_of(out.substr(0, out.find("\nfailures:\n")));
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, result_lines) << workers;
        EXPECT_TRUE(out.ends_with(failures_tail)) << out;
        for (const std::string& block :
             {std::string("---- Crashes::Exits stdout ----\n"
                          "test crashed: ended the process with exit(3) before the run "
                          "finished\n"),
              "---- Crashes::IsKilled stdout ----\ntest " + std::string(killed_text) + "\n",
              "---- Crashes::Segfaults stdout ----\ntest crashed: " + std::string(segfault_text) +
                  "\n"}) {
            EXPECT_NE(out.find(block), std::string::npos) << block;
        }
        EXPECT_NE(run.err.find(killed_error), std::string::npos) << run.err;
        EXPECT_EQ(run.status, 101);
    }
}

// Without capture each case starts once the host has shown its start: a worker given its next
// suite ahead still reads that answer first, so every case gets its own result.
TEST(Processes, WithoutCaptureEveryCaseGetsItsOwnResult) {
    for (const char* workers : {"1", "2"}) {
        const e2e::Run run = e2e::run_suite(suite, {"--nocapture", "--test-threads", workers});
        std::vector<std::string> lines;
        for (const std::string& line : e2e::lines_of(e2e::normalize(run.out))) {
            if (line.starts_with("test ") && line.find(" ... ") != std::string::npos) {
                lines.push_back(line);
            }
        }
        std::sort(lines.begin(), lines.end());
        // The result lines without the blank line and the count before them.
        EXPECT_EQ(lines, std::vector<std::string>(result_lines.begin() + 2, result_lines.end()))
            << workers << "\n"
            << run.out;
        EXPECT_NE(run.out.find("test result: FAILED. 7 passed; 3 failed;"), std::string::npos)
            << run.out;
        EXPECT_EQ(run.status, 101);
    }
}

// Workers start as suites wait for them: a suite that waits while another runs long gets a
// worker of its own, so two suites that only pass side by side do.
TEST(Processes, ASuiteThatWaitsWhileAnotherRunsGetsAWorkerOfItsOwn) {
    const e2e::TempDir dir;
    const e2e::Run run = e2e::run_suite("gtest_front_meeting", {"--test-threads", "2"},
                                        {{"FIXTURE_MEETING_DIR", dir.path().string()}});
    std::vector<std::string> lines = e2e::lines_of(e2e::normalize(run.out));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"", "", "", "running 2 tests",
                                               "test MeetFirst::WaitsForTheSecond ... ok",
                                               "test MeetSecond::WaitsForTheFirst ... ok",
                                               "test result: ok. 2 passed; 0 failed; 0 ignored; 0 "
                                               "measured; 0 filtered out; finished in <T>s"}))
        << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// The JSON stream of the same run holds each case once.
TEST(Processes, JsonStreamHoldsEachCaseOnce) {
    const e2e::Run run =
        e2e::run_suite(suite, {"-Z", "unstable-options", "--format", "json", "--test-threads", "4"},
                       {{"TEST_RUNNER_DEV_CHANNEL", "1"}});
    const std::vector<std::string> lines = e2e::lines_of(run.out);
    ASSERT_EQ(lines.size(), 22u) << run.out;
    EXPECT_EQ(lines.front(), R"({ "type": "suite", "event": "started", "test_count": 10 })");
    EXPECT_TRUE(lines.back().starts_with(
        R"({ "type": "suite", "event": "failed", "passed": 7, "failed": 3, )"))
        << lines.back();
    EXPECT_EQ(run.status, 101);
}

// Runs a minute: only with E2E_SLOW=1. Several workers tell once of the case that runs long,
// while it runs; one worker never does.
TEST(Processes, LongRunningCaseIsReportedOnceAfterAMinuteWithSeveralWorkers) {
    const char* slow = std::getenv("E2E_SLOW");
    if (slow == nullptr || std::string(slow) != "1") {
        GTEST_SKIP() << "set E2E_SLOW=1 to run the 60-second check";
    }
    const std::string tail = "test Slow::RunsPastAMinute ... ok\n"
                             "\n"
                             "test result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 0 "
                             "filtered out; finished in <T>s\n"
                             "\n";
    e2e::Run several;
    e2e::Run one;
    // The two runs share the minute.
    std::thread beside([&] {
        one = e2e::run_suite("gtest_front_long_running", {"--test-threads", "1"});
    });
    several = e2e::run_suite("gtest_front_long_running", {"--test-threads", "2"});
    beside.join();
    EXPECT_EQ(e2e::normalize(several.out),
              "\nrunning 2 tests\n"
              "test Quick::Passes ... ok\n"
              "test Slow::RunsPastAMinute has been running for over 60 seconds\n" +
                  tail);
    EXPECT_EQ(several.err, "");
    EXPECT_EQ(several.status, 0);
    EXPECT_EQ(e2e::normalize(one.out), "\nrunning 2 tests\n"
                                       "test Quick::Passes ... ok\n" +
                                           tail);
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(one.status, 0);
}

} // namespace

// The thread that runs a worker's cases (its main thread where the stack limit allows) tells an
// overflow of its stack as one, and the suite goes on in a new worker.
TEST(Processes, AStackOverflowFailsItsCaseAsOne) {
#ifdef _WIN32
    const std::string overflow = "stack overflow (exception 0xC00000FD)";
#else
    const std::string overflow = "stack overflow (SIGSEGV)";
#endif
    const e2e::Run run = e2e::run_suite("gtest_front_stack_overflow", {});
    EXPECT_EQ(e2e::normalize(run.out), "\n"
                                       "running 2 tests\n"
                                       "test Overflow::RecursesForEver ... FAILED\n"
                                       "test Overflow::RunsOnAfterTheOverflow ... ok\n"
                                       "\n"
                                       "failures:\n"
                                       "\n"
                                       "---- Overflow::RecursesForEver stdout ----\n"
                                       "test crashed: " +
                                           overflow +
                                           "\n"
                                           "\n"
                                           "\n"
                                           "failures:\n"
                                           "    Overflow::RecursesForEver\n"
                                           "\n"
                                           "test result: FAILED. 1 passed; 1 failed; 0 ignored; "
                                           "0 measured; 0 filtered out; finished in <T>s\n"
                                           "\n");
    EXPECT_EQ(run.err, "error: test 'Overflow::RecursesForEver' crashed: " + overflow +
                           "\n"
                           "---- Overflow::RecursesForEver stdout ----\n"
                           "other tests still running: none\n");
    EXPECT_EQ(run.status, 101);
}
