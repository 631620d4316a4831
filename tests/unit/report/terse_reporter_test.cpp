/*
 * Checks the compact console output character by character: a header, one mark per passed or
 * ignored case, a full line per failure, then the closing sections and the result line. Most tests
 * send run_started, finish each case through a shared helper that also takes the summary, and hand
 * that summary to run_finished. The output records text, colour changes and the number of calls,
 * so a test can compare both what was written and in how many steps. The last test replays a
 * scripted run and makes each output call fail in turn.
 */
#include "test_runner/report/terse_reporter.hpp"

#include "tests/unit/report/console_test_support.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace console_test;
using test_runner::ListingSummary;
using test_runner::report::TerseReporter;

// The leading newline ends a line of marks that is still open, or leaves a blank line when the
// text before it is already closed. There is no "finished in" part because the tests that use this
// set no exec_time.
std::string result_line(std::string_view word, std::uint64_t passed, std::uint64_t failed,
                        std::uint64_t ignored) {
    return "\ntest result: " + std::string(word) + ". " + std::to_string(passed) + " passed; " +
           std::to_string(failed) + " failed; " + std::to_string(ignored) +
           " ignored; 0 measured; 0 filtered out\n\n";
}

TEST(TerseReporter, FourPassingCases) {
    test_support::RecordingOutput out;
    TerseReporter reporter(out, false, true);
    RunSummary summary;
    ASSERT_TRUE(reporter.run_started(4, std::nullopt));
    for (const auto name : {"credential_config_tests_redacts_token_output",
                            "credential_config_tests_enforces_format_only_validation",
                            "credential_config_tests_fallback_roundtrip",
                            "credential_config_tests_reports_missing_secret_without_disclosure"}) {
        ASSERT_TRUE(reporter.case_started(named(name)));
        ASSERT_TRUE(finish(reporter, summary, named(name), TestOutcome::ok()));
    }
    // Setting a duration is what adds the "finished in" part; 10ms is printed in seconds with two
    // decimals, as 0.01s.
    summary.exec_time = 10ms;
    EXPECT_EQ(reporter.run_finished(summary), true);
    EXPECT_EQ(out.text, "\n"
                        "running 4 tests\n"
                        "....\n"
                        "test result: ok. 4 passed; 0 failed; 0 ignored; 0 measured; 0 filtered "
                        "out; finished in 0.01s\n"
                        "\n");
}

TEST(TerseReporter, HeaderWordsCountAndSeed) {
    struct Row {
        std::uint64_t count;
        std::optional<std::uint64_t> seed;
        std::string_view expected;
    };
    // The singular is for exactly one case: zero takes the plural, too. The seed is mentioned when
    // there is one.
    const Row rows[] = {
        {0, std::nullopt, "\nrunning 0 tests\n"},
        {1, std::nullopt, "\nrunning 1 test\n"},
        {4, 42, "\nrunning 4 tests (shuffle seed: 42)\n"},
    };
    for (const Row& row : rows) {
        test_support::RecordingOutput out;
        TerseReporter reporter(out, true, true);
        ASSERT_TRUE(reporter.run_started(row.count, row.seed));
        EXPECT_EQ(out.text, row.expected);
    }
}

TEST(TerseReporter, RunWithoutCasesSucceeds) {
    test_support::RecordingOutput out;
    TerseReporter reporter(out, false, true);
    ASSERT_TRUE(reporter.run_started(0, std::nullopt));
    RunSummary summary;
    EXPECT_EQ(reporter.run_finished(summary), true);
    EXPECT_EQ(out.text, "\nrunning 0 tests\n" + result_line("ok", 0, 0, 0));
}

TEST(TerseReporter, HundredPassingCasesBreakTheMarksAfterEightySeven) {
    test_support::RecordingOutput out;
    TerseReporter reporter(out, false, true);
    RunSummary summary;
    ASSERT_TRUE(reporter.run_started(100, std::nullopt));
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(finish(reporter, summary, named("case"), TestOutcome::ok()));
    }
    EXPECT_EQ(reporter.run_finished(summary), true);
    // The 87th mark fills the line, which is closed with the count so far. The other 13 marks get
    // no count, and the newline that starts the result line ends theirs.
    EXPECT_EQ(out.text, "\nrunning 100 tests\n" + std::string(87, '.') + " 87/100\n" +
                            std::string(13, '.') + result_line("ok", 100, 0, 0));
}

TEST(TerseReporter, WithoutColourAFailureLineIsOneWrite) {
    test_support::RecordingOutput out;
    TerseReporter reporter(out, false, true);
    RunSummary summary;
    ASSERT_TRUE(reporter.run_started(1, std::nullopt));
    // The header has been written by now, so the difference covers the failure line alone. One
    // write keeps the name and the word together.
    const int before = out.writes;
    ASSERT_TRUE(finish(reporter, summary, named("broken"), TestOutcome::failed()));
    EXPECT_EQ(out.writes - before, 1);
    EXPECT_TRUE(out.text.ends_with("broken --- FAILED\n"));
}

TEST(TerseReporter, FailureClosesTheMarksLineAndIsCountedLater) {
    test_support::RecordingOutput out;
    TerseReporter reporter(out, false, true);
    RunSummary summary;
    // The 92 cases are 3 passes, 1 failure and 88 passes. The failure interrupts an open line,
    // which is closed with 3/92, the count before the failure. The failure leaves no mark but
    // still counts: the next full line of 87 marks ends at 3 + 1 + 87 = 91, and the last pass
    // opens a new line.
    ASSERT_TRUE(reporter.run_started(92, std::nullopt));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(finish(reporter, summary, named("passes"), TestOutcome::ok()));
    }
    ASSERT_TRUE(finish(reporter, summary, named("breaks"), TestOutcome::failed()));
    for (int i = 0; i < 88; ++i) {
        ASSERT_TRUE(finish(reporter, summary, named("passes"), TestOutcome::ok()));
    }
    EXPECT_EQ(out.text, "\nrunning 92 tests\n"
                        "... 3/92\n"
                        "breaks --- FAILED\n" +
                            std::string(87, '.') + " 91/92\n.");
}

TEST(TerseReporter, FailureOnAFreshLineHasNoProgressLineBeforeIt) {
    test_support::RecordingOutput out;
    TerseReporter reporter(out, false, true);
    RunSummary summary;
    ASSERT_TRUE(reporter.run_started(3, std::nullopt));
    // A failure line ends with its own newline, so the second failure finds no open marks to
    // close. The message "returned" is not part of the line.
    ASSERT_TRUE(
        finish(reporter, summary, named("first"), TestOutcome::failed_with_message("returned")));
    ASSERT_TRUE(finish(reporter, summary, named("second"), TestOutcome::time_limit_exceeded()));
    ASSERT_TRUE(finish(reporter, summary, named("third"), TestOutcome::ok()));
    EXPECT_EQ(out.text, "\nrunning 3 tests\nfirst --- FAILED\nsecond --- FAILED\n.");
}

TEST(TerseReporter, MarksAndFailureWordAreColoured) {
    struct Row {
        TestOutcome outcome;
        std::string_view coloured;
        std::string_view plain;
    };
    const Row rows[] = {
        {TestOutcome::ok(), "<fg 2>.<reset>", "."},
        {TestOutcome::ignored(), "<fg 3>i<reset>", "i"},
        {TestOutcome::failed(), "a --- <fg 1>FAILED<reset>\n", "a --- FAILED\n"},
        {TestOutcome::failed_with_message("m"), "a --- <fg 1>FAILED<reset>\n", "a --- FAILED\n"},
        {TestOutcome::time_limit_exceeded(), "a --- <fg 1>FAILED<reset>\n", "a --- FAILED\n"},
    };
    // Each row gets a new reporter, so no marks from an earlier row can put a progress count
    // before the text. The ignore message and the five seconds are passed in to show that neither
    // reaches the line.
    for (const Row& row : rows) {
        for (const bool use_color : {true, false}) {
            test_support::RecordingOutput out;
            TerseReporter reporter(out, use_color, true);
            RunSummary summary;
            ASSERT_TRUE(
                finish(reporter, summary, ignored_case("a", "never shown"), row.outcome, "", 5s));
            EXPECT_EQ(out.text, use_color ? row.coloured : row.plain);
        }
    }
}

TEST(TerseReporter, StartsWriteNothingAndTimeoutsWarn) {
    // Colour is on, yet the warning is expected without any colour change.
    test_support::RecordingOutput out;
    TerseReporter reporter(out, true, true);
    ASSERT_TRUE(reporter.case_started(named("slow")));
    EXPECT_EQ(out.text, "");
    ASSERT_TRUE(reporter.case_timeout(named("slow")));
    EXPECT_EQ(out.text, "test slow has been running for over 60 seconds\n");
}

TEST(TerseReporter, FailuresSectionExcludesTimeLimitFailuresButIsAlwaysThere) {
    test_support::RecordingOutput out;
    TerseReporter reporter(out, false, true);
    RunSummary summary;
    ASSERT_TRUE(reporter.run_started(2, std::nullopt));
    ASSERT_TRUE(finish(reporter, summary, named("fast"), TestOutcome::ok()));
    // A case over its time limit counts as failed in the result line and makes the run fail, but
    // neither its name nor its output "late" is listed. Both headings are printed all the same,
    // with nothing below them.
    ASSERT_TRUE(
        finish(reporter, summary, named("slow"), TestOutcome::time_limit_exceeded(), "late"));
    EXPECT_EQ(reporter.run_finished(summary), false);
    EXPECT_EQ(out.text, "\nrunning 2 tests\n. 1/2\nslow --- FAILED\n"
                        "\nfailures:\n\nfailures:\n" +
                            result_line("FAILED", 1, 1, 0));
}

TEST(TerseReporter, FailuresAndSuccessesSections) {
    test_support::RecordingOutput out;
    TerseReporter reporter(out, true, true);
    RunSummary summary;
    // Without this flag the successes would not be asked for; the output of the two passing cases
    // is expected because of it.
    summary.show_output = true;
    ASSERT_TRUE(finish(reporter, summary, named("b_passes"), TestOutcome::ok(), "said b"));
    ASSERT_TRUE(finish(reporter, summary, named("a_passes"), TestOutcome::ok(), "said a"));
    ASSERT_TRUE(finish(reporter, summary, named("fails"), TestOutcome::failed(), "why\n"));
    // Drops the marks and the failure line, so that the comparison starts with the sections.
    out.text.clear();
    EXPECT_EQ(reporter.run_finished(summary), false);
    // Captured output comes in the order the cases finished, b before a, while the list of names
    // is sorted, a before b. One newline is added after each output even if it ends with its own,
    // which is why "why\n" is followed by an empty line.
    EXPECT_EQ(out.text, "\nsuccesses:\n\n---- b_passes stdout ----\nsaid b\n"
                        "---- a_passes stdout ----\nsaid a\n"
                        "\nsuccesses:\n    a_passes\n    b_passes\n"
                        "\nfailures:\n\n---- fails stdout ----\nwhy\n\n"
                        "\nfailures:\n    fails\n" +
                            result_line("<fg 1>FAILED<reset>", 2, 1, 0));
}

TEST(TerseReporter, IgnoreMessageOfTheOnlyCaseFollowsTheResultLine) {
    // The trailer is expected when a single case was announced, and that case was ignored with a
    // message. The last row announces two cases but finishes one, so the number given to
    // run_started decides and not the number of ignored cases.
    struct Row {
        std::uint64_t announced;
        std::vector<TestDescriptor> ignored;
        std::string_view trailer;
    };
    const Row rows[] = {
        {1,
         {ignored_case("alone", "needs a network")},
         "test: alone, ignore_message: needs a network\n\n"},
        {1, {ignored_case("alone")}, ""},
        {2, {ignored_case("one", "why"), ignored_case("two", "why")}, ""},
        {2, {ignored_case("one", "why")}, ""},
    };
    for (const Row& row : rows) {
        test_support::RecordingOutput out;
        TerseReporter reporter(out, false, true);
        RunSummary summary;
        ASSERT_TRUE(reporter.run_started(row.announced, std::nullopt));
        for (const TestDescriptor& d : row.ignored) {
            ASSERT_TRUE(finish(reporter, summary, d, TestOutcome::ignored()));
        }
        // Removes the header and the marks; what remains to compare is the result line and the
        // trailer after it.
        out.text.clear();
        // Ignored cases do not make a run fail.
        EXPECT_EQ(reporter.run_finished(summary), true);
        EXPECT_EQ(out.text, result_line("ok", 0, 0, row.ignored.size()) + std::string(row.trailer));
    }
}

TEST(TerseReporter, ListingHasOnlyTheCaseLines) {
    test_support::RecordingOutput out;
    TerseReporter reporter(out, false, false);
    ASSERT_TRUE(reporter.discovery_started());
    ASSERT_TRUE(reporter.case_discovered(named("a"), "test"));
    ASSERT_TRUE(reporter.case_discovered(named("b"), "test"));
    ListingSummary summary;
    summary.tests = 2;
    // The summary holds two tests, but no total may follow the case lines.
    ASSERT_TRUE(reporter.discovery_finished(summary));
    EXPECT_EQ(out.text, "a: test\nb: test\n");
}

TEST(TerseReporter, EmptyListingPrintsNothing) {
    test_support::RecordingOutput out;
    TerseReporter reporter(out, false, false);
    ASSERT_TRUE(reporter.discovery_started());
    ASSERT_TRUE(reporter.discovery_finished(ListingSummary{}));
    EXPECT_EQ(out.text, "");
    // Empty text could also come from writing empty strings, so the number of writes is checked as
    // well.
    EXPECT_EQ(out.writes, 0);
}

// Drives a whole coloured run with marks, a failure and sections; returns the first error.
IoResult scripted_run(TerseReporter& reporter) {
    RunSummary summary;
    // Makes the output of the passing case appear at the end too, so the script reaches the
    // successes section as well as the failures section.
    summary.show_output = true;
    if (auto r = reporter.run_started(3, std::nullopt); !r) {
        return r;
    }
    if (auto r = reporter.case_timeout(named("slow")); !r) {
        return r;
    }
    if (auto r = finish(reporter, summary, named("passes"), TestOutcome::ok(), "out"); !r) {
        return r;
    }
    if (auto r = finish(reporter, summary, named("fails"), TestOutcome::failed(), "boom"); !r) {
        return r;
    }
    if (auto r = finish(reporter, summary, ignored_case("skipped"), TestOutcome::ignored()); !r) {
        return r;
    }
    // The run contains a failure, so a successful call yields false here. That is no error: the
    // value is dropped, and an error is wrapped anew because the two result types differ.
    if (auto r = reporter.run_finished(summary); !r) {
        return std::unexpected(r.error());
    }
    return {};
}

TEST(TerseReporter, EveryFailedCallEndsTheOperationWithItsError) {
    // A first run on an output that does not fail counts the writes and flushes of the script, so
    // these limits follow the reporter when it changes how it splits its output.
    test_support::RecordingOutput counting;
    {
        TerseReporter reporter(counting, true, true);
        ASSERT_TRUE(scripted_run(reporter));
    }
    // The colour calls are counted by hand: the passed mark, the word FAILED of the failing case,
    // the ignored mark and the word FAILED in the result line make four colours and four resets. A
    // coloured part added to the script must be added here.
    const std::pair<FailingOutput::Call, int> calls[] = {
        {FailingOutput::Call::Write, counting.writes},
        {FailingOutput::Call::Flush, counting.flushes},
        {FailingOutput::Call::SetForeground, 4},
        {FailingOutput::Call::Reset, 4},
    };
    for (const auto& [call, count] : calls) {
        // Goes from 0 to count - 1, so each call of this kind has its turn at failing. A count set
        // too high would let the script succeed and trip the assertion below.
        for (int failing = 0; failing < count; ++failing) {
            FailingOutput out(call, failing);
            TerseReporter reporter(out, true, true);
            const auto result = scripted_run(reporter);
            ASSERT_FALSE(result) << static_cast<int>(call) << " " << failing;
            EXPECT_EQ(result.error().message, broken_pipe.message);
            // The reporter has to stop at the first error and not go on to use the output.
            EXPECT_EQ(out.calls_after_failure, 0) << static_cast<int>(call) << " " << failing;
        }
    }
}

} // namespace
