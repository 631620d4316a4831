// A case that crashes the process: the crash report on standard error names the case and the
// fault, shows what the case had printed and lists the cases still running, and the process
// ends by the fault itself (the signal on POSIX, the exception code on Windows).

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr const char* suite = "fixture_crash";

// How a fault ends the process, as the parent sees it.
struct Ending {
    std::string fault; // as the crash line names it
#ifdef _WIN32
    unsigned long code; // the exit status: the exception code
#else
    int signal;
#endif
};

struct Crash {
    const char* name;
    std::string output; // the captured output, as the report shows it
    Ending ending;
};

#ifdef _WIN32
const Ending access_violation{"access violation (exception 0xC0000005)", 0xC0000005UL};
const std::vector<Crash> crashes = {
    {"crash_null_dereference", "before the null dereference\nto stderr too\n", access_violation},
    {"crash_illegal_instruction",
     "before the trap\n",
     {"illegal instruction (exception 0xC000001D)", 0xC000001DUL}},
    {"crash_division_by_zero",
     "dividing by zero, no line feed\n",
     {"integer division by zero (exception 0xC0000094)", 0xC0000094UL}},
    {"crash_abort", "before abort\n", {"abort (SIGABRT)", 3}},
    {"crash_stack_overflow",
     "before the stack overflow\n",
     {"stack overflow (exception 0xC00000FD)", 0xC00000FDUL}},
    {"crash_quietly", "", access_violation},
    {"crash_in_started_thread", "from the case\nfrom its thread\n", access_violation},
};
#else
const Ending segmentation_fault{"segmentation fault (SIGSEGV)", SIGSEGV};
const std::vector<Crash> crashes = {
    {"crash_null_dereference", "before the null dereference\nto stderr too\n", segmentation_fault},
    {"crash_illegal_instruction", "before the trap\n", {"illegal instruction (SIGILL)", SIGILL}},
    {"crash_division_by_zero",
     "dividing by zero, no line feed\n",
     {"arithmetic fault (SIGFPE)", SIGFPE}},
    {"crash_abort", "before abort\n", {"abort (SIGABRT)", SIGABRT}},
    {"crash_stack_overflow", "before the stack overflow\n", {"stack overflow (SIGSEGV)", SIGSEGV}},
    {"crash_quietly", "", segmentation_fault},
    {"crash_in_started_thread", "from the case\nfrom its thread\n", segmentation_fault},
    {"crash_bus_error", "before the bus error\n", {"bus error (SIGBUS)", SIGBUS}},
};
#endif

const std::string none_running = "other tests still running: none\n";
// Case ids follow the names, and the slow cases' names sort after every crashing one.
const std::string slow_cases_running =
    "other tests still running:\n    prints_and_waits\n    slow_passes\n";

struct Ended {
    std::string out;
    std::string err;
    e2e::ProcessResult process;
};

Ended run_crashing(std::vector<std::string> arguments, e2e::Environment environment = {}) {
    e2e::ProcessRequest request =
        e2e::suite_request(suite, std::move(arguments), std::move(environment));
    request.timeout = std::chrono::seconds(60);
    auto result = e2e::run_process(request);
    if (!result) {
        ADD_FAILURE() << "could not start " << suite << ": " << result.error();
        return {};
    }
    EXPECT_FALSE(result->timed_out) << "killed after the timeout";
    return Ended{e2e::normalize(result->out), e2e::normalize(result->err), *result};
}

void expect_ending(const e2e::ProcessResult& process, const Ending& ending) {
#ifdef _WIN32
    EXPECT_EQ(static_cast<unsigned long>(static_cast<unsigned int>(process.status)), ending.code);
#else
    EXPECT_EQ(process.status, -1) << "exited instead of dying by the signal";
    EXPECT_EQ(process.signal, ending.signal);
#endif
}

std::string crash_report(const Crash& crash, const std::string& running) {
    return "error: test '" + std::string(crash.name) + "' crashed: " + crash.ending.fault +
           "\n---- " + crash.name + " stdout ----\n" + crash.output + running;
}

class EveryCrash : public testing::TestWithParam<std::tuple<Crash, int>> {};

TEST_P(EveryCrash, NamesTheCaseItsOutputAndTheCasesStillRunning) {
    const auto& [crash, workers] = GetParam();
    std::vector<std::string> arguments = {"--test-threads", std::to_string(workers), "--exact",
                                          crash.name};
    e2e::Environment environment;
    std::string header = "\nrunning 1 test\ntest " + std::string(crash.name) + " ... ";
    if (workers > 1) {
        arguments.insert(arguments.end(), {"prints_and_waits", "slow_passes"});
        environment.emplace_back("FIXTURE_CRASH_WAIT_FOR", "2");
        header = "\nrunning 3 tests\n"; // with several workers a case's line comes at its end
    }
    const Ended ended = run_crashing(arguments, environment);
    EXPECT_EQ(ended.out, header);
    EXPECT_EQ(ended.err, crash_report(crash, workers > 1 ? slow_cases_running : none_running));
    expect_ending(ended.process, crash.ending);
}

INSTANTIATE_TEST_SUITE_P(OneAndEightWorkers, EveryCrash,
                         testing::Combine(testing::ValuesIn(crashes), testing::Values(1, 8)),
                         [](const testing::TestParamInfo<EveryCrash::ParamType>& param_info) {
                             return std::string(std::get<0>(param_info.param).name) + "_" +
                                    std::to_string(std::get<1>(param_info.param)) + "_workers";
                         });

// The log-file warning ends without a line break; the crash report still starts a line, so a
// search for lines that begin "error: test" finds it.
TEST(Crash, ReportStartsALineAfterTheLogFileWarning) {
    const Crash& abort = crashes[3];
    ASSERT_EQ(std::string(abort.name), "crash_abort");
    const e2e::TempDir dir;
    const Ended ended = run_crashing(
        {"--logfile", (dir.path() / "log").string(), "--test-threads", "1", "--exact", abort.name});
    EXPECT_EQ(ended.err,
              "warning: `--logfile` is deprecated\n" + crash_report(abort, none_running));
    expect_ending(ended.process, abort.ending);
}

// The JSON document on standard output stops where the crash came; the report stays plain text
// on standard error.
TEST(Crash, UnderJsonTheReportIsPlainTextOnStandardError) {
    const Crash& abort = crashes[3];
    ASSERT_EQ(std::string(abort.name), "crash_abort");
    const Ended ended =
        run_crashing({"-Z", "unstable-options", "--format", "json", "--test-threads", "8",
                      "--exact", "crash_abort", "prints_and_waits", "slow_passes"},
                     {{"TEST_RUNNER_DEV_CHANNEL", "1"}, {"FIXTURE_CRASH_WAIT_FOR", "2"}});
    EXPECT_EQ(ended.out,
              "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 3 }\n"
              "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"crash_abort\" }\n"
              "{ \"type\": \"test\", \"event\": \"started\", \"name\": "
              "\"prints_and_waits\" }\n"
              "{ \"type\": \"test\", \"event\": \"started\", \"name\": "
              "\"slow_passes\" }\n");
    EXPECT_EQ(ended.err, crash_report(abort, slow_cases_running));
    expect_ending(ended.process, abort.ending);
}

// Without capture the case's output has already gone to the standard streams.
TEST(Crash, WithoutCaptureTheReportShowsNoOutput) {
    const Crash& crash = crashes[0];
    const Ended ended =
        run_crashing({"--no-capture", "--test-threads", "1", "--exact", crash.name});
    EXPECT_EQ(ended.out,
              "\nrunning 1 test\ntest crash_null_dereference ... before the null dereference\n");
    EXPECT_EQ(ended.err, "to stderr too\nerror: test 'crash_null_dereference' crashed: " +
                             crash.ending.fault + "\n" + none_running);
    expect_ending(ended.process, crash.ending);
}

#ifndef _WIN32
// A fault on the runner's own thread belongs to no case.
TEST(Crash, OnTheRunnersThreadNamesThreadMain) {
    const Ended ended = run_crashing({"--test-threads", "1", "--exact", "signals_the_runner"});
    EXPECT_EQ(ended.out, "\nrunning 1 test\ntest signals_the_runner ... ");
    EXPECT_EQ(ended.err, "error: thread 'main' crashed: segmentation fault (SIGSEGV)\n"
                         "other tests still running:\n    signals_the_runner\n");
    expect_ending(ended.process, segmentation_fault);
}
#endif

} // namespace
