/*
 * Writes the short console report, one character per passed or ignored case, with failures on
 * lines of their own. Two counters carry it from event to event: the cases reported in the whole
 * run, and the marks on the line now open. A line of marks is closed with a count either when it
 * is full or when a failure needs a new line. The announced total must be set by the start of the
 * run before results arrive, as the counts are shown against it.
 */
#include "test_runner/report/terse_reporter.hpp"

#include "test_runner/report/console_lines.hpp"
#include "test_runner/report/sections.hpp"

#include <string>

namespace test_runner::report {

namespace {

// A progress line holds at most this many marks before its " done/total" count.
constexpr std::uint64_t marks_per_line = 87;

} // namespace

TerseReporter::TerseReporter(TerminalOutput& out, bool use_color, bool is_multithreaded)
    : writer_(out, use_color), is_multithreaded_(is_multithreaded) {}

IoResult TerseReporter::discovery_started() { return {}; }

IoResult TerseReporter::case_discovered(const TestDescriptor& descriptor, std::string_view kind) {
    return write_listing_line(writer_, descriptor, kind);
}

IoResult TerseReporter::discovery_finished(const ListingSummary&) { return {}; }

IoResult TerseReporter::run_started(std::uint64_t test_count,
                                    std::optional<std::uint64_t> shuffle_seed) {
    // Kept for the progress counts and for the single-case test at the end of the run.
    announced_total_ = test_count;
    return write_run_header(writer_, test_count, shuffle_seed);
}

IoResult TerseReporter::case_started(const TestDescriptor&) { return {}; }

IoResult TerseReporter::case_timeout(const TestDescriptor& descriptor) {
    return write_timeout_warning(writer_, descriptor);
}

IoResult TerseReporter::case_finished(const TestDescriptor& descriptor, const TestOutcome& outcome,
                                      std::optional<Duration>, std::string_view,
                                      const RunSummary&) {
    switch (outcome.kind) {
    case TestOutcome::Kind::Ok:
        return write_mark(".", colors::green);
    case TestOutcome::Kind::Ignored:
        return write_mark("i", colors::yellow);
    case TestOutcome::Kind::Failed:
    case TestOutcome::Kind::FailedWithMessage:
    case TestOutcome::Kind::TimeLimitExceeded:
        break;
    }
    // A failure gets a line of its own, so an open line of marks is closed first.
    if (line_marks_ != 0) {
        // This runs before the failure is counted, so the number matches the marks already shown.
        // With three marks out of ten cases the line ends in " 3/10"; the failure then becomes the
        // fourth, and the next count includes it.
        if (auto r = write_progress(); !r) {
            return r;
        }
    }
    ++reported_count_;
    // Both branches give the same text. Without color it goes out in one write; with color the
    // word has to be written separately from the name and the line's end.
    if (!writer_.use_color()) {
        return writer_.plain(std::string(descriptor.name) + " --- FAILED\n");
    }
    if (auto r = writer_.plain(std::string(descriptor.name) + " --- "); !r) {
        return r;
    }
    if (auto r = writer_.colored("FAILED", colors::red); !r) {
        return r;
    }
    return writer_.plain("\n");
}

std::expected<bool, IoError> TerseReporter::run_finished(const RunSummary& summary) {
    if (auto r = write_sections(summary); !r) {
        return std::unexpected(std::move(r.error()));
    }
    if (auto r = write_result_line(writer_, summary); !r) {
        return std::unexpected(std::move(r.error()));
    }
    // The marks never show an ignore message; a run of one ignored case shows it here.
    if (announced_total_ == 1 && summary.ignores.size() == 1) {
        // The size test above guarantees that front() exists. The total is tested too, so one
        // ignored case among several does not print its message here.
        const TestDescriptor& ignored = summary.ignores.front().descriptor;
        if (ignored.ignore_message) {
            if (auto r = writer_.plain("test: " + std::string(ignored.name) + ", ignore_message: " +
                                       std::string(*ignored.ignore_message) + "\n\n");
                !r) {
                return std::unexpected(std::move(r.error()));
            }
        }
    }
    // The result tells whether the run passed; a failed write is reported as an error instead, so
    // the two cannot be confused.
    return summary.failed == 0;
}

IoResult TerseReporter::run_interrupted(const RunSummary& summary, std::uint64_t unfinished) {
    if (auto r = write_sections(summary); !r) {
        return r;
    }
    return write_interrupted_line(writer_, summary, unfinished);
}

// Shared by the normal and the interrupted end, which differ in the closing line that follows. The
// first failed write ends it, and the callers then leave out that closing line.
IoResult TerseReporter::write_sections(const RunSummary& summary) {
    if (summary.show_output) {
        if (auto r = write_section(writer_, "successes", summary.successes); !r) {
            return r;
        }
    }
    // Time-limit failures are counted in the result line but get no section here.
    if (summary.failed != 0) {
        if (auto r = write_section(writer_, "failures", summary.failures); !r) {
            return r;
        }
    }
    return {};
}

// The counters move only after the mark is written, so a failed write is not counted.
IoResult TerseReporter::write_mark(std::string_view mark, TerminalColor color) {
    if (auto r = writer_.colored(mark, color); !r) {
        return r;
    }
    ++reported_count_;
    ++line_marks_;
    // The line counter returns to zero with each count written, so this holds at the 87th mark. In
    // a run of 200 passing cases the counts " 87/200" and " 174/200" appear, and 26 marks remain
    // on an open line.
    if (line_marks_ % (marks_per_line + 1) == marks_per_line) {
        return write_progress();
    }
    return {};
}

IoResult TerseReporter::write_progress() {
    if (auto r = writer_.plain(" " + std::to_string(reported_count_) + "/" +
                               std::to_string(announced_total_) + "\n");
        !r) {
        return r;
    }
    // Zero means that no line is open. A failure right after a full line therefore writes no
    // second count.
    line_marks_ = 0;
    return {};
}

} // namespace test_runner::report
