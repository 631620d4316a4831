/*
 * Drives PrettyReporter against a RecordingOutput and compares the recorded text with what a
 * console should receive. A run goes through run_started, case_started, finish or case_finished,
 * and run_finished; a listing goes through discovery_started, case_discovered and
 * discovery_finished. The RunSummary is the state shared between the steps: finish updates its
 * counts, and run_finished prints them and returns whether the run passed, so both need the same
 * object. Colour changes show up in the recorded text as marks such as <fg 2> and <reset>. The
 * last test replaces the recorder with an output that fails at a chosen call and expects that
 * error back.
 */
#include "test_runner/report/pretty_reporter.hpp"

#include "tests/unit/report/console_test_support.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace console_test;
using test_runner::ListingSummary;
using test_runner::PanicExpectation;
using test_runner::TimingOptions;
using test_runner::report::PrettyReporter;

// These names are written out again inside the expected texts below, so changing one here means
// changing it there too.
constexpr std::string_view validation = "credential_config_tests_enforces_format_only_validation";
constexpr std::string_view fallback = "credential_config_tests_fallback_roundtrip";
constexpr std::string_view redacts = "credential_config_tests_redacts_token_output";
constexpr std::string_view missing =
    "credential_config_tests_reports_missing_secret_without_disclosure";

// All four cases start before the first one finishes, as they can with several workers. The
// expected lines follow the order of the finish calls, and each is written whole.
TEST(PrettyReporter, FourPassingCasesOnSeveralWorkers) {
    test_support::RecordingOutput out;
    // After the output come the colour switch, the several-workers switch and the timing options.
    // Without timing options the 2ms passed to finish below leave no trace in the text.
    PrettyReporter reporter(out, false, true, std::nullopt);
    RunSummary summary;
    ASSERT_TRUE(reporter.run_started(4, std::nullopt));
    for (const auto name : {redacts, validation, fallback, missing}) {
        ASSERT_TRUE(reporter.case_started(named(name)));
    }
    for (const auto name : {redacts, validation, fallback, missing}) {
        ASSERT_TRUE(finish(reporter, summary, named(name), TestOutcome::ok(), "", 2ms));
    }
    // The total is set by hand and printed in seconds with two decimals, so 10ms becomes 0.01s.
    summary.exec_time = 10ms;
    EXPECT_EQ(reporter.run_finished(summary), true);
    EXPECT_EQ(out.text,
              "\n"
              "running 4 tests\n"
              "test credential_config_tests_redacts_token_output ... ok\n"
              "test credential_config_tests_enforces_format_only_validation ... ok\n"
              "test credential_config_tests_fallback_roundtrip ... ok\n"
              "test credential_config_tests_reports_missing_secret_without_disclosure ... ok\n"
              "\n"
              "test result: ok. 4 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
              "finished in 0.01s\n"
              "\n");
}

// The failing case finishes second, yet its captured output appears only after all result lines,
// in the failures section that run_finished writes. The passing case also has output, but
// show_output is not set, so "ignored output" must not appear anywhere.
TEST(PrettyReporter, OneFailureWithCapturedOutput) {
    test_support::RecordingOutput out;
    PrettyReporter reporter(out, false, true, std::nullopt);
    RunSummary summary;
    ASSERT_TRUE(reporter.run_started(4, std::nullopt));
    ASSERT_TRUE(finish(reporter, summary, named(redacts), TestOutcome::ok(), "ignored output"));
    // The text already ends in a newline and the section adds its own after each block, then a
    // blank line before the second heading. That is why two empty lines follow "second captured
    // line" in the expected text.
    ASSERT_TRUE(finish(reporter, summary, named(fallback), TestOutcome::failed(),
                       "first captured line\nsecond captured line\n"));
    ASSERT_TRUE(finish(reporter, summary, named(validation), TestOutcome::ok()));
    ASSERT_TRUE(finish(reporter, summary, named(missing), TestOutcome::ok()));
    // Two decimals hide the last digit: 12ms is also printed as 0.01s.
    summary.exec_time = 12ms;
    // One failed case is enough to turn the returned value to false. This is a successful call
    // that reports a failed run, not an I/O error.
    EXPECT_EQ(reporter.run_finished(summary), false);
    EXPECT_EQ(out.text,
              "\n"
              "running 4 tests\n"
              "test credential_config_tests_redacts_token_output ... ok\n"
              "test credential_config_tests_fallback_roundtrip ... FAILED\n"
              "test credential_config_tests_enforces_format_only_validation ... ok\n"
              "test credential_config_tests_reports_missing_secret_without_disclosure ... ok\n"
              "\n"
              "failures:\n"
              "\n"
              "---- credential_config_tests_fallback_roundtrip stdout ----\n"
              "first captured line\n"
              "second captured line\n"
              "\n"
              "\n"
              "failures:\n"
              "    credential_config_tests_fallback_roundtrip\n"
              "\n"
              "test result: FAILED. 3 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
              "finished in 0.01s\n"
              "\n");
}

// Only a count of exactly 1 takes the singular "test"; 0 takes the plural. The seed is added in
// brackets only when the optional holds a value. Colour is on here, and the expected texts show
// that the header has none.
TEST(PrettyReporter, HeaderWordsCountAndSeed) {
    struct Row {
        std::uint64_t count;
        std::optional<std::uint64_t> seed;
        std::string_view expected;
    };
    // The last seed is the largest value of std::uint64_t, so a conversion to a signed or narrower
    // type on the way to the text would fail this row.
    const Row rows[] = {
        {0, std::nullopt, "\nrunning 0 tests\n"},
        {1, std::nullopt, "\nrunning 1 test\n"},
        {4, std::nullopt, "\nrunning 4 tests\n"},
        {4, 42, "\nrunning 4 tests (shuffle seed: 42)\n"},
        {1, 18446744073709551615u, "\nrunning 1 test (shuffle seed: 18446744073709551615)\n"},
    };
    for (const Row& row : rows) {
        test_support::RecordingOutput out;
        PrettyReporter reporter(out, true, true, std::nullopt);
        ASSERT_TRUE(reporter.run_started(row.count, row.seed));
        EXPECT_EQ(out.text, row.expected);
    }
}

// A run with no cases counts as passed. The header and the result line are still written, with one
// blank line between them.
TEST(PrettyReporter, RunWithoutCasesSucceeds) {
    test_support::RecordingOutput out;
    PrettyReporter reporter(out, false, false, std::nullopt);
    ASSERT_TRUE(reporter.run_started(0, std::nullopt));
    RunSummary summary;
    // Zero is a duration that is present, so "finished in 0.00s" is printed. Leaving exec_time
    // unset drops that part, as the next test shows.
    summary.exec_time = 0ns;
    EXPECT_EQ(reporter.run_finished(summary), true);
    EXPECT_EQ(out.text, "\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; "
                        "0 measured; 0 filtered out; finished in 0.00s\n\n");
}

// Five different counts make a swapped pair visible: 1 to 5 must come out as passed, failed,
// ignored, measured and filtered out. They are set directly, without any finish call, so the
// result line is shown to depend on the summary alone. exec_time stays unset, and the line ends
// after "filtered out".
TEST(PrettyReporter, ResultLineCountsInOrderAndDurationOnlyWhenPresent) {
    test_support::RecordingOutput out;
    PrettyReporter reporter(out, false, true, std::nullopt);
    RunSummary summary;
    summary.passed = 1;
    summary.failed = 2;
    summary.ignored = 3;
    summary.measured = 4;
    summary.filtered_out = 5;
    EXPECT_EQ(reporter.run_finished(summary), false);
    EXPECT_EQ(out.text, "\ntest result: FAILED. 1 passed; 2 failed; 3 ignored; 4 measured; "
                        "5 filtered out\n\n");
}

// With one worker case_started writes the name part by itself, which lets the test look at it
// without a result. When several flags are set, one note at most is shown: ignore suppresses the
// note, then should_panic wins over expect_compile_failure, which wins over compile_only.
TEST(PrettyReporter, NamePartShowsTheTestMode) {
    // Builds each descriptor from the same plain case and changes only the flags the row is about,
    // so any difference in the text comes from those flags.
    auto with = [](std::function<void(TestDescriptor&)> change) {
        TestDescriptor d = named("case");
        change(d);
        return d;
    };
    struct Row {
        TestDescriptor descriptor;
        std::string_view expected;
    };
    const Row rows[] = {
        {named("case"), "test case ... "},
        {with([](auto& d) { d.should_panic = PanicExpectation::expected(); }),
         "test case - should panic ... "},
        {with([](auto& d) { d.should_panic = PanicExpectation::containing("boom"); }),
         "test case - should panic ... "},
        {with([](auto& d) { d.expect_compile_failure = true; }), "test case - compile fail ... "},
        {with([](auto& d) { d.compile_only = true; }), "test case - compile ... "},
        {with([](auto& d) {
             // All three modes are set at once; the panic note must win and the other two must
             // stay out of the text.
             d.should_panic = PanicExpectation::expected();
             d.expect_compile_failure = true;
             d.compile_only = true;
         }),
         "test case - should panic ... "},
        {with([](auto& d) {
             // Without a panic expectation the compile failure takes precedence, giving "compile
             // fail" rather than "compile".
             d.expect_compile_failure = true;
             d.compile_only = true;
         }),
         "test case - compile fail ... "},
        {with([](auto& d) {
             // An ignored case gets the plain name part even though a panic is expected of it.
             d.ignore = true;
             d.should_panic = PanicExpectation::expected();
         }),
         "test case ... "},
    };
    for (const Row& row : rows) {
        test_support::RecordingOutput out;
        PrettyReporter reporter(out, false, false, std::nullopt);
        ASSERT_TRUE(reporter.case_started(row.descriptor));
        EXPECT_EQ(out.text, row.expected);
    }
}

// With one worker the name is written before the case runs, so a reader can see which case is in
// progress. Anything the case prints uncaptured lands between the name and the result.
TEST(PrettyReporter, OneWorkerSplitsTheLineAtTheCaseStart) {
    test_support::RecordingOutput out;
    PrettyReporter reporter(out, false, false, std::nullopt);
    RunSummary summary;
    ASSERT_TRUE(reporter.case_started(named("a")));
    EXPECT_EQ(out.text, "test a ... ");
    // Stands for a case writing straight to the console. The reporter must neither repeat the name
    // nor start a new line afterwards, so "ok" follows the newline of this text directly.
    ASSERT_TRUE(out.write("uncaptured\n"));
    ASSERT_TRUE(finish(reporter, summary, named("a"), TestOutcome::ok()));
    EXPECT_EQ(out.text, "test a ... uncaptured\nok\n");
}

// With several workers a name written at the start could be followed by another case's result. The
// start therefore writes nothing, and the end writes name and result together.
TEST(PrettyReporter, SeveralWorkersWriteTheWholeLineAtTheEnd) {
    test_support::RecordingOutput out;
    PrettyReporter reporter(out, false, true, std::nullopt);
    RunSummary summary;
    ASSERT_TRUE(reporter.case_started(named("a")));
    EXPECT_EQ(out.text, "");
    ASSERT_TRUE(finish(reporter, summary, named("a"), TestOutcome::ok()));
    EXPECT_EQ(out.text, "test a ... ok\n");
}

TEST(PrettyReporter, WithoutColourAResultLineIsOneWrite) {
    // Several workers: the whole line; one worker: everything after the name part.
    for (const bool several : {true, false}) {
        test_support::RecordingOutput out;
        // Timing is on so that the time is part of the line too; name, result, time and newline
        // must still not be split into separate writes.
        PrettyReporter reporter(out, false, several, TimingOptions{});
        RunSummary summary;
        ASSERT_TRUE(reporter.case_started(named("a")));
        // With one worker the name part has already been written by case_started. Taking the count
        // here leaves that write out, so the same limit of one holds for both modes.
        const int before = out.writes;
        // A Duration counts nanoseconds here: 1000000 of them are 1ms, printed with three decimals
        // as <0.001s>.
        ASSERT_TRUE(reporter.case_finished(named("a"), TestOutcome::failed(),
                                           test_runner::Duration(1000000), "", summary));
        // The worker mode is streamed so that a failure tells which of the two passes it came
        // from.
        EXPECT_EQ(out.writes - before, 1) << several;
        EXPECT_EQ(out.text, "test a ... FAILED <0.001s>\n");
    }
}

// The colour encloses the result words alone; the name before and the newline after stay
// uncoloured. An ignore reason and the time limit note lie inside the coloured part. The message
// of a failed case is left out of this line; it appears as a "note:" in the failures section.
TEST(PrettyReporter, ResultWordsAndTheirColours) {
    struct Row {
        TestDescriptor descriptor;
        TestOutcome outcome;
        std::string_view coloured;
        std::string_view plain;
    };
    const Row rows[] = {
        {named("a"), TestOutcome::ok(), "test a ... <fg 2>ok<reset>\n", "test a ... ok\n"},
        {named("a"), TestOutcome::failed(), "test a ... <fg 1>FAILED<reset>\n",
         "test a ... FAILED\n"},
        {named("a"), TestOutcome::failed_with_message("returned an error"),
         "test a ... <fg 1>FAILED<reset>\n", "test a ... FAILED\n"},
        {ignored_case("a"), TestOutcome::ignored(), "test a ... <fg 3>ignored<reset>\n",
         "test a ... ignored\n"},
        {ignored_case("a", "needs a network"), TestOutcome::ignored(),
         "test a ... <fg 3>ignored, needs a network<reset>\n",
         "test a ... ignored, needs a network\n"},
        {named("a"), TestOutcome::time_limit_exceeded(),
         "test a ... <fg 1>FAILED (time limit exceeded)<reset>\n",
         "test a ... FAILED (time limit exceeded)\n"},
    };
    for (const Row& row : rows) {
        for (const bool use_color : {true, false}) {
            test_support::RecordingOutput out;
            PrettyReporter reporter(out, use_color, true, std::nullopt);
            RunSummary summary;
            ASSERT_TRUE(finish(reporter, summary, row.descriptor, row.outcome));
            // The same row is checked in both colour modes, so the words must be equal and only
            // the marks may differ.
            EXPECT_EQ(out.text, use_color ? row.coloured : row.plain);
        }
    }
}

// A time needs two things: timing options given to the reporter and a time measured for the case.
// The first row lacks the options and the last lacks the time, and neither shows one. The others
// print seconds with three decimals, so 2500ms becomes 2.500s.
TEST(PrettyReporter, TimeIsShownOnlyWithTimingAndAMeasuredTime) {
    struct Row {
        std::optional<TimingOptions> timing;
        TestDescriptor descriptor;
        TestOutcome outcome;
        std::optional<Duration> exec_time;
        std::string_view expected;
    };
    const Row rows[] = {
        {std::nullopt, named("a"), TestOutcome::ok(), 13ms, "test a ... ok\n"},
        {TimingOptions{}, named("a"), TestOutcome::ok(), 13ms, "test a ... ok <0.013s>\n"},
        {TimingOptions{}, named("a"), TestOutcome::failed(), 2500ms,
         "test a ... FAILED <2.500s>\n"},
        {TimingOptions{}, ignored_case("a"), TestOutcome::ignored(), std::nullopt,
         "test a ... ignored\n"},
    };
    for (const Row& row : rows) {
        test_support::RecordingOutput out;
        PrettyReporter reporter(out, false, true, row.timing);
        RunSummary summary;
        ASSERT_TRUE(finish(reporter, summary, row.descriptor, row.outcome, "", row.exec_time));
        EXPECT_EQ(out.text, row.expected);
    }
}

// Each kind of case has a warning and a critical limit, and both are inclusive. Integration cases
// stay plain at 499ms, take colour 3 from 500ms and colour 1 from 1000ms. The time is coloured
// separately from the result word, with its leading space inside the coloured part.
TEST(PrettyReporter, SlowTimesAreColouredByTheirClass) {
    TimingOptions timing;
    // Only the unit limits are replaced; the rows for the other kinds rely on the defaults in
    // TimingOptions. A change to those defaults has to be followed here.
    timing.unit_limits = {100ms, 200ms};
    struct Row {
        CaseKind kind;
        Duration time;
        bool use_color;
        std::string_view expected;
    };
    const Row rows[] = {
        {CaseKind::Integration, 499ms, true, "<fg 2>ok<reset> <0.499s>\n"},
        {CaseKind::Integration, 500ms, true, "<fg 2>ok<reset><fg 3> <0.500s><reset>\n"},
        {CaseKind::Integration, 700ms, true, "<fg 2>ok<reset><fg 3> <0.700s><reset>\n"},
        {CaseKind::Integration, 1000ms, true, "<fg 2>ok<reset><fg 1> <1.000s><reset>\n"},
        {CaseKind::Integration, 1000ms, false, "ok <1.000s>\n"},
        {CaseKind::Integration, 700ms, false, "ok <0.700s>\n"},
        {CaseKind::Unit, 99ms, true, "<fg 2>ok<reset> <0.099s>\n"},
        {CaseKind::Unit, 150ms, true, "<fg 2>ok<reset><fg 3> <0.150s><reset>\n"},
        {CaseKind::Unit, 200ms, true, "<fg 2>ok<reset><fg 1> <0.200s><reset>\n"},
        {CaseKind::Doctest, 500ms, true, "<fg 2>ok<reset><fg 3> <0.500s><reset>\n"},
        {CaseKind::Unknown, 59s, true, "<fg 2>ok<reset> <59.000s>\n"},
        {CaseKind::Unknown, 60s, true, "<fg 2>ok<reset><fg 3> <60.000s><reset>\n"},
        {CaseKind::Unknown, 120s, true, "<fg 2>ok<reset><fg 1> <120.000s><reset>\n"},
    };
    for (const Row& row : rows) {
        test_support::RecordingOutput out;
        // With one worker and no case_started call, finish writes only what follows the name part,
        // so the expected texts begin at the result word.
        PrettyReporter reporter(out, row.use_color, false, timing);
        TestDescriptor d = named("a");
        d.case_kind = row.kind;
        RunSummary summary;
        ASSERT_TRUE(finish(reporter, summary, d, TestOutcome::ok(), "", row.time));
        EXPECT_EQ(out.text, row.expected) << row.time.count();
    }
}

// The warning is a complete line of its own and carries no colour even though colour is on. It is
// written without a case_started or a finish.
TEST(PrettyReporter, TimeoutWarning) {
    test_support::RecordingOutput out;
    PrettyReporter reporter(out, true, true, std::nullopt);
    ASSERT_TRUE(reporter.case_timeout(named(fallback)));
    EXPECT_EQ(out.text, "test credential_config_tests_fallback_roundtrip has been running for "
                        "over 60 seconds\n");
}

// Case b finishes first and has output, case a has none. With show_output, only b gets a block,
// while the name list holds both in sorted order. Without it the section disappears entirely and
// the result line remains.
TEST(PrettyReporter, SuccessesSectionOnlyWithShowOutput) {
    for (const bool show_output : {true, false}) {
        test_support::RecordingOutput out;
        PrettyReporter reporter(out, false, true, std::nullopt);
        RunSummary summary;
        // Set before the finish calls, so the flag is already in place while the cases are being
        // recorded.
        summary.show_output = show_output;
        ASSERT_TRUE(finish(reporter, summary, named("b"), TestOutcome::ok(), "from b\n"));
        ASSERT_TRUE(finish(reporter, summary, named("a"), TestOutcome::ok()));
        // Drops the two result lines, leaving only the text that run_finished adds.
        out.text.clear();
        EXPECT_EQ(reporter.run_finished(summary), true);
        const std::string result =
            "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out\n\n";
        EXPECT_EQ(out.text, show_output ? "\nsuccesses:\n\n---- b stdout ----\nfrom b\n\n"
                                          "\nsuccesses:\n    a\n    b\n" +
                                              result
                                        : result);
    }
}

// Ordinary failures and exceeded time limits get separate sections, in that order, and a section
// without cases is left out together with its headings. Case f has no captured output, but its
// message alone earns it a block with "note: bad". Colour is on and still touches nothing but the
// word in the result line.
TEST(PrettyReporter, FailuresThenTimeLimitFailuresEachOnlyWhenPresent) {
    struct Row {
        bool failure;
        bool time_limit_failure;
        std::string_view sections;
    };
    const Row rows[] = {
        {true, true,
         "\nfailures:\n\n---- f stdout ----\nnote: bad\n\nfailures:\n    f\n"
         "\nfailures (time limit exceeded):\n\n---- t stdout ----\nslow\n"
         "\nfailures (time limit exceeded):\n    t\n"},
        {false, true,
         "\nfailures (time limit exceeded):\n\n---- t stdout ----\nslow\n"
         "\nfailures (time limit exceeded):\n    t\n"},
        {true, false, "\nfailures:\n\n---- f stdout ----\nnote: bad\n\nfailures:\n    f\n"},
    };
    for (const Row& row : rows) {
        test_support::RecordingOutput out;
        PrettyReporter reporter(out, true, true, std::nullopt);
        RunSummary summary;
        if (row.failure) {
            ASSERT_TRUE(
                finish(reporter, summary, named("f"), TestOutcome::failed_with_message("bad")));
        }
        if (row.time_limit_failure) {
            ASSERT_TRUE(
                finish(reporter, summary, named("t"), TestOutcome::time_limit_exceeded(), "slow"));
        }
        out.text.clear();
        EXPECT_EQ(reporter.run_finished(summary), false);
        // The failed count is taken from the summary that finish has updated, so one expression
        // serves rows with one failure and with two.
        EXPECT_EQ(out.text, std::string(row.sections) + "\ntest result: <fg 1>FAILED<reset>. 0 " +
                                "passed; " + std::to_string(summary.failed) +
                                " failed; 0 ignored; 0 measured; 0 filtered out\n\n");
    }
}

// The passing counterpart of the coloured result line above: "ok" takes colour 2, and the full
// stop after it is already outside the colour.
TEST(PrettyReporter, ResultWordIsColoured) {
    test_support::RecordingOutput out;
    PrettyReporter reporter(out, true, true, std::nullopt);
    RunSummary summary;
    summary.passed = 1;
    EXPECT_EQ(reporter.run_finished(summary), true);
    EXPECT_EQ(out.text, "\ntest result: <fg 2>ok<reset>. 1 passed; 0 failed; 0 ignored; "
                        "0 measured; 0 filtered out\n\n");
}

// Cases are listed in the order of discovery, not sorted, and each is written as its name, a colon
// and the kind passed in.
TEST(PrettyReporter, ListingOfTheFourCases) {
    test_support::RecordingOutput out;
    PrettyReporter reporter(out, false, false, std::nullopt);
    ASSERT_TRUE(reporter.discovery_started());
    for (const auto name : {validation, fallback, redacts, missing}) {
        ASSERT_TRUE(reporter.case_discovered(named(name), "test"));
    }
    ListingSummary summary;
    // The count line is printed from this summary, so it has to be filled in before
    // discovery_finished.
    summary.tests = 4;
    ASSERT_TRUE(reporter.discovery_finished(summary));
    EXPECT_EQ(out.text, "credential_config_tests_enforces_format_only_validation: test\n"
                        "credential_config_tests_fallback_roundtrip: test\n"
                        "credential_config_tests_redacts_token_output: test\n"
                        "credential_config_tests_reports_missing_secret_without_disclosure: test\n"
                        "\n"
                        "4 tests, 0 benchmarks\n");
}

// A blank line separates the listed cases from the count line, but it is left out when both counts
// are zero. No case is announced here, so the rows also show that the counts in the summary decide
// this, not the lines written before. Each word gets its own singular: 1 test, 1 benchmark.
TEST(PrettyReporter, ListingCountLineWords) {
    struct Row {
        std::uint64_t tests;
        std::uint64_t benchmarks;
        std::string_view expected;
    };
    const Row rows[] = {
        {0, 0, "0 tests, 0 benchmarks\n"},
        {1, 0, "\n1 test, 0 benchmarks\n"},
        {0, 1, "\n0 tests, 1 benchmark\n"},
        {2, 3, "\n2 tests, 3 benchmarks\n"},
    };
    for (const Row& row : rows) {
        test_support::RecordingOutput out;
        PrettyReporter reporter(out, false, false, std::nullopt);
        ListingSummary summary;
        summary.tests = row.tests;
        summary.benchmarks = row.benchmarks;
        ASSERT_TRUE(reporter.discovery_started());
        ASSERT_TRUE(reporter.discovery_finished(summary));
        EXPECT_EQ(out.text, row.expected);
    }
}

// Drives a whole coloured run with failures and timing; returns the first error.
IoResult scripted_run(PrettyReporter& reporter) {
    // One summary goes through the whole script. show_output and exec_time are set so that the
    // successes section and the total time are written as well, which brings more output calls
    // into the run.
    RunSummary summary;
    summary.show_output = true;
    summary.exec_time = 1s;
    if (auto r = reporter.run_started(3, 7); !r) {
        return r;
    }
    if (auto r = reporter.case_timeout(named("slow")); !r) {
        return r;
    }
    if (auto r = finish(reporter, summary, named("passes"), TestOutcome::ok(), "out", 2s); !r) {
        return r;
    }
    if (auto r = finish(reporter, summary, named("fails"), TestOutcome::failed(), "boom", 1ms);
        !r) {
        return r;
    }
    if (auto r = finish(reporter, summary, named("slow"), TestOutcome::time_limit_exceeded(),
                        "late", 3s);
        !r) {
        return r;
    }
    // Testing r asks whether a value is present, not what it is. This run has failures and so
    // yields false, which still counts as a completed script; only an I/O error is passed on. It
    // is wrapped anew because the two result types differ.
    if (auto r = reporter.run_finished(summary); !r) {
        return std::unexpected(r.error());
    }
    return {};
}

// A first run on a working output counts the calls of each kind. The same script is then repeated
// once for every one of those calls, with exactly that call failing. A result dropped anywhere in
// the reporter would show up as a success or as further calls after the failure.
TEST(PrettyReporter, EveryFailedCallEndsTheOperationWithItsError) {
    test_support::RecordingOutput counting;
    {
        PrettyReporter reporter(counting, true, true, TimingOptions{});
        ASSERT_TRUE(scripted_run(reporter));
    }
    // The recorder keeps no count of colour calls, so they are counted through their marks in the
    // text. Searching on from at + 1 moves past the mark just found.
    int colour_changes = 0;
    for (auto at = counting.text.find("<fg"); at != std::string::npos;
         at = counting.text.find("<fg", at + 1)) {
        ++colour_changes;
    }
    // Three result words, the word in the result line and the times 2s and 3s make six; the time
    // of 1ms stays plain. Pinning the number keeps the loops below from silently covering less.
    ASSERT_EQ(colour_changes, 6);
    // Each colour is ended by one reset, so the same count serves both kinds of call.
    const std::pair<FailingOutput::Call, int> calls[] = {
        {FailingOutput::Call::Write, counting.writes},
        {FailingOutput::Call::Flush, counting.flushes},
        {FailingOutput::Call::SetForeground, colour_changes},
        {FailingOutput::Call::Reset, colour_changes},
    };
    for (const auto& [call, count] : calls) {
        // The index counts from zero: with six colour changes, 0 to 5 fail the first to the last
        // of them in turn.
        for (int failing = 0; failing < count; ++failing) {
            FailingOutput out(call, failing);
            PrettyReporter reporter(out, true, true, TimingOptions{});
            const auto result = scripted_run(reporter);
            ASSERT_FALSE(result) << static_cast<int>(call) << " " << failing;
            EXPECT_EQ(result.error().kind, IoErrorKind::BrokenPipe);
            EXPECT_EQ(result.error().message, broken_pipe.message);
            // After the error nothing more may reach the output, not even a reset of the colour.
            EXPECT_EQ(out.calls_after_failure, 0) << static_cast<int>(call) << " " << failing;
        }
    }
}

} // namespace
