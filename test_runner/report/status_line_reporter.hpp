#pragma once

#include "test_runner/records/reporter.hpp"
#include "test_runner/records/terminal_output.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace test_runner::report {

// What the status line needs of the terminal: how wide it is, and the bytes that take back
// `width` columns just written after `column` columns of a line. When `current_columns` is
// given it is asked before each drawing (at most ten times a second), so that the line follows
// a terminal resized during the run; what it cannot tell keeps the width known before.
// `on_interruption` is told the bytes that take the line away before it is drawn (empty once
// it is hidden), for an interrupted run to write them on its way out; when it answers false
// the terminal is no longer the line's (a crash is being reported) and nothing is drawn.
struct StatusLineTerminal {
    unsigned columns = 80;
    std::function<std::string(unsigned column, unsigned width)> erase;
    std::function<std::optional<unsigned>()> current_columns;
    std::function<bool(std::string_view)> on_interruption;
};

// Keeps a live status line under a console report on a terminal: cases done and total,
// failures, the run's time and the cases running longest. The line is taken away before every
// event of the report and drawn again after it, so what scrolls up is the report's own bytes;
// it stands after the open part of a line (terse marks, a single worker's "test x ... ").
// It is drawn from 100 ms into the run on, at most 10 times a second: by the event that the
// runner's thread reports or by a thread of its own while nothing happens, one at a time.
class StatusLineReporter final : public Reporter {
public:
    using Clock = std::chrono::steady_clock;
    using InnerFactory = std::function<std::unique_ptr<Reporter>(TerminalOutput&)>;

    // The inner reporter is made on an output that passes everything to `out` and follows the
    // cursor's column. Without `start_ticker` nothing is drawn between events but by tick().
    StatusLineReporter(TerminalOutput& out, StatusLineTerminal terminal,
                       const InnerFactory& make_inner, bool start_ticker = true,
                       std::function<Clock::time_point()> now = &Clock::now);
    ~StatusLineReporter() override;
    StatusLineReporter(const StatusLineReporter&) = delete;
    StatusLineReporter& operator=(const StatusLineReporter&) = delete;

    IoResult discovery_started() override;
    IoResult case_discovered(const TestDescriptor& descriptor, std::string_view kind) override;
    IoResult discovery_finished(const ListingSummary& summary) override;
    IoResult run_started(std::uint64_t test_count,
                         std::optional<std::uint64_t> shuffle_seed) override;
    IoResult case_started(const TestDescriptor& descriptor) override;
    IoResult case_timeout(const TestDescriptor& descriptor) override;
    IoResult case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                           std::optional<Duration> exec_time, std::string_view output,
                           const RunSummary& summary) override;
    std::expected<bool, IoError> run_finished(const RunSummary& summary) override;
    IoResult run_interrupted(const RunSummary& summary, std::uint64_t unfinished) override;

    // Draws the line when it is due; what the ticker thread calls.
    void tick();

    // Clear before writing: takes the line off the terminal at once, for code that is about to
    // write there outside the report (a crash's lines, a warning on standard error, the end of
    // an interrupted run). The line comes back with the next event or tick. Thread-safe; not
    // for signal handlers.
    IoResult erase();
    // Erases the line and calls `write` before a tick can draw it again, so that text written
    // outside the report lands on a line of its own.
    void erase_then(const std::function<void()>& write);

private:
    class ColumnTracker;

    template <class Event> auto around(Event&& event);
    IoResult hide();
    IoResult draw_if_due(Clock::time_point now);
    void stop_ticker();

    TerminalOutput& out_;
    StatusLineTerminal terminal_;
    std::function<Clock::time_point()> now_;
    std::unique_ptr<ColumnTracker> tracker_;
    std::unique_ptr<Reporter> inner_;

    // Everything below is guarded by mutex_: the runner's thread and the ticker both draw.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    bool stopping_ = false;
    Clock::time_point run_start_{};
    std::optional<Clock::time_point> last_draw_;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    std::uint64_t failed_ = 0;
    std::map<std::string, Clock::time_point, std::less<>> running_cases_;
    std::string shown_;          // the text on screen, empty when none
    unsigned shown_columns_ = 0; // its columns, with the space before it
    unsigned shown_at_column_ = 0;
    unsigned shown_for_columns_ = 0; // the terminal's width when it was drawn
    bool start_ticker_;
    std::thread ticker_;
};

// The same for the status line of the run, when one is shown: what the runner's own writers
// call before they write to the terminal. Nothing happens when there is none.
void erase_status_line();
// Erases the status line, when one is shown, and calls `write` with no redraw in between.
void erase_status_line_then(const std::function<void()>& write);

} // namespace test_runner::report
