/*
 * Builds a record of bars while the run goes on and writes it as one SVG picture at the end;
 * nothing is written before that. A launch adds an unfinished bar and takes a slot, and a result
 * closes the bar and frees the slot. Times are kept as offsets from the start of the run, so that
 * event has to come before the launches. The normal and the interrupted end draw from the same
 * snapshot.
 */
#include "test_runner/report/timeline_reporter.hpp"

#include "test_runner/records/event_clock.hpp"
#include "test_runner/report/console_lines.hpp"
#include "test_runner/report/console_writes.hpp"

#include <algorithm>

namespace test_runner::report {

namespace {

BarOutcome bar_outcome(const TestOutcome& outcome) {
    // A crash outranks the kind, so a crashed case gets the crash bar whatever kind was recorded
    // with it.
    if (outcome.crashed) {
        return BarOutcome::Crashed;
    }
    switch (outcome.kind) {
    case TestOutcome::Kind::Ok:
        return BarOutcome::Passed;
    case TestOutcome::Kind::Failed:
    case TestOutcome::Kind::FailedWithMessage:
        return BarOutcome::Failed;
    case TestOutcome::Kind::Ignored:
        return BarOutcome::Ignored;
    case TestOutcome::Kind::TimeLimitExceeded:
        return BarOutcome::TimeLimitExceeded;
    }
    return BarOutcome::Failed;
}

// Collects what a reporter writes, so that the caption is the report's own summary line.
class TextOutput final : public TerminalOutput {
public:
    IoResult write(std::string_view bytes) override {
        text.append(bytes);
        return {};
    }
    IoResult flush() override { return {}; }
    std::expected<bool, IoError> set_foreground(TerminalColor) override { return false; }
    std::expected<bool, IoError> reset() override { return false; }

    std::string text;
};

// Newlines around the result line are trimmed because the caption is a single line of text. If
// nothing but newlines was written, the first search finds nothing and the caption is empty.
std::string summary_line(const RunSummary& summary) {
    TextOutput out;
    ConsoleWriter writer(out, false);
    (void)write_result_line(writer, summary);
    const auto first = out.text.find_first_not_of('\n');
    const auto last = out.text.find_last_not_of('\n');
    return first == std::string::npos ? std::string() : out.text.substr(first, last - first + 1);
}

} // namespace

IoResult TimelineReporter::run_started(std::uint64_t, std::optional<std::uint64_t>) {
    // The origin for the offsets of all bars; a launch recorded earlier would be measured from the
    // clock's epoch.
    start_ = event_time();
    return {};
}

IoResult TimelineReporter::case_started(const TestDescriptor& descriptor) {
    launched(descriptor, event_time());
    return {};
}

IoResult TimelineReporter::case_finished(const TestDescriptor& descriptor,
                                         const TestOutcome& outcome, std::optional<Duration>,
                                         std::string_view, const RunSummary&) {
    finished(descriptor, outcome, event_time());
    return {};
}

std::expected<bool, IoError> TimelineReporter::run_finished(const RunSummary& summary) {
    const std::string svg = timeline_svg(timeline(summary, Clock::now()));
    if (auto written = write_and_flush(out_, svg); !written) {
        return std::unexpected(std::move(written.error()));
    }
    return summary.failed == 0;
}

IoResult TimelineReporter::run_interrupted(const RunSummary& summary, std::uint64_t) {
    // The cases still running keep their unfinished bars up to now.
    return write_and_flush(out_, timeline_svg(timeline(summary, Clock::now())));
}

void TimelineReporter::launched(const TestDescriptor& descriptor, Clock::time_point at) {
    // With slots 0 and 2 taken and 1 free, the case gets 1. With none free the search ends at the
    // size of the list, which is the index of the slot appended below. The list thus grows to the
    // largest number of cases that ran at once.
    const auto free = std::find(slot_taken_.begin(), slot_taken_.end(), false);
    const auto slot = static_cast<std::uint64_t>(free - slot_taken_.begin());
    if (free == slot_taken_.end()) {
        slot_taken_.push_back(true);
    } else {
        *free = true;
    }
    // The index is taken before the bar is added, so it is the new bar's own. Indices stay valid
    // when the vector of bars grows, where pointers would not.
    running_.push_back(bars_.size());
    const auto since_start = std::chrono::duration_cast<Duration>(at - start_);
    bars_.push_back({std::string(descriptor.name), slot, since_start, since_start,
                     BarOutcome::Unfinished, descriptor.overlap});
}

void TimelineReporter::finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                                Clock::time_point at) {
    // Cases are matched by name among the running ones. Should two of the same name run at once,
    // the one launched first is closed, since the list keeps launch order.
    const auto found = std::find_if(running_.begin(), running_.end(), [&](std::size_t bar) {
        return bars_[bar].name == descriptor.name;
    });
    // A result without a recorded launch leaves no bar.
    if (found == running_.end()) {
        return;
    }
    TimelineBar& bar = bars_[*found];
    bar.finished = std::chrono::duration_cast<Duration>(at - start_);
    bar.outcome = bar_outcome(outcome);
    // The bar keeps its slot number for the drawing; only the slot is given back, so the next
    // launch can reuse the row.
    slot_taken_[bar.slot] = false;
    running_.erase(found);
}

Timeline TimelineReporter::timeline(const RunSummary& summary, Clock::time_point at) const {
    Timeline picture;
    // Works on a copy, so extending the running bars to the given instant leaves the records open
    // and later results can still close them.
    picture.bars = bars_;
    const auto now = std::chrono::duration_cast<Duration>(at - start_);
    for (const std::size_t bar : running_) {
        picture.bars[bar].finished = now;
    }
    picture.slots = slot_taken_.size();
    // The longer of the two keeps the bars inside the time axis: with 5.0s elapsed and a recorded
    // time of 5.2s the axis is 5.2s long. A missing recorded time counts as zero.
    picture.length = std::max(now, summary.exec_time.value_or(Duration{}));
    picture.caption = summary_line(summary);
    return picture;
}

} // namespace test_runner::report
