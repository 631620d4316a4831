// A case's output crosses from the process that runs it to the one that reports it while the
// case prints: the report is the same as when the case runs in the reporting process, and a
// case whose process is killed keeps what had arrived.

#include "tests/e2e/normalize.hpp"
#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* suite = "fixture_streamed_output";

// The lines the fixture's large cases print (tests/fixtures/fixture_streamed_output.cpp).
std::string numbered_lines(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.resize(63, 'x');
        text += line + "\n";
    }
    return text;
}

constexpr std::size_t large_lines = 13'000;

e2e::Run run_streamed(std::vector<std::string> arguments, e2e::Environment environment = {}) {
    auto request = e2e::suite_request(suite, std::move(arguments), std::move(environment));
    request.timeout = std::chrono::seconds(60);
    e2e::Run run = e2e::run_request(request);
    run.out = e2e::normalize(run.out);
    return run;
}

const std::string passes_report = "\nrunning 1 test\n"
                                  "test large_passes ... ok\n"
                                  "\n"
                                  "successes:\n"
                                  "\n"
                                  "---- large_passes stdout ----\n" +
                                  numbered_lines(large_lines) +
                                  "\n"
                                  "\n"
                                  "successes:\n"
                                  "    large_passes\n"
                                  "\n"
                                  "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; "
                                  "filtered_out_placeholder filtered out; finished in <T>s\n"
                                  "\n";

std::string with_filtered_out(std::string text, int filtered_out) {
    const std::string placeholder = "filtered_out_placeholder";
    return text.replace(text.find(placeholder), placeholder.size(), std::to_string(filtered_out));
}

#ifdef _WIN32
constexpr int fixture_cases = 3;
#else
constexpr int fixture_cases = 5;
#endif

// Where the cases run: one worker process with threads, worker processes of a case at a time,
// and the reporting process itself.
const std::vector<e2e::Environment> placements = {
    {}, {{"TEST_RUNNER_PARALLEL", "processes"}}, {{"TEST_RUNNER_ON_CRASH", "stop"}}};

TEST(StreamedOutput, LargeOutputOfAPassingCaseIsShownWhole) {
    for (const e2e::Environment& placement : placements) {
        const e2e::Run run = run_streamed({"--exact", "large_passes", "--show-output"}, placement);
        EXPECT_EQ(run.out, with_filtered_out(passes_report, fixture_cases - 1));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

// Every format reports the same bytes wherever the cases run.
TEST(StreamedOutput, EveryFormatReportsAsWithoutWorkers) {
    const std::vector<std::vector<std::string>> formats = {
        {"--show-output"},
        {"-Z", "unstable-options", "--format", "json", "--show-output"},
        {"-Z", "unstable-options", "--format", "junit", "--show-output"},
        {"--format", "terse"},
    };
    for (const std::vector<std::string>& format : formats) {
        std::vector<std::string> arguments = format;
        arguments.insert(arguments.end(),
                         {"--exact", "large_passes", "large_fails", "--test-threads", "1"});
        const auto with_formats = [](e2e::Environment environment) {
            environment.emplace_back("TEST_RUNNER_DEV_CHANNEL", "1");
            return environment;
        };
        const e2e::Run reference = run_streamed(arguments, with_formats(placements.back()));
        // The last line, which a worker sends at the case's end.
        EXPECT_NE(reference.out.find("line 12999 xxx"), std::string::npos) << format.back();
        for (const e2e::Environment& placement : placements) {
            const e2e::Run run = run_streamed(arguments, with_formats(placement));
            EXPECT_EQ(run.out, reference.out) << format.back();
            EXPECT_EQ(run.err, reference.err) << format.back();
            EXPECT_EQ(run.status, 101);
        }
    }
}

// Lines that four threads of one case print at once: each thread's in its order, none lost.
TEST(StreamedOutput, ThreadsOfOneCaseKeepTheOrderOfTheirLines) {
    for (const e2e::Environment& placement : placements) {
        const e2e::Run run =
            run_streamed({"--exact", "threads_interleave", "--show-output"}, placement);
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<int> next(4, 0);
        for (const std::string& line : e2e::lines_of(run.out)) {
            if (!line.starts_with("thread ")) {
                continue;
            }
            const int thread = line[7] - '0';
            ASSERT_TRUE(thread >= 0 && thread < 4) << line;
            ASSERT_EQ(line,
                      "thread " + std::to_string(thread) + " line " + std::to_string(next[thread]));
            ++next[thread];
        }
        EXPECT_EQ(next, std::vector<int>(4, 4000));
    }
}

#ifndef _WIN32
// A crash report holds the case's whole output, as without workers; so does its result.
TEST(StreamedOutput, CrashReportHoldsTheWholeOutput) {
    const std::string report = "error: test 'large_crashes' crashed: segmentation fault (SIGSEGV)\n"
                               "---- large_crashes stdout ----\n" +
                               numbered_lines(large_lines) + "other tests still running: none\n";
    for (const e2e::Environment& placement : {placements[0], placements[1]}) {
        const e2e::Run run = run_streamed({"--exact", "large_crashes"}, placement);
        EXPECT_EQ(run.err, report);
        EXPECT_EQ(run.out, "\nrunning 1 test\n"
                           "test large_crashes ... FAILED\n"
                           "\n"
                           "failures:\n"
                           "\n"
                           "---- large_crashes stdout ----\n" +
                               numbered_lines(large_lines) +
                               "test crashed: segmentation fault (SIGSEGV)\n"
                               "\n"
                               "\n"
                               "failures:\n"
                               "    large_crashes\n"
                               "\n"
                               "test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; "
                               "4 filtered out; finished in <T>s\n"
                               "\n");
        EXPECT_EQ(run.status, 101);
    }
    // Without workers the same report ends the run.
    auto request =
        e2e::suite_request(suite, {"--exact", "large_crashes"}, {{"TEST_RUNNER_ON_CRASH", "stop"}});
    const auto stopped = e2e::run_process(request);
    ASSERT_TRUE(stopped) << stopped.error();
    EXPECT_EQ(stopped->err, report);
    EXPECT_EQ(stopped->signal, std::optional<int>(SIGSEGV));
}

// Killed with no last words, a case keeps the output that had arrived: whole pieces of 256 KiB.
TEST(StreamedOutput, KilledCaseKeepsWhatArrived) {
    for (const e2e::Environment& placement : {placements[0], placements[1]}) {
        const e2e::Run run = run_streamed({"--exact", "large_killed"}, placement);
        const std::size_t arrived_lines = 3 * (256 << 10) / 64;
        EXPECT_EQ(run.out, "\nrunning 1 test\n"
                           "test large_killed ... FAILED\n"
                           "\n"
                           "failures:\n"
                           "\n"
                           "---- large_killed stdout ----\n" +
                               numbered_lines(arrived_lines) +
                               "test crashed: killed (SIGKILL)\n"
                               "\n"
                               "\n"
                               "failures:\n"
                               "    large_killed\n"
                               "\n"
                               "test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; "
                               "4 filtered out; finished in <T>s\n"
                               "\n");
        EXPECT_EQ(run.err, "error: test 'large_killed' crashed: killed (SIGKILL)\n");
        EXPECT_EQ(run.status, 101);
    }
}
#endif

} // namespace
