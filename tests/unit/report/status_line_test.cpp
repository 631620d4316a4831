/*
 * Checks the live status line in two layers. The first tests call the pure functions that format
 * times, measure display columns and fit the line to a width. The later ones drive a
 * StatusLineReporter, which wraps a pretty or terse reporter and must erase its line before that
 * reporter writes. They move a fake clock by hand, call tick() and compare the recorded output, in
 * which a marker shows each erase with its column and width. One last test uses the real clock and
 * the reporter's own thread.
 */
#include "test_runner/report/pretty_reporter.hpp"
#include "test_runner/report/status_line_reporter.hpp"
#include "test_runner/report/status_text.hpp"
#include "test_runner/report/terse_reporter.hpp"

#include "tests/unit/report/console_test_support.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace console_test;
using test_runner::report::RunningCase;
using test_runner::report::status_text;
using test_runner::report::status_time;
using test_runner::report::StatusFigures;
using test_runner::report::StatusLineReporter;
using test_runner::report::StatusLineTerminal;
using test_runner::report::text_columns;
using Clock = StatusLineReporter::Clock;

// Times are cut, not rounded: 450 ms gives 0.4s and 59'999 ms gives 59.9s, so 60.0s never appears.
// From a minute on the tenths go and the seconds take two digits; minutes do not roll over into
// hours.
TEST(StatusTime, TenthsUnderAMinuteThenMinutes) {
    const std::vector<std::pair<Duration, std::string>> rows = {
        {0ms, "0.0s"},       {99ms, "0.0s"},      {450ms, "0.4s"},     {12'050ms, "12.0s"},
        {59'999ms, "59.9s"}, {60'000ms, "1m00s"}, {65'400ms, "1m05s"}, {3'660'000ms, "61m00s"},
    };
    for (const auto& [duration, text] : rows) {
        EXPECT_EQ(status_time(duration), text) << duration.count();
    }
}

StatusFigures figures_with(std::vector<RunningCase> running) {
    // These figures give the head "3/17 done, 1 failed, 21.4s", which is 26 columns wide. The
    // widths written as 26 + n below rely on that.
    StatusFigures f;
    f.done = 3;
    f.total = 17;
    f.failed = 1;
    f.elapsed = 21'400ms;
    f.running = std::move(running);
    return f;
}

TEST(StatusText, AsManyRunningCasesAsFit) {
    const StatusFigures f = figures_with({{"slow", 20'900ms}, {"parse", 1'000ms}, {"x\ty", 0ms}});
    struct Row {
        unsigned width;
        std::string want;
    };
    // The head and "; running: " take 37 columns and "slow 20.9s" brings them to 47. With parse
    // that is 59, and ", +1" makes 63, which fits in 65 where the full 69 do not. At 50 the ", +2"
    // would need 51, so the count is dropped and the name stays. At 40 no name fits but "+3" ends
    // at 39; at 30 only the head is left, and at 10 the head itself is cut.
    const std::vector<Row> rows = {
        {200, "3/17 done, 1 failed, 21.4s; running: slow 20.9s, parse 1.0s, x?y 0.0s"},
        {65, "3/17 done, 1 failed, 21.4s; running: slow 20.9s, parse 1.0s, +1"},
        {50, "3/17 done, 1 failed, 21.4s; running: slow 20.9s"},
        {40, "3/17 done, 1 failed, 21.4s; running: +3"},
        {30, "3/17 done, 1 failed, 21.4s"},
        {10, "3/17 done,"},
    };
    for (const Row& row : rows) {
        const std::string line = status_text(f, row.width);
        EXPECT_EQ(line, row.want) << row.width;
        // Bytes equal columns here only because the expected lines are plain ASCII.
        EXPECT_LE(line.size(), row.width);
    }
}

TEST(StatusText, CountsCodePointsAsColumns) {
    const StatusFigures f = figures_with({{"caf\xc3\xa9", 0ms}});
    // "; running: café 0.0s" is 20 columns in 21 bytes.
    EXPECT_EQ(status_text(f, 26 + 20), "3/17 done, 1 failed, 21.4s; running: caf\xc3\xa9 0.0s");
    // One column short, the name is not cut: the whole entry gives way to the count.
    EXPECT_EQ(status_text(f, 26 + 19), "3/17 done, 1 failed, 21.4s; running: +1");
}

// Display columns: wide characters and emoji take two, combining marks and controls none, a
// byte that is not UTF-8 one (it shows as "?").
TEST(StatusText, MeasuresDisplayColumns) {
    struct Row {
        std::string text;
        unsigned columns;
    };
    // The widths are neither bytes nor code points: "cafe" with its combining accent is six bytes
    // and five code points but four columns.
    const Row rows[] = {
        {"abc", 3},
        {"caf\xc3\xa9", 4},
        {"cafe\xcc\x81", 4},                     // e and a combining acute accent
        {"\xe6\xbc\xa2\xe5\xad\x97", 4},         // two CJK ideographs
        {"\xef\xbc\xa1", 2},                     // a fullwidth A
        {"\xf0\x9f\x98\x80", 2},                 // an emoji
        {"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", 4}, // an emoji and its skin tone, each wide
        {"a\xe2\x80\x8b"
         "b",
         2}, // a zero-width space
        {"\xff\xfe", 2},
        {"\xe6\xbc", 2}, // a cut sequence: each byte on its own
    };
    for (const Row& row : rows) {
        EXPECT_EQ(text_columns(row.text), row.columns) << row.text;
    }
}

TEST(StatusText, WideNamesAreCutAtWholeCharactersWithinTheWidth) {
    const StatusFigures f = figures_with({{"\xe6\xb8\xac\xe8\xa9\xa6", 0ms}});
    // "; running: 測試 0.0s" takes 20 columns in 22 bytes.
    EXPECT_EQ(status_text(f, 26 + 20),
              "3/17 done, 1 failed, 21.4s; running: \xe6\xb8\xac\xe8\xa9\xa6 0.0s");
    EXPECT_EQ(status_text(f, 26 + 19), "3/17 done, 1 failed, 21.4s; running: +1");
    // With no case running there is nothing to drop, so the 26-column head loses its last
    // character.
    EXPECT_EQ(status_text(figures_with({}), 25), "3/17 done, 1 failed, 21.4");
}

TEST(StatusText, NamesShowNoControlsNorBrokenBytes) {
    // The name holds an escape sequence that would clear the screen. Replacing only its ESC byte
    // disarms it, and "[2J" stays as plain text. \xff gives one question mark, and \xc2\x85 gives
    // just one for its two bytes because together they are a valid control character, U+0085.
    const StatusFigures f = figures_with({{"a\x1b[2Jb\xff\xc2\x85", 0ms}});
    EXPECT_EQ(status_text(f, 80), "3/17 done, 1 failed, 21.4s; running: a?[2Jb?? 0.0s");
}

// A terminal whose erase is visible in the recorded text.
StatusLineTerminal marked_terminal(unsigned columns,
                                   std::function<std::optional<unsigned>()> current = {},
                                   std::vector<std::string>* interruption_outputs = nullptr) {
    std::function<bool(std::string_view)> on_interruption;
    if (interruption_outputs != nullptr) {
        // Keeps the caller's pointer, so the vector must outlive the reporter that holds this
        // terminal.
        on_interruption = [interruption_outputs](std::string_view bytes) {
            interruption_outputs->emplace_back(bytes);
            return true;
        };
    }
    return {columns,
            [](unsigned column, unsigned width) {
                // The marker reads start column, then number of columns: "<erase 14+44>" clears 44
                // columns from column 14.
                return "<erase " + std::to_string(column) + "+" + std::to_string(width) + ">";
            },
            std::move(current), std::move(on_interruption)};
}

struct FakeClock {
    Clock::time_point now{};
    std::function<Clock::time_point()> function() {
        // The returned function reads this object at each call, so a test moves time by changing
        // now, and the clock must stay in place while a reporter uses it.
        return [this] { return now; };
    }
};

class StatusLineReporterTest : public ::testing::Test {
protected:
    std::unique_ptr<StatusLineReporter> pretty(unsigned columns, bool multithreaded) {
        return std::make_unique<StatusLineReporter>(
            out, marked_terminal(columns),
            [multithreaded](test_runner::TerminalOutput& tracked) {
                return std::make_unique<test_runner::report::PrettyReporter>(
                    tracked, false, multithreaded, std::nullopt);
            },
            false, clock.function());
    }

    test_support::RecordingOutput out{false};
    FakeClock clock;
    RunSummary summary;
};

TEST_F(StatusLineReporterTest, DrawnAfterAPauseErasedBeforeEachEventAtMostTenTimesASecond) {
    auto reporter = pretty(80, true);
    const TestDescriptor slow = named("slow");
    const TestDescriptor quick = named("quick");
    ASSERT_TRUE(reporter->run_started(2, std::nullopt));
    ASSERT_TRUE(reporter->case_started(slow));
    ASSERT_TRUE(reporter->case_started(quick));
    reporter->tick(); // too early: nothing is drawn in the first 100 ms
    // At 150 ms the finish of quick writes its line and draws the first status. The tick at 200 ms
    // is too soon, the one at 250 ms erases 44 columns and draws again. At 350 ms slow finishes:
    // the line is erased and not redrawn, as no case is running.
    clock.now += 150ms;
    ASSERT_TRUE(reporter->case_finished(quick, TestOutcome::ok(), std::nullopt, "", summary));
    clock.now += 50ms;
    reporter->tick(); // 50 ms after the last draw: not yet
    clock.now += 50ms;
    reporter->tick();
    clock.now += 100ms;
    ASSERT_TRUE(reporter->case_finished(slow, TestOutcome::failed(), std::nullopt, "", summary));
    // The summary is never filled in, so the result line reads ok with zero counts despite the
    // failed case.
    ASSERT_TRUE(reporter->run_finished(summary));
    EXPECT_EQ(out.text, "\nrunning 2 tests\n"
                        "test quick ... ok\n"
                        "1/2 done, 0 failed, 0.1s; running: slow 0.1s"
                        "<erase 0+44>1/2 done, 0 failed, 0.2s; running: slow 0.2s"
                        "<erase 0+44>"
                        "test slow ... FAILED\n"
                        "\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
                        "0 filtered out\n\n");
}

TEST_F(StatusLineReporterTest, StandsAfterTheOpenPartOfALine) {
    // The 14 open columns and the 44 of the status make 58, just inside 60. The erase must start
    // at column 14, or it would take the open text with it.
    auto reporter = pretty(60, false);
    const TestDescriptor slow = named("slow");
    ASSERT_TRUE(reporter->run_started(1, std::nullopt));
    ASSERT_TRUE(reporter->case_started(slow));
    clock.now += 200ms;
    reporter->tick();
    ASSERT_TRUE(reporter->case_finished(slow, TestOutcome::ok(), std::nullopt, "", summary));
    // "test slow ... " takes 14 columns and ends in a space: the line follows at once.
    EXPECT_TRUE(out.text.starts_with("\nrunning 1 test\n"
                                     "test slow ... 0/1 done, 0 failed, 0.2s; running: slow 0.2s"
                                     "<erase 14+44>ok\n"))
        << out.text;
}

TEST_F(StatusLineReporterTest, NotDrawnWhereTooLittleRoomIsLeft) {
    // The open text "test a_case_with_a_long_name ... " is already 33 columns, more than the
    // terminal's 30, so the tick writes nothing.
    auto reporter = pretty(30, false);
    const TestDescriptor slow = named("a_case_with_a_long_name");
    ASSERT_TRUE(reporter->run_started(1, std::nullopt));
    ASSERT_TRUE(reporter->case_started(slow));
    clock.now += 200ms;
    reporter->tick();
    EXPECT_EQ(out.text, "\nrunning 1 test\ntest a_case_with_a_long_name ... ");
}

TEST_F(StatusLineReporterTest, TerseMarksKeepTheirLine) {
    auto reporter = std::make_unique<StatusLineReporter>(
        out, marked_terminal(40),
        [](test_runner::TerminalOutput& tracked) {
            return std::make_unique<test_runner::report::TerseReporter>(tracked, false, true);
        },
        false, clock.function());
    const TestDescriptor a = named("a");
    const TestDescriptor b = named("b");
    ASSERT_TRUE(reporter->run_started(2, std::nullopt));
    ASSERT_TRUE(reporter->case_started(a));
    ASSERT_TRUE(reporter->case_started(b));
    ASSERT_TRUE(reporter->case_finished(a, TestOutcome::ok(), std::nullopt, "", summary));
    clock.now += 300ms;
    reporter->tick();
    ASSERT_TRUE(reporter->case_finished(b, TestOutcome::ok(), std::nullopt, "", summary));
    // The mark leaves the cursor at column 1 and a space sets the status apart. That leaves 38
    // columns: naming b would need 41, while "+1" needs 37. The erase covers the space too, 38 in
    // all, so the next mark lands right beside the first.
    EXPECT_EQ(out.text, "\nrunning 2 tests\n"
                        ". 1/2 done, 0 failed, 0.3s; running: +1"
                        "<erase 1+38>.");
}

// An I/O error of the erase ends the event with it, as a report write's would.
// The width is asked again before each drawing: a narrower terminal gets a shorter line.
TEST_F(StatusLineReporterTest, FollowsTheTerminalWidthAsItChanges) {
    unsigned width = 80;
    auto reporter = std::make_unique<StatusLineReporter>(
        out, marked_terminal(80, [&width] { return std::optional(width); }),
        [](test_runner::TerminalOutput& tracked) {
            return std::make_unique<test_runner::report::PrettyReporter>(tracked, false, true,
                                                                         std::nullopt);
        },
        false, clock.function());
    ASSERT_TRUE(reporter->run_started(2, std::nullopt));
    ASSERT_TRUE(reporter->case_started(named("slow")));
    clock.now += 150ms;
    reporter->tick();
    // The old line is still erased by the 44 columns it was drawn with. In 30 columns even ";
    // running: +1" would need 37, so only the 24-column head is drawn, and the next erase covers
    // just those 24.
    width = 30;
    clock.now += 100ms;
    reporter->tick();
    EXPECT_EQ(out.text, "\nrunning 2 tests\n"
                        "0/2 done, 0 failed, 0.1s; running: slow 0.1s"
                        "<erase 0+44>0/2 done, 0 failed, 0.2s");
    ASSERT_TRUE(reporter->erase());
    EXPECT_TRUE(out.text.ends_with("0.2s<erase 0+24>")) << out.text;
}

// Clear before writing: the runner's own writers take the line away, and it comes back.
TEST_F(StatusLineReporterTest, EraseTakesTheLineAwayUntilTheNextDrawing) {
    auto reporter = pretty(80, true);
    ASSERT_TRUE(reporter->run_started(2, std::nullopt));
    ASSERT_TRUE(reporter->case_started(named("slow")));
    clock.now += 150ms;
    reporter->tick();
    // A free function with no reporter argument: it finds the shown line through state shared with
    // the live reporter. The second call writes nothing, and the later tick draws without an erase
    // because the line is already gone.
    test_runner::report::erase_status_line();
    test_runner::report::erase_status_line(); // nothing left to take away
    clock.now += 100ms;
    reporter->tick();
    EXPECT_EQ(out.text, "\nrunning 2 tests\n"
                        "0/2 done, 0 failed, 0.1s; running: slow 0.1s<erase 0+44>"
                        "0/2 done, 0 failed, 0.2s; running: slow 0.2s");
}

// An interrupted run writes what takes the shown line away: kept up to date with the line.
TEST_F(StatusLineReporterTest, TellsWhatAnInterruptionMustWrite) {
    std::vector<std::string> outputs;
    auto reporter = std::make_unique<StatusLineReporter>(
        out, marked_terminal(80, {}, &outputs),
        [](test_runner::TerminalOutput& tracked) {
            return std::make_unique<test_runner::report::PrettyReporter>(tracked, false, true,
                                                                         std::nullopt);
        },
        false, clock.function());
    ASSERT_TRUE(reporter->run_started(2, std::nullopt));
    ASSERT_TRUE(reporter->case_started(named("slow")));
    clock.now += 150ms;
    reporter->tick();
    ASSERT_TRUE(
        reporter->case_finished(named("slow"), TestOutcome::ok(), std::nullopt, "", summary));
    // One update comes with the drawing and one with the erase before the report line. Without the
    // second, an interruption could wipe columns that no longer hold the status.
    EXPECT_EQ(outputs, (std::vector<std::string>{"<erase 0+44>", ""}));
}

TEST_F(StatusLineReporterTest, EraseErrorEndsTheEvent) {
    // Runs the same events on whichever output it is given and returns the result of the event
    // that has to erase.
    const auto scenario = [&](test_runner::TerminalOutput& output) {
        auto reporter = std::make_unique<StatusLineReporter>(
            output, marked_terminal(80),
            [](test_runner::TerminalOutput& tracked) {
                return std::make_unique<test_runner::report::PrettyReporter>(tracked, false, true,
                                                                             std::nullopt);
            },
            false, clock.function());
        const TestDescriptor slow = named("slow");
        EXPECT_TRUE(reporter->run_started(1, std::nullopt));
        EXPECT_TRUE(reporter->case_started(slow));
        clock.now += 200ms;
        reporter->tick();
        return reporter->case_finished(slow, TestOutcome::ok(), std::nullopt, "", summary);
    };
    test_support::RecordingOutput counting(false);
    ASSERT_TRUE(scenario(counting));
    const int writes_before_erase = counting.writes - 2; // the erase, then "test slow ... ok"
    ASSERT_NE(counting.text.find("<erase 0+"), std::string::npos);
    // Both runs must start at the same time so that they make the same writes in the same order;
    // otherwise the counted position would no longer be that of the erase.
    clock.now = {};
    FailingOutput failing(FailingOutput::Call::Write, writes_before_erase);
    const auto result = scenario(failing);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, IoErrorKind::BrokenPipe);
    EXPECT_EQ(failing.text.find("test slow ... ok"), std::string::npos) << failing.text;
}

// With its own thread the line appears while nothing else happens.
TEST(StatusLineTicker, DrawsWhileTheRunnerWaits) {
    test_support::RecordingOutput out(false);
    auto reporter = std::make_unique<StatusLineReporter>(
        out, marked_terminal(80), [](test_runner::TerminalOutput& tracked) {
            return std::make_unique<test_runner::report::PrettyReporter>(tracked, false, true,
                                                                         std::nullopt);
        });
    const TestDescriptor slow = named("slow");
    ASSERT_TRUE(reporter->run_started(1, std::nullopt));
    ASSERT_TRUE(reporter->case_started(slow));
    // A real wait, well past the 100 ms before the first drawing. The exact times cannot be known,
    // so the checks below look only at the leading "0." of the elapsed time.
    std::this_thread::sleep_for(400ms);
    RunSummary summary;
    ASSERT_TRUE(reporter->case_finished(slow, TestOutcome::ok(), std::nullopt, "", summary));
    ASSERT_TRUE(reporter->run_finished(summary));
    EXPECT_NE(out.text.find("0/1 done, 0 failed, 0."), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("<erase 0+"), std::string::npos) << out.text;
    // The width is still known: each time under ten seconds takes four columns, so the line is 44
    // wide.
    EXPECT_TRUE(out.text.ends_with("<erase 0+44>test slow ... ok\n\ntest result: ok. 0 passed; "
                                   "0 failed; 0 ignored; 0 measured; 0 filtered out\n\n"))
        << out.text;
}

} // namespace
