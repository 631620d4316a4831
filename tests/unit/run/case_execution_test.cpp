/*
 * Checks how one case is run and judged: an entry's ending becomes a panic payload, and classify
 * weighs it against the panic expectation and the time limit. The early tests call these steps
 * directly, while most NonFatalChecks tests send a case through launch_case by way of run_one and
 * read its result from a channel. Output is observed through a CaptureBuffer that a CaptureScope
 * makes current; tests that print to std::cout or std::cerr install the redirection first. Many
 * expectations compare report text exactly, so changed wording or spacing in a report fails here.
 */
#include "test_runner/run/capture.hpp"
#include "test_runner/run/case_execution.hpp"
#include "test_runner/checks/checks.hpp"
#include "test_runner/run/failure_report.hpp"
#include "test_runner/run/thread_identity.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using test_runner::PanicExpectation;
using test_runner::PanicPayload;
using test_runner::TestDescriptor;
using test_runner::TestOutcome;
using Kind = test_runner::TestOutcome::Kind;
using namespace std::chrono_literals;

// The position 3:4 set here is what the expected messages show as "src/x:3:4". An empty path
// leaves the line and column set, so it alone decides whether a location is printed.
TestDescriptor with_expectation(PanicExpectation expectation, std::string_view path = "src/x") {
    TestDescriptor d;
    d.name = "case";
    d.source_path = path;
    d.start_line = 3;
    d.start_col = 4;
    d.should_panic = expectation;
    return d;
}

// The two kinds of payload that classify must tell apart: one with text that can be searched, and
// one that has only a type name to report.
PanicPayload text(std::string t) { return PanicPayload{std::move(t), "std::string"}; }
PanicPayload non_text() { return PanicPayload{std::nullopt, "int"}; }

// One row of the table: the expectation and the payload go in, the outcome comes out. An empty
// payload stands for a case that returned normally. The label becomes part of the GoogleTest name,
// so it must be unique and hold only letters, digits and underscores.
struct ClassifyCase {
    const char* label;
    PanicExpectation expectation;
    std::optional<PanicPayload> payload;
    TestOutcome expected;
};

class Classify : public testing::TestWithParam<ClassifyCase> {};

// Timing options and execution time are both left empty, so the outcome depends on the expectation
// and the payload alone.
TEST_P(Classify, FollowsThePanicExpectation) {
    const auto& c = GetParam();
    EXPECT_EQ(test_runner::classify(with_expectation(c.expectation), c.payload, std::nullopt,
                                    std::nullopt),
              c.expected);
}

// A required text is matched as a case-sensitive substring: "boom" is found in "big boom", but
// "Boom" is not found in "boom "q"". The empty text matches any text payload. A payload without
// text cannot satisfy a required text, though it does satisfy a plain expected panic. Both strings
// are quoted and escaped in the failure message.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, Classify,
    testing::Values(
        ClassifyCase{"plain_pass", PanicExpectation::not_expected(), std::nullopt,
                     TestOutcome::ok()},
        ClassifyCase{"plain_panic", PanicExpectation::not_expected(), text("m"),
                     TestOutcome::failed()},
        ClassifyCase{"expected_panic", PanicExpectation::expected(), non_text(), TestOutcome::ok()},
        ClassifyCase{
            "expected_return", PanicExpectation::expected(), std::nullopt,
            TestOutcome::failed_with_message("test did not panic as expected at src/x:3:4")},
        ClassifyCase{
            "containing_return", PanicExpectation::containing("boom"), std::nullopt,
            TestOutcome::failed_with_message("test did not panic as expected at src/x:3:4")},
        ClassifyCase{"containing_match", PanicExpectation::containing("boom"), text("big boom"),
                     TestOutcome::ok()},
        ClassifyCase{"containing_empty", PanicExpectation::containing(""), text("anything"),
                     TestOutcome::ok()},
        ClassifyCase{"containing_miss", PanicExpectation::containing("boom"), text("bang"),
                     TestOutcome::failed_with_message("panic did not contain expected string\n"
                                                      "      panic message: \"bang\"\n"
                                                      " expected substring: \"boom\"")},
        ClassifyCase{"containing_case", PanicExpectation::containing("Boom"), text("boom \"q\""),
                     TestOutcome::failed_with_message("panic did not contain expected string\n"
                                                      "      panic message: \"boom \\\"q\\\"\"\n"
                                                      " expected substring: \"Boom\"")},
        ClassifyCase{"containing_non_text", PanicExpectation::containing("boom"), non_text(),
                     TestOutcome::failed_with_message("expected panic with string value,\n"
                                                      " found non-string value: `int`\n"
                                                      "     expected substring: \"boom\"")}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(Classify, EmptySourcePathHasNoLocationSuffix) {
    EXPECT_EQ(test_runner::classify(with_expectation(PanicExpectation::expected(), ""),
                                    std::nullopt, std::nullopt, std::nullopt),
              TestOutcome::failed_with_message("test did not panic as expected"));
}

// The limit is inclusive for this descriptor under the default options: 1000ms is already too long
// and 999ms still passes.
TEST(Classify, EnsureTimeFailsOnlyPassingCriticalCases) {
    test_runner::TimingOptions timing;
    timing.ensure_time = true;
    const auto d = with_expectation(PanicExpectation::not_expected());
    EXPECT_EQ(test_runner::classify(d, std::nullopt, timing, 1200ms).kind, Kind::TimeLimitExceeded);
    EXPECT_EQ(test_runner::classify(d, std::nullopt, timing, 1000ms).kind, Kind::TimeLimitExceeded);
    EXPECT_EQ(test_runner::classify(d, std::nullopt, timing, 999ms).kind, Kind::Ok);
    // A case that has already failed keeps that outcome, even at 1200ms; the time limit only
    // replaces a pass.
    EXPECT_EQ(test_runner::classify(d, text("m"), timing, 1200ms).kind, Kind::Failed);
    // With ensure_time off the same 1200ms passes, so having timing options present is not enough
    // to enforce the limit.
    timing.ensure_time = false;
    EXPECT_EQ(test_runner::classify(d, std::nullopt, timing, 1200ms).kind, Kind::Ok);
}

// One entry for each way a case can end: a returned error, a standard exception, a thrown value of
// another type, a panic with an arbitrary value, and a normal return.
test_runner::CaseReturn returns_failure() { return std::unexpected(std::string("why")); }
test_runner::CaseReturn throws_runtime_error() { throw std::runtime_error("boom"); }
test_runner::CaseReturn throws_int() { throw 42; }
// No return statement follows, which relies on panic_any leaving by an exception.
test_runner::CaseReturn panics_with_any() { test_runner::panic_any(7); }
test_runner::CaseReturn passes() { return {}; }

TEST(CallEntry, TurnsEveryEndingIntoAPayload) {
    TestDescriptor d;
    d.entry = &passes;
    EXPECT_FALSE(test_runner::call_entry(d).has_value());

    d.entry = &returns_failure;
    auto failure = test_runner::call_entry(d);
    // Both levels must be checked before the dereference below: there may be no payload, and a
    // payload may carry no text.
    ASSERT_TRUE(failure && failure->text);
    EXPECT_EQ(*failure->text, "why");

    // The scope stays current to the end of the test, so the reports written for the remaining
    // entries land in this buffer and can be searched.
    const auto buffer = std::make_shared<test_runner::CaptureBuffer>();
    const test_runner::CaptureScope scope(buffer);
    d.entry = &throws_runtime_error;
    auto runtime = test_runner::call_entry(d);
    ASSERT_TRUE(runtime);
    // The payload holds just the exception's own message. The longer "uncaught exception of type"
    // line belongs to the report in the buffer.
    EXPECT_EQ(runtime->text, "boom");
    EXPECT_EQ(runtime->type_name, "std::runtime_error");
    EXPECT_NE(buffer->contents().find("uncaught exception of type std::runtime_error: boom\n"),
              std::string::npos);

    // A thrown int has no message to take, so its type name is what identifies it, just as for
    // panic_any(7) below.
    d.entry = &throws_int;
    EXPECT_EQ(test_runner::call_entry(d)->type_name, "int");
    d.entry = &panics_with_any;
    EXPECT_EQ(test_runner::call_entry(d)->type_name, "int");
}

TEST(FailureReport, ThreadLineMessageAndNote) {
    const test_runner::PanicLocation where{"src/lib.cpp", 12, 5};
    // The report starts with a line feed, which sets it apart from output before it. Passing true
    // as the fifth argument adds the backtrace note; the second call passes false and ends right
    // after the message.
    EXPECT_EQ(test_runner::format_failure_report("case_a", 77, where, "boom", true, false),
              "\nthread 'case_a' (77) panicked at src/lib.cpp:12:5:\nboom\n"
              "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a "
              "backtrace\n");
    EXPECT_EQ(test_runner::format_failure_report("<unnamed>", 1, where, "a\nb", false, false),
              "\nthread '<unnamed>' (1) panicked at src/lib.cpp:12:5:\na\nb\n");
}

// Failed assertions throw Panic, so the FAIL() lines are reached only if a macro lets a false
// condition through. The operands appear in quoted form, which is why x"y is expected with a
// backslash before its quote.
TEST(Checks, MessagesAndPositions) {
    const auto buffer = std::make_shared<test_runner::CaptureBuffer>();
    const test_runner::CaptureScope scope(buffer);
    try {
        const std::string value = "x\"y";
        TR_ASSERT_EQ(value, std::string("z"));
        FAIL() << "no panic";
    } catch (const test_runner::Panic& panic) {
        EXPECT_EQ(*test_runner::payload_text(panic.payload()),
                  "assertion `left == right` failed\n  left: \"x\\\"y\"\n right: \"z\"");
    }
    try {
        TR_ASSERT(1 + 1 == 3);
        FAIL() << "no panic";
    } catch (const test_runner::Panic& panic) {
        EXPECT_EQ(*test_runner::payload_text(panic.payload()), "assertion failed: 1 + 1 == 3");
    }
    // The match stops at the colon before the line number, so edits that move the assertions
    // within this file do not break it.
    EXPECT_NE(buffer->contents().find("panicked at tests/unit/run/case_execution_test.cpp:"),
              std::string::npos)
        << buffer->contents();
}

TEST(Quoted, EscapesControlsAndKeepsText) {
    EXPECT_EQ(test_runner::quoted("a\tb\nc\r\\\"\x01\x7f\xC3\xA9"),
              "\"a\\tb\\nc\\r\\\\\\\"\\u{1}\\u{7f}\xC3\xA9\"");
    // The explicit length is needed because the text begins with a NUL, at which a plain C string
    // would end. The byte 0xff cannot occur in UTF-8, so it is shown as a byte escape.
    EXPECT_EQ(test_runner::quoted(std::string_view("\0\xff", 2)), "\"\\0\\xff\"");
}

// The expected text has a fixed order because "main " is written before the thread starts, and the
// join ends the thread's writing before the buffer is read. Going through start_thread matters: it
// hands the current capture target on to the new thread.
TEST(Capture, ThreadsStartedByACaseShareItsBuffer) {
    test_runner::install_output_redirection();
    const auto buffer = std::make_shared<test_runner::CaptureBuffer>();
    {
        const test_runner::CaptureScope scope(buffer);
        std::cout << "main ";
        auto worker = test_runner::start_thread([] { std::cerr << "worker"; });
        worker.join();
    }
    EXPECT_EQ(buffer->contents(), "main worker");
    EXPECT_FALSE(test_runner::current_capture_target());
}

// Each scope puts back the target it replaced, so "a" and "c" reach the outer buffer although "b"
// went elsewhere in between.
TEST(Capture, NestedScopesRestoreTheOuterTarget) {
    test_runner::install_output_redirection();
    const auto outer = std::make_shared<test_runner::CaptureBuffer>();
    const auto inner = std::make_shared<test_runner::CaptureBuffer>();
    {
        const test_runner::CaptureScope outer_scope(outer);
        std::cout << "a";
        {
            const test_runner::CaptureScope inner_scope(inner);
            std::cout << "b";
            {
                // A null buffer is a valid target that means no capture, even inside scopes that
                // do capture.
                const test_runner::CaptureScope uncaptured(nullptr);
                EXPECT_FALSE(test_runner::current_capture_target());
            }
            EXPECT_EQ(test_runner::current_capture_target(), inner);
        }
        std::cout << "c";
        EXPECT_EQ(test_runner::current_capture_target(), outer);
    }
    EXPECT_EQ(outer->contents(), "ac");
    EXPECT_EQ(inner->contents(), "b");
    EXPECT_FALSE(test_runner::current_capture_target());
}

TEST(ThreadLabel, ScopesNestAndRestore) {
    // A fresh thread starts without a label, whatever the test's own thread is called. The label
    // set without a scope at the end is not restored, so it stays confined to this thread.
    std::thread([] {
        EXPECT_EQ(test_runner::current_thread_label(), "<unnamed>");
        {
            const test_runner::ThreadLabelScope outer("outer_case");
            {
                const test_runner::ThreadLabelScope inner("inner_case");
                EXPECT_EQ(test_runner::current_thread_label(), "inner_case");
            }
            EXPECT_EQ(test_runner::current_thread_label(), "outer_case");
        }
        EXPECT_EQ(test_runner::current_thread_label(), "<unnamed>");
        test_runner::set_current_thread_label("named");
        EXPECT_EQ(test_runner::current_thread_label(), "named");
    }).join();
}

// Runs one case on its own worker, as the run loop does, and hands back its result with the
// thread ids of its reports replaced by <TID>.
test_runner::CaseResult run_one(const TestDescriptor& descriptor) {
    test_runner::install_output_redirection();
    const auto results = std::make_shared<test_runner::ResultsChannel>();
    auto worker = test_runner::launch_case({}, false, 1, descriptor, results);
    EXPECT_TRUE(worker.has_value());
    // The result is taken from the channel first and the worker joined afterwards, so the thread
    // has ended before the caller looks at anything.
    test_runner::CaseResult result = results->receive();
    // A successful launch may still hold no thread to join, hence the second test.
    if (worker && *worker) {
        (*worker)->join();
    }
    std::string& out = result.output;
    // Matches the closing quote, space and parenthesis of a label such as 'a' (123). The digits
    // start three characters after the match, and close - at - 3 gives their length, here 3. Ids
    // differ from run to run, so exact comparisons need the placeholder.
    for (auto at = out.find("' ("); at != std::string::npos; at = out.find("' (", at + 1)) {
        const auto close = out.find(')', at);
        out.replace(at + 3, close - at - 3, "<TID>");
    }
    return result;
}

// Uses the made-up location src/cases.cpp:7:9, so a report placed at the case can be told from one
// placed at a check in this file.
TestDescriptor case_at(std::string_view name, test_runner::CaseEntry entry) {
    TestDescriptor d;
    d.name = name;
    d.source_path = "src/cases.cpp";
    d.start_line = 7;
    d.start_col = 9;
    d.entry = entry;
    return d;
}

// The passing check in the middle adds nothing, so the count is 2. The extra arguments of the last
// check are joined into a line of their own, "row 1".
test_runner::CaseReturn two_failed_checks() {
    TR_CHECK_EQ(1, 2);
    TR_CHECK(true);
    TR_CHECK_LT(3, 2, "row ", 1);
    return {};
}

TEST(NonFatalChecks, CaseGoesOnAndEndsFailedWithTheCount) {
    const auto result = run_one(case_at("two_failed", &two_failed_checks));
    EXPECT_EQ(result.outcome, TestOutcome::failed());
    // A failed check is reported at its own position in this file, unlike the final count.
    const std::string at = "panicked at tests/unit/run/case_execution_test.cpp:";
    const auto first = result.output.find(at);
    ASSERT_NE(first, std::string::npos) << result.output;
    // Each failure writes its report; the case's end adds the count at the case's location.
    EXPECT_TRUE(result.output.ends_with(
        "assertion `left < right` failed\n  left: 3\n right: 2\nrow 1\n"
        "\nthread 'two_failed' (<TID>) panicked at src/cases.cpp:7:9:\n2 checks failed\n"))
        << result.output;
    EXPECT_NE(result.output.find("assertion `left == right` failed\n  left: 1\n right: 2\n"),
              std::string::npos);
}

test_runner::CaseReturn one_failed_check() {
    TR_CHECK(1 + 1 == 3);
    return {};
}

TEST(NonFatalChecks, OneFailureIsCountedInTheSingular) {
    const auto result = run_one(case_at("one_failed", &one_failed_check));
    EXPECT_EQ(result.outcome, TestOutcome::failed());
    EXPECT_TRUE(result.output.ends_with(
        "assertion failed: 1 + 1 == 3\n"
        "\nthread 'one_failed' (<TID>) panicked at src/cases.cpp:7:9:\n1 check failed\n"))
        << result.output;
}

test_runner::CaseReturn failed_check_then_panic() {
    TR_CHECK(false);
    TR_PANIC("boom");
}

// A failed check outweighs the panic: "boom" is what the case expects and would pass alone, yet
// the outcome is Failed. The panic's report stays the last text, with no count after it.
TEST(NonFatalChecks, FailCaseExpectingAPanicAndAddNoCountAfterAPanic) {
    TestDescriptor d = case_at("expects_panic", &failed_check_then_panic);
    d.should_panic = PanicExpectation::containing("boom");
    const auto result = run_one(d);
    EXPECT_EQ(result.outcome, TestOutcome::failed());
    EXPECT_TRUE(result.output.ends_with("\nboom\n")) << result.output;
    // Both spellings are searched because neither contains the other.
    EXPECT_EQ(result.output.find("checks failed"), std::string::npos);
    EXPECT_EQ(result.output.find("check failed"), std::string::npos);
}

// Comparing i with itself makes each check fail, which gives 4 * 50 = 200 failures.
test_runner::CaseReturn checks_failing_on_four_threads() {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.push_back(test_runner::start_thread([] {
            for (int i = 0; i < 50; ++i) {
                TR_CHECK_NE(i, i);
            }
        }));
    }
    // Destroying the vector joins the four threads before the caller regains control, so their
    // failures are recorded by the time the case is judged.
    return {};
}

TEST(NonFatalChecks, FailuresOfStartedThreadsAllCount) {
    const auto result = run_one(case_at("threads", &checks_failing_on_four_threads));
    EXPECT_EQ(result.outcome, TestOutcome::failed());
    EXPECT_TRUE(result.output.ends_with("src/cases.cpp:7:9:\n200 checks failed\n"))
        << result.output.substr(result.output.size() - 200);
    // Counts the reports apart from the stated total. The search wants the whole line, so reports
    // broken up by another thread's output would lower the number.
    std::size_t reports = 0;
    for (auto at = result.output.find("assertion `left != right` failed\n");
         at != std::string::npos;
         at = result.output.find("assertion `left != right` failed\n", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 200u);
}

// No case is running on this thread, so there is no record to count the failure in and the check
// throws instead. The scope keeps its report out of the test's own output.
TEST(NonFatalChecks, OutsideEveryCaseAFailedCheckPanics) {
    const auto buffer = std::make_shared<test_runner::CaptureBuffer>();
    const test_runner::CaptureScope scope(buffer);
    EXPECT_THROW(TR_CHECK_EQ(1, 2), test_runner::Panic);
}

} // namespace
