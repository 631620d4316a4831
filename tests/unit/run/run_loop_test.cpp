/*
 * Runs small tables of cases through run_all and checks the result, the reporter calls and the log
 * file. EventLog turns the calls into lines, while make and workers build the descriptors and
 * settings that each test then adjusts. After the plain runs come cases that start threads of
 * their own, and last the runs on reused threads. Those last cases measure themselves through
 * global atomic counters, which a test has to reset before its run.
 */
#include "test_runner/checks/checks.hpp"
#include "test_runner/run/capture.hpp"
#include "test_runner/run/run_loop.hpp"
#include "test_runner/run/worker_count.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test_runner::RunOptions;
using test_runner::TestDescriptor;

// Keeps every event as one line, so a test sees the exact order of the calls.
class EventLog final : public test_runner::Reporter {
public:
    // Discovery leaves no line, so the expected lists hold only events of the run itself.
    test_runner::IoResult discovery_started() override { return {}; }
    test_runner::IoResult case_discovered(const TestDescriptor&, std::string_view) override {
        return {};
    }
    test_runner::IoResult discovery_finished(const test_runner::ListingSummary&) override {
        return {};
    }
    test_runner::IoResult run_started(std::uint64_t count,
                                      std::optional<std::uint64_t> seed) override {
        // The seed is added only when there is one: one case with seed 42 gives "run_started 1
        // seed 42", without a seed just "run_started 1".
        events.push_back("run_started " + std::to_string(count) +
                         (seed ? " seed " + std::to_string(*seed) : ""));
        return {};
    }
    test_runner::IoResult case_started(const TestDescriptor& d) override {
        events.push_back("started " + std::string(d.name));
        return {};
    }
    test_runner::IoResult case_timeout(const TestDescriptor& d) override {
        events.push_back("timeout " + std::string(d.name));
        return {};
    }
    test_runner::IoResult case_finished(const TestDescriptor& d,
                                        const test_runner::TestOutcome& outcome,
                                        std::optional<test_runner::Duration>,
                                        std::string_view output,
                                        const test_runner::RunSummary&) override {
        // The outcome kind is written as its number; the tests below rely on 0 for a passed case
        // and 1 for a failed one.
        events.push_back("finished " + std::string(d.name) + " " +
                         std::to_string(static_cast<int>(outcome.kind)));
        // One entry for each finished case, in the order of finishing. An index matches the
        // position of the case only when a single worker runs them.
        outputs.emplace_back(output);
        return {};
    }
    std::expected<bool, test_runner::IoError>
    run_finished(const test_runner::RunSummary& summary) override {
        events.push_back("run_finished passed " + std::to_string(summary.passed) + " failed " +
                         std::to_string(summary.failed) + " ignored " +
                         std::to_string(summary.ignored) + " filtered " +
                         std::to_string(summary.filtered_out));
        // The outputs are copied because the summary is only lent for this call.
        last_failures.clear();
        for (const auto& f : summary.failures) {
            last_failures.push_back(f.output);
        }
        exec_time_set = summary.exec_time.has_value();
        // Only failures count against the run, so one with nothing but ignored or filtered cases
        // still succeeds.
        return summary.failed == 0;
    }

    std::vector<std::string> events;
    std::vector<std::string> outputs;
    std::vector<std::string> last_failures;
    bool exec_time_set = false;
};

test_runner::CaseReturn pass() { return {}; }
test_runner::CaseReturn fail() { TR_PANIC("boom"); }
// Longer than the limits of 100 ms and 10 ms that the tests below set for long-running cases.
test_runner::CaseReturn sleepy() {
    std::this_thread::sleep_for(300ms);
    return {};
}
// Used with a descriptor that expects a panic, so that returning normally is what fails the case.
test_runner::CaseReturn expected_but_returns() { return {}; }

TestDescriptor make(std::string_view name, test_runner::CaseEntry entry) {
    TestDescriptor d;
    d.name = name;
    d.entry = entry;
    // This position comes back in the expected messages as "src/x:3:4".
    d.source_path = "src/x";
    d.start_line = 3;
    d.start_col = 4;
    return d;
}

test_runner::RunSettings workers(std::uint64_t n) {
    test_runner::RunSettings s;
    s.worker_count = n;
    return s;
}

TEST(RunAll, OneWorkerAlternatesStartedAndFinished) {
    // The failing case stands in the middle to show that, without fail_fast, the run goes on to c.
    const TestDescriptor cases[] = {make("a", &pass), make("b", &fail), make("c", &pass)};
    EventLog log;
    const auto result = test_runner::run_all(RunOptions{}, cases, log, workers(1));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"run_started 3", "started a", "finished a 0", "started b",
                                        "finished b 1", "started c", "finished c 0",
                                        "run_finished passed 2 failed 1 ignored 0 filtered 0"}));
    EXPECT_TRUE(log.exec_time_set);
}

TEST(RunAll, SeveralWorkersStartUpToTheCountBeforeAnyResult) {
    // The two sleeping cases fill both workers, so c cannot start until one of them has finished.
    const TestDescriptor cases[] = {make("a", &sleepy), make("b", &sleepy), make("c", &pass),
                                    make("d", &pass)};
    EventLog log;
    ASSERT_TRUE(test_runner::run_all(RunOptions{}, cases, log, workers(2)).value());
    // One run_started, four starts, four results and one run_finished.
    ASSERT_EQ(log.events.size(), 10U);
    EXPECT_EQ(log.events[1], "started a");
    EXPECT_EQ(log.events[2], "started b");
    // Afterwards every recorded result is followed by one further launch.
    EXPECT_TRUE(log.events[3].starts_with("finished "));
    EXPECT_TRUE(log.events[4].starts_with("started "));
}

TEST(RunAll, LongRunningCaseIsReportedOnceWhileOutstanding) {
    const TestDescriptor cases[] = {make("slow", &sleepy), make("quick", &pass)};
    EventLog log;
    auto settings = workers(2);
    // The slow case sleeps 300 ms and so passes the limit once it is a third through, while the
    // quick one ends long before it.
    settings.long_running_after = 100ms;
    ASSERT_TRUE(test_runner::run_all(RunOptions{}, cases, log, settings).value());
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "timeout slow"), 1);
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "timeout quick"), 0);
    const auto timeout = std::find(log.events.begin(), log.events.end(), "timeout slow");
    const auto finished = std::find(log.events.begin(), log.events.end(), "finished slow 0");
    EXPECT_LT(timeout, finished);
}

TEST(RunAll, OneWorkerNeverReportsLongRunningCases) {
    const TestDescriptor cases[] = {make("slow", &sleepy)};
    EventLog log;
    auto settings = workers(1);
    // The case sleeps thirty times this long, so it is the single worker, not the limit, that
    // keeps the notice away.
    settings.long_running_after = 10ms;
    ASSERT_TRUE(test_runner::run_all(RunOptions{}, cases, log, settings).value());
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "timeout slow"), 0);
}

TEST(RunAll, FailFastStopsLaunching) {
    const TestDescriptor cases[] = {make("a", &pass), make("b", &fail), make("c", &pass),
                                    make("d", &pass)};
    RunOptions options;
    options.fail_fast = true;
    EventLog log;
    EXPECT_FALSE(test_runner::run_all(options, cases, log, workers(1)).value());
    // The cases c and d appear under no heading: those never launched count neither as ignored nor
    // as filtered out.
    EXPECT_EQ(log.events.back(), "run_finished passed 1 failed 1 ignored 0 filtered 0");
    EXPECT_EQ(std::count_if(log.events.begin(), log.events.end(),
                            [](const std::string& e) { return e.starts_with("started"); }),
              2);
}

TEST(RunAll, BenchWithoutTestIgnoresEveryCaseWithoutRunningIt) {
    // Both cases would fail if they ran, so a successful run shows that neither did.
    const TestDescriptor cases[] = {make("a", &fail), make("b", &fail)};
    RunOptions options;
    options.run_tests = false;
    EventLog log;
    EXPECT_TRUE(test_runner::run_all(options, cases, log, workers(4)).value());
    EXPECT_EQ(log.events.back(), "run_finished passed 0 failed 0 ignored 2 filtered 0");
    // An ignored case still reaches case_finished, with an empty output.
    EXPECT_EQ(log.outputs, (std::vector<std::string>{"", ""}));
}

TEST(RunAll, NoSelectedCaseSucceeds) {
    const TestDescriptor cases[] = {make("a", &pass)};
    RunOptions options;
    // No name contains this text, so the only case is counted as filtered out and the run still
    // starts, ends and succeeds.
    options.filters = {"zzz"};
    EventLog log;
    EXPECT_TRUE(test_runner::run_all(options, cases, log, workers(3)).value());
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"run_started 0",
                                        "run_finished passed 0 failed 0 ignored 0 filtered 1"}));
}

TEST(RunAll, ShuffleSeedIsAnnounced) {
    const TestDescriptor cases[] = {make("a", &pass)};
    RunOptions options;
    options.shuffle_seed = 42;
    EventLog log;
    ASSERT_TRUE(test_runner::run_all(options, cases, log, workers(1)).value());
    EXPECT_EQ(log.events.front(), "run_started 1 seed 42");
}

TEST(RunAll, FailedWithMessageAppendsTheNoteToTheOutput) {
    TestDescriptor d = make("expects", &expected_but_returns);
    // The case returns without a panic, which this expectation turns into a failure that carries a
    // message.
    d.should_panic = test_runner::PanicExpectation::expected();
    const TestDescriptor cases[] = {d};
    EventLog log;
    EXPECT_FALSE(test_runner::run_all(RunOptions{}, cases, log, workers(1)).value());
    ASSERT_EQ(log.last_failures.size(), 1U);
    // The note belongs to the failure kept for the summary; the output handed to case_finished
    // stays empty, as the next check shows.
    EXPECT_EQ(log.last_failures[0], "note: test did not panic as expected at src/x:3:4");
    EXPECT_EQ(log.outputs[0], "");
}

// Only builds a path and creates nothing. The clock ticks in the name keep repeated runs from
// meeting each other's files.
std::filesystem::path temp_path(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           (name + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
}

TEST(RunAll, LogFileLines) {
    TestDescriptor ignored = make("ignored_with_reason", &pass);
    ignored.ignore = true;
    ignored.ignore_message = "later";
    TestDescriptor expects = make("expects", &expected_but_returns);
    expects.should_panic = test_runner::PanicExpectation::expected();
    // With one worker the lines of the log follow the order of this table, so the whole text can
    // be compared.
    const TestDescriptor cases[] = {make("a_ok", &pass), make("b_fails", &fail), ignored, expects};
    const auto path = temp_path("log");
    RunOptions options;
    options.logfile = path.string();
    EventLog log;
    EXPECT_FALSE(test_runner::run_all(options, cases, log, workers(1)).value());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    in.close(); // Windows cannot remove a file that is still open
    // Each line holds the outcome, then its message if there is one, then the name of the case.
    EXPECT_EQ(text.str(), "ok a_ok\nfailed b_fails\nignored: later ignored_with_reason\n"
                          "failed: test did not panic as expected at src/x:3:4 expects\n");
    std::filesystem::remove(path);
}

TEST(RunAll, LogFileInMissingDirectoryFailsBeforeTheRunStarts) {
    const TestDescriptor cases[] = {make("a", &pass)};
    RunOptions options;
    // The parent directory is never created, so the log file cannot be opened.
    options.logfile = (temp_path("missing") / "log.txt").string();
    EventLog log;
    const auto result = test_runner::run_all(options, cases, log, workers(1));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(std::holds_alternative<test_runner::IoError>(result.error()));
    // The log file is opened before the reporter hears of the run, so a failure there leaves no
    // half-told run behind.
    EXPECT_TRUE(log.events.empty());
}

TEST(WorkerCount, GivenThreadsWin) {
    RunOptions options;
    options.test_threads = 3;
    EXPECT_EQ(test_runner::worker_count(options).value(), 3U);
}

} // namespace

namespace {

// The case itself returns normally after the join; only the panic in its thread can fail it.
test_runner::CaseReturn thread_panics() {
    auto worker = test_runner::start_thread([] { TR_PANIC("boom in a thread"); });
    worker.join();
    return {};
}

test_runner::CaseReturn thread_throws() {
    // An exception that leaves the function of a plain std::thread ends the whole process; here it
    // has to become a failure of the case.
    test_runner::start_thread([] { throw std::runtime_error("thrown in a thread"); }).join();
    return {};
}

// The case fails while its thread still runs and has not been joined. A plain std::thread
// destroyed in that state would end the process.
test_runner::CaseReturn panics_while_its_thread_runs() {
    auto worker = test_runner::start_thread([] { std::this_thread::sleep_for(20ms); });
    TR_PANIC("before the join");
}

TEST(RunAll, ThreadsStartedByACaseFailItInsteadOfTheProcess) {
    TestDescriptor expecting = make("expects_thread_panic", &thread_panics);
    // "boom" is part of "boom in a thread", so the panic in the thread meets the expectation and
    // this case is the one of the four that passes.
    expecting.should_panic = test_runner::PanicExpectation::containing("boom");
    const TestDescriptor cases[] = {make("panics", &thread_panics), make("throws", &thread_throws),
                                    make("unjoined", &panics_while_its_thread_runs), expecting};
    EventLog log;
    EXPECT_FALSE(test_runner::run_all(RunOptions{}, cases, log, workers(1)).value());
    EXPECT_EQ(log.events.back(), "run_finished passed 1 failed 3 ignored 0 filtered 0");
    ASSERT_EQ(log.outputs.size(), 4U);
    // The line number is left out of the comparison, so edits to this file do not break it.
    EXPECT_NE(log.outputs[0].find("panicked at tests/unit/run/run_loop_test.cpp:"),
              std::string::npos)
        << log.outputs[0];
    EXPECT_NE(log.outputs[0].find("boom in a thread\n"), std::string::npos);
    // An exception carries no source position, so the report names the position from the
    // descriptor instead.
    EXPECT_NE(log.outputs[1].find("panicked at src/x:3:4:\n"
                                  "uncaught exception of type std::runtime_error: thrown in a "
                                  "thread\n"),
              std::string::npos)
        << log.outputs[1];
    EXPECT_NE(log.outputs[2].find("before the join\n"), std::string::npos);
}

} // namespace

// Cases on reused threads: queued behind one another on few threads, they still start in
// order, never more at once than the worker count, and a case that waits for another one
// gets a thread of its own.
namespace {

// Shared by the cases of the reused-thread runs: how many are inside counted now, the highest such
// number so far, and how many have arrived in meets_its_pair.
std::atomic<int> running_now{0};
std::atomic<int> most_at_once{0};
std::atomic<int> met{0};

test_runner::CaseReturn counted() {
    // The incremented value includes this case, so a case running alone sees 1.
    const int now = ++running_now;
    int most = most_at_once.load();
    // Raises the maximum without a lock. A failed exchange loads the current value into most: with
    // now 3 and most 1, if another case stores 2 first, the loop tries again against 2; if that
    // case stores 3, it stops.
    while (now > most && !most_at_once.compare_exchange_weak(most, now)) {
    }
    // Holds the case open for a moment, so that cases on other threads have a chance to overlap
    // with it.
    std::this_thread::sleep_for(1ms);
    --running_now;
    return {};
}

// Ends once the other case of its pair has started too; fails after a second alone.
test_runner::CaseReturn meets_its_pair() {
    const int arrival = ++met;
    // Rounds the arrival number up to an even one: arrivals 1 and 2 both wait for 2, arrivals 3
    // and 4 both wait for 4. The second of a pair thus never waits.
    const int pair_complete = (arrival + 1) / 2 * 2;
    const auto give_up = std::chrono::steady_clock::now() + 1s;
    while (met.load() < pair_complete) {
        if (std::chrono::steady_clock::now() > give_up) {
            TR_PANIC("the other case of the pair never ran beside this one");
        }
        std::this_thread::yield();
    }
    return {};
}

test_runner::RunSettings reused(std::uint64_t n) {
    test_runner::RunSettings s = workers(n);
    s.reuse_threads = true;
    return s;
}

std::vector<std::string> started_events(const EventLog& log) {
    std::vector<std::string> started;
    for (const std::string& event : log.events) {
        // Matching from the beginning leaves out the run_started line.
        if (event.starts_with("started ")) {
            started.push_back(event);
        }
    }
    return started;
}

TEST(RunAllOnReusedThreads, CasesStartInOrderAndNoMoreAtOnceThanTheWorkers) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        // Counting from 100 gives every name three digits, case_100 to case_139, so sorting by
        // name and the order of the table agree.
        names.push_back("case_" + std::to_string(100 + i));
    }
    std::vector<TestDescriptor> cases;
    std::vector<std::string> expected_starts;
    // The names are all in place before descriptors are made from them, since growing the vector
    // could move strings that a descriptor refers to.
    for (const std::string& name : names) {
        cases.push_back(make(name, &counted));
        expected_starts.push_back("started " + name);
    }
    for (const std::uint64_t count : {1U, 2U, 3U}) {
        SCOPED_TRACE(testing::Message() << count << " workers");
        // The maximum never falls by itself, so one left from an earlier round would spoil this
        // one.
        most_at_once = 0;
        EventLog log;
        ASSERT_TRUE(test_runner::run_all(RunOptions{}, cases, log, reused(count)).value());
        EXPECT_EQ(started_events(log), expected_starts);
        EXPECT_EQ(log.events.back(), "run_finished passed 40 failed 0 ignored 0 filtered 0");
        // Only the upper bound is strict. Whether all workers really overlap depends on timing, so
        // one case at a time is accepted as well.
        EXPECT_LE(most_at_once.load(), static_cast<int>(count));
        EXPECT_GE(most_at_once.load(), 1);
    }
}

TEST(RunAllOnReusedThreads, ACaseThatWaitsForAnotherGetsAThreadBesideIt) {
    std::vector<TestDescriptor> cases;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        cases.push_back(make(name, &meets_its_pair));
    }
    // The pairs are worked out from the arrival number, which must therefore start from zero.
    met = 0;
    EventLog log;
    // With two workers the cases meet two by two. If the second of a pair were queued on the
    // thread of the first, the first would wait out its second and fail.
    ASSERT_TRUE(test_runner::run_all(RunOptions{}, cases, log, reused(2)).value());
    EXPECT_EQ(log.events.back(), "run_finished passed 6 failed 0 ignored 0 filtered 0");
}

TEST(RunAllOnReusedThreads, FailFastStopsLaunching) {
    std::vector<TestDescriptor> cases = {make("a", &pass), make("b", &fail)};
    for (int i = 0; i < 20; ++i) {
        // These twenty must never start, though run_started still announces all 22 cases.
        cases.push_back(make("later", &pass));
    }
    RunOptions options;
    options.fail_fast = true;
    EventLog log;
    // One worker: no case is left running when the run stops, which would outlive the test.
    EXPECT_FALSE(test_runner::run_all(options, cases, log, reused(1)).value());
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"run_started 22", "started a", "finished a 0", "started b",
                                        "finished b 1",
                                        "run_finished passed 1 failed 1 ignored 0 filtered 0"}));
}

} // namespace
