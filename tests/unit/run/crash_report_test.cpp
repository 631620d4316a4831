/*
 * Checks the text that write_crash_report produces for the thread that calls it, without crashing
 * anything. The scopes a worker would hold are set up by hand, then report() collects the written
 * bytes in globals and returns them. The report names the calling thread's case, or the thread's
 * label when it has none, adds the captured output and lists the other running cases. Scopes must
 * be alive while report() runs, since leaving a RunningCaseScope takes its case off the list.
 */
#include "test_runner/run/capture.hpp"
#include "test_runner/run/crash_report.hpp"
#include "test_runner/run/thread_identity.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_runner::CaptureBuffer;
using test_runner::CaptureScope;
using test_runner::RunningCaseScope;
using test_runner::ThreadFailures;
using test_runner::ThreadFailuresScope;

// Globals, because the sink is passed as a plain function pointer and has nowhere else to keep
// state.
std::string written;
int writes = 0;

void collect(std::string_view bytes) {
    written += bytes;
    ++writes;
}

std::string report(std::string_view fault = "segmentation fault (SIGSEGV)") {
    // Both are reset first, so a test can call this repeatedly and see each report alone.
    written.clear();
    writes = 0;
    test_runner::write_crash_report(fault, &collect);
    return written;
}

// The scopes that a case's worker holds while the case runs.
struct RunningCase {
    RunningCase(std::uint64_t id, std::string_view name, bool capture = true)
        : buffer(capture ? std::make_shared<CaptureBuffer>() : nullptr),
          failures(std::make_shared<ThreadFailures>(test_runner::PanicLocation{})),
          capture_scope(buffer), failures_scope(failures), running(id, name, failures.get()) {}

    // The order of the members matters: the buffer and the failures record are built before the
    // scopes that use them. Destruction runs in reverse, so the case leaves the running list
    // before its record goes away.
    std::shared_ptr<CaptureBuffer> buffer;
    std::shared_ptr<ThreadFailures> failures;
    CaptureScope capture_scope;
    ThreadFailuresScope failures_scope;
    RunningCaseScope running;
};

TEST(CrashReport, NamesTheCaseShowsItsOutputAndListsTheOthers) {
    const auto other_failures = std::make_shared<ThreadFailures>(test_runner::PanicLocation{});
    const RunningCaseScope first(7, "first_other", other_failures.get());
    RunningCase crashing(8, "crashes");
    // The text lacks a final line feed, and the report adds one so that its next heading starts on
    // a new line.
    crashing.buffer->append("printed\nno line feed");
    const RunningCaseScope second(9, "second_other", &other_failures);
    EXPECT_EQ(report(), "error: test 'crashes' crashed: segmentation fault (SIGSEGV)\n"
                        "---- crashes stdout ----\n"
                        "printed\nno line feed\n"
                        "other tests still running:\n"
                        "    first_other\n"
                        "    second_other\n");
}

TEST(CrashReport, WithoutCaptureShowsNoOutputSection) {
    const RunningCase crashing(0, "uncaptured", false);
    EXPECT_EQ(report("abort (SIGABRT)"), "error: test 'uncaptured' crashed: abort (SIGABRT)\n"
                                         "other tests still running: none\n");
}

// Threads that a case starts share its failures record, so their fault is the case's.
TEST(CrashReport, AThreadOfTheCaseNamesTheCase) {
    test_runner::install_output_redirection();
    const RunningCase crashing(3, "owner_case");
    crashing.buffer->append("from the case\n");
    std::string from_thread;
    // The thread gets no RunningCaseScope of its own. It writes its report while the case is still
    // registered, and the join makes from_thread ready to read.
    test_runner::start_thread([&] {
        std::cout << "from its thread\n";
        from_thread = report();
    }).join();
    EXPECT_EQ(from_thread, "error: test 'owner_case' crashed: segmentation fault (SIGSEGV)\n"
                           "---- owner_case stdout ----\n"
                           "from the case\nfrom its thread\n"
                           "other tests still running: none\n");
}

TEST(CrashReport, OutsideEveryCaseNamesTheThread) {
    const test_runner::ThreadLabelScope label("main");
    const auto failures = std::make_shared<ThreadFailures>(test_runner::PanicLocation{});
    // This case is registered without a ThreadFailuresScope, so the calling thread does not count
    // as part of it and it is listed among the others.
    const RunningCaseScope running(0, "still_running", failures.get());
    EXPECT_EQ(report(), "error: thread 'main' crashed: segmentation fault (SIGSEGV)\n"
                        "other tests still running:\n    still_running\n");
}

TEST(CrashReport, ACaseThatEndedIsNoLongerListed) {
    const auto failures = std::make_shared<ThreadFailures>(test_runner::PanicLocation{});
    { const RunningCaseScope ended(0, "ended", failures.get()); }
    const test_runner::ThreadLabelScope label("main");
    EXPECT_EQ(report(), "error: thread 'main' crashed: segmentation fault (SIGSEGV)\n"
                        "other tests still running: none\n");
}

// More cases than the table holds: every one runs, the ones without a slot are counted.
TEST(CrashReport, CasesBeyondTheTableAreCounted) {
    const test_runner::ThreadLabelScope label("main");
    const auto failures = std::make_shared<ThreadFailures>(test_runner::PanicLocation{});
    std::vector<std::unique_ptr<RunningCaseScope>> running;
    // 1027 cases are 3 more than the 1024 that get listed. The ids repeat because of the modulo,
    // yet each scope still takes an entry of its own.
    for (std::uint64_t id = 0; id < 1027; ++id) {
        running.push_back(std::make_unique<RunningCaseScope>(id % 5, "c", failures.get()));
    }
    std::string expected = "error: thread 'main' crashed: segmentation fault (SIGSEGV)\n"
                           "other tests still running:\n";
    for (int i = 0; i < 1024; ++i) {
        expected += "    c\n";
    }
    expected += "    and 3 more\n";
    EXPECT_EQ(report(), expected);
    // Ending the scopes must clear the listed entries and also the count of those without a slot,
    // or "and 3 more" would remain.
    running.clear();
    EXPECT_EQ(report(), "error: thread 'main' crashed: segmentation fault (SIGSEGV)\n"
                        "other tests still running: none\n");
}

// Large output goes out as it is, without a copy into the report's buffer.
TEST(CrashReport, WritesLargeOutputDirectly) {
    const RunningCase crashing(1, "big");
    const std::string output(100'000, 'x');
    crashing.buffer->append(output + "\n");
    EXPECT_EQ(report(), "error: test 'big' crashed: segmentation fault (SIGSEGV)\n"
                        "---- big stdout ----\n" +
                            output + "\nother tests still running: none\n");
    // Three calls leave room for the heading, the 100,000 characters in one piece, and the closing
    // lines. Splitting the output into chunks would raise the number.
    EXPECT_EQ(writes, 3);
}

} // namespace
