/*
 * Keeps a live progress line below or behind the text that an inner reporter writes. Run events go
 * through around(), which hides the line, lets the inner reporter write and draws the line again
 * if one is due; a ticker thread redraws between events. The inner reporter writes through a
 * ColumnTracker, while the status line goes straight to the output, so the tracked column is that
 * of the report alone. mutex_ guards the counters, the running cases and what is shown. At the end
 * of a run the line is hidden and the ticker joined before the inner reporter writes its summary.
 */
#include "test_runner/report/status_line_reporter.hpp"

#include "test_runner/report/status_text.hpp"

#include <algorithm>
#include <atomic>
#include <vector>

namespace test_runner::report {

namespace {

using namespace std::chrono_literals;

// A run that ends sooner than this never shows a status line.
constexpr auto first_draw_after = 100ms;
constexpr auto redraw_interval = 100ms;
// Half the redraw interval, so a redraw that has become due waits about one period at most for the
// ticker.
constexpr auto ticker_period = 50ms;
// Less room than this after the open part of a line says too little to be worth drawing.
constexpr unsigned narrowest_line = 16;

// The reporter whose line is on the terminal, for erase_status_line(); one run shows one.
std::atomic<StatusLineReporter*> active_reporter{nullptr};

} // namespace

void erase_status_line() {
    if (StatusLineReporter* const reporter = active_reporter.load(std::memory_order_acquire)) {
        (void)reporter->erase();
    }
}

// The write runs under the reporter's lock, so the ticker cannot draw between the erasing and the
// write. With no active reporter it runs directly.
void erase_status_line_then(const std::function<void()>& write) {
    if (StatusLineReporter* const reporter = active_reporter.load(std::memory_order_acquire)) {
        reporter->erase_then(write);
    } else {
        write();
    }
}

// Passes everything on and follows the column of the cursor: the status line is drawn after
// the open part of the last line.
class StatusLineReporter::ColumnTracker final : public TerminalOutput {
public:
    explicit ColumnTracker(TerminalOutput& out) : out_(out) {}

    IoResult write(std::string_view bytes) override {
        std::string_view last_line = bytes;
        // Only what follows the last line break or carriage return counts towards the column:
        // "ok\ntest x ... " leaves it at 11. Without either, the text adds to the column reached
        // before.
        if (const std::size_t end = bytes.find_last_of("\n\r"); end != std::string_view::npos) {
            column_ = 0;
            last_line.remove_prefix(end + 1);
        }
        column_ += text_columns(last_line);
        // An empty write moves nothing, so the last real byte still decides.
        if (!bytes.empty()) {
            after_space_ = bytes.back() == ' ';
        }
        return out_.write(bytes);
    }
    IoResult flush() override { return out_.flush(); }
    std::expected<bool, IoError> set_foreground(TerminalColor color) override {
        return out_.set_foreground(color);
    }
    std::expected<bool, IoError> reset() override { return out_.reset(); }

    unsigned column() const { return column_; }
    // Whether the open part of the line ends in a space ("test x ... ").
    bool after_space() const { return column_ > 0 && after_space_; }

private:
    TerminalOutput& out_;
    unsigned column_ = 0;
    bool after_space_ = false;
};

StatusLineReporter::StatusLineReporter(TerminalOutput& out, StatusLineTerminal terminal,
                                       const InnerFactory& make_inner, bool start_ticker,
                                       std::function<Clock::time_point()> now)
    : out_(out), terminal_(std::move(terminal)), now_(std::move(now)),
      tracker_(std::make_unique<ColumnTracker>(out)), inner_(make_inner(*tracker_)),
      start_ticker_(start_ticker) {
    // Registers this reporter only when none is registered; a second one leaves the first in
    // place.
    StatusLineReporter* expected = nullptr;
    (void)active_reporter.compare_exchange_strong(expected, this, std::memory_order_acq_rel);
}

StatusLineReporter::~StatusLineReporter() {
    // Withdraws the registration only if it is this reporter's own.
    StatusLineReporter* expected = this;
    (void)active_reporter.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    // The thread uses this object's members, so it must be joined before they are destroyed.
    stop_ticker();
}

IoResult StatusLineReporter::erase() {
    const std::lock_guard lock(mutex_);
    return hide();
}

void StatusLineReporter::erase_then(const std::function<void()>& write) {
    const std::lock_guard lock(mutex_);
    (void)hide();
    write();
}

void StatusLineReporter::stop_ticker() {
    {
        // Set under the lock, so that the ticker cannot miss it between its check and its wait.
        // The lock is released before the join, since the ticker must take it again to leave its
        // wait.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (ticker_.joinable()) {
        ticker_.join();
    }
}

// Takes the line away, lets the inner reporter write, and draws the line again when due.
template <class Event> auto StatusLineReporter::around(Event&& event) {
    // Held across hiding, event and drawing, so the ticker cannot put the line in the middle of
    // the inner reporter's text. If hiding fails the event does not run, and if the event fails
    // nothing is drawn.
    const std::lock_guard lock(mutex_);
    using Result = decltype(event());
    if (auto hidden = hide(); !hidden) {
        return Result(std::unexpected(hidden.error()));
    }
    Result result = event();
    if (result) {
        if (auto drawn = draw_if_due(now_()); !drawn) {
            return Result(std::unexpected(drawn.error()));
        }
    }
    return result;
}

IoResult StatusLineReporter::hide() {
    if (shown_.empty()) {
        return {};
    }
    // Formed before the fields it depends on are reset. They are reset before the write, so a
    // failed erase is not tried again.
    const std::string erase = terminal_.erase(shown_at_column_, shown_columns_);
    shown_.clear();
    shown_columns_ = 0;
    if (terminal_.on_interruption) {
        (void)terminal_.on_interruption({});
    }
    if (auto written = out_.write(erase); !written) {
        return written;
    }
    return out_.flush();
}

// Must be called with mutex_ held. Since hide() leaves last_draw_ alone, a line hidden for an
// event stays away until the interval has passed, and a burst of results does not redraw it each
// time.
IoResult StatusLineReporter::draw_if_due(Clock::time_point now) {
    // Once every case has its line the summary follows at once: nothing is left to show.
    if (!running_ || stopping_ || done_ == total_ || now - run_start_ < first_draw_after ||
        (last_draw_ && now - *last_draw_ < redraw_interval)) {
        return {};
    }
    if (terminal_.current_columns) {
        if (const auto columns = terminal_.current_columns(); columns && *columns > 0) {
            terminal_.columns = *columns;
        }
    }
    const unsigned column = tracker_->column();
    // One space parts the status text from an open line that does not already end in one.
    const unsigned gap = column == 0 || tracker_->after_space() ? 0 : 1;
    // The last column stays free: a terminal that wraps there would move the cursor.
    if (terminal_.columns < column + gap + narrowest_line + 1) {
        return hide();
    }
    StatusFigures figures;
    figures.done = done_;
    figures.total = total_;
    figures.failed = failed_;
    figures.elapsed = std::chrono::duration_cast<Duration>(now - run_start_);
    std::vector<std::pair<Clock::time_point, std::string_view>> by_start;
    by_start.reserve(running_cases_.size());
    for (const auto& [name, start] : running_cases_) {
        by_start.emplace_back(start, name);
    }
    // Puts the longest-running case first; equal start times are ordered by name.
    std::sort(by_start.begin(), by_start.end());
    for (const auto& [start, name] : by_start) {
        figures.running.push_back({name, std::chrono::duration_cast<Duration>(now - start)});
    }
    // With 80 columns and "test x ... " open, column is 11 and gap 0, which leaves 68 columns for
    // the text.
    const std::string text = status_text(figures, terminal_.columns - column - gap - 1);
    // Set even when the text turns out unchanged, so that the next comparison also waits for the
    // interval.
    last_draw_ = now;
    if (text == shown_ && terminal_.columns == shown_for_columns_) {
        return {};
    }
    // The old line's erasure and the new line go out in one write.
    std::string bytes =
        shown_.empty() ? std::string() : terminal_.erase(shown_at_column_, shown_columns_);
    const unsigned columns = gap + text_columns(text);
    // The bytes that would erase the new line are handed over before it is written, so they are in
    // place by the time it shows.
    if (terminal_.on_interruption && !terminal_.on_interruption(terminal_.erase(column, columns))) {
        // The crash's report took the shown line away already.
        shown_.clear();
        shown_columns_ = 0;
        return {};
    }
    bytes += std::string(gap, ' ') + text;
    // Recorded before the write, so that a line written only in part is still erased later.
    shown_ = text;
    shown_columns_ = columns;
    shown_at_column_ = column;
    shown_for_columns_ = terminal_.columns;
    if (auto written = out_.write(bytes); !written) {
        return written;
    }
    return out_.flush();
}

void StatusLineReporter::tick() {
    const std::lock_guard lock(mutex_);
    // A failed write shows at the runner's next event, which writes too.
    (void)draw_if_due(now_());
}

// Listing events pass straight through: running_ is false until run_started, so there is no line
// to hide.
IoResult StatusLineReporter::discovery_started() { return inner_->discovery_started(); }

IoResult StatusLineReporter::case_discovered(const TestDescriptor& descriptor,
                                             std::string_view kind) {
    return inner_->case_discovered(descriptor, kind);
}

IoResult StatusLineReporter::discovery_finished(const ListingSummary& summary) {
    return inner_->discovery_finished(summary);
}

IoResult StatusLineReporter::run_started(std::uint64_t test_count,
                                         std::optional<std::uint64_t> shuffle_seed) {
    auto result = around([&] { return inner_->run_started(test_count, shuffle_seed); });
    {
        // Set only after the header is out, so around() above draws nothing. The clock for
        // first_draw_after starts here too.
        const std::lock_guard lock(mutex_);
        running_ = true;
        total_ = test_count;
        run_start_ = now_();
    }
    if (start_ticker_ && !ticker_.joinable()) {
        ticker_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            while (!stopping_) {
                // Releases the lock while waiting. An early wake-up does no harm, since
                // draw_if_due checks the times itself.
                wake_.wait_for(lock, ticker_period);
                if (!stopping_) {
                    (void)draw_if_due(now_());
                }
            }
        });
    }
    return result;
}

IoResult StatusLineReporter::case_started(const TestDescriptor& descriptor) {
    return around([&] {
        // Recorded inside the event, under the lock, so the line drawn right after it can already
        // list this case.
        running_cases_.emplace(descriptor.name, now_());
        return inner_->case_started(descriptor);
    });
}

IoResult StatusLineReporter::case_timeout(const TestDescriptor& descriptor) {
    return around([&] { return inner_->case_timeout(descriptor); });
}

IoResult StatusLineReporter::case_finished(const TestDescriptor& descriptor,
                                           const TestOutcome& outcome,
                                           std::optional<Duration> exec_time,
                                           std::string_view output, const RunSummary& summary) {
    return around([&] {
        // A case with no recorded start is still counted below.
        if (const auto found = running_cases_.find(descriptor.name);
            found != running_cases_.end()) {
            running_cases_.erase(found);
        }
        // Counted before around() draws, so after the last case done_ equals total_ and the line
        // stays away.
        ++done_;
        failed_ += outcome.is_failure() ? 1 : 0;
        return inner_->case_finished(descriptor, outcome, exec_time, output, summary);
    });
}

std::expected<bool, IoError> StatusLineReporter::run_finished(const RunSummary& summary) {
    {
        // With running_ false the ticker can no longer draw, so the line stays hidden once the
        // lock is released. The lock must be released before stop_ticker(), which takes it again.
        const std::lock_guard lock(mutex_);
        running_ = false;
        if (auto hidden = hide(); !hidden) {
            return std::unexpected(hidden.error());
        }
    }
    stop_ticker();
    // Needs no lock against the ticker, which has been joined by now.
    return inner_->run_finished(summary);
}

IoResult StatusLineReporter::run_interrupted(const RunSummary& summary, std::uint64_t unfinished) {
    {
        const std::lock_guard lock(mutex_);
        // As in run_finished, drawing is switched off before the line is hidden, so the
        // interrupted report starts with no status line in its way.
        running_ = false;
        if (auto hidden = hide(); !hidden) {
            return hidden;
        }
    }
    stop_ticker();
    return inner_->run_interrupted(summary, unfinished);
}

} // namespace test_runner::report
