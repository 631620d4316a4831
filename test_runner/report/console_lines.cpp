/*
 * Words a run's events and totals as console text and sends them through a ConsoleWriter. Both
 * closing lines start with write_counts, which leaves the line open so that each can add its own
 * ending and the empty line after it. The first failed write ends a function with its error, and
 * the parts written before it are already on screen.
 */
#include "test_runner/report/console_lines.hpp"

#include "test_runner/records/durations.hpp"

#include <string>

namespace test_runner::report {

namespace {

// Once a minute without a result is when the runner reports a case as long-running.
constexpr std::uint64_t timeout_warning_seconds = 60;

} // namespace

IoResult write_run_header(ConsoleWriter& writer, std::uint64_t test_count,
                          std::optional<std::uint64_t> shuffle_seed) {
    std::string line = "\nrunning " + std::to_string(test_count);
    // Only 1 takes the singular: an empty run prints "running 0 tests".
    line += test_count == 1 ? " test" : " tests";
    // Tests whether there is a seed, not its value, so a seed of 0 is shown too.
    if (shuffle_seed) {
        line += " (shuffle seed: " + std::to_string(*shuffle_seed) + ")";
    }
    line += '\n';
    return writer.plain(line);
}

// The number is only printed here; the caller decides when a case has run that long.
IoResult write_timeout_warning(ConsoleWriter& writer, const TestDescriptor& descriptor) {
    return writer.plain("test " + std::string(descriptor.name) + " has been running for over " +
                        std::to_string(timeout_warning_seconds) + " seconds\n");
}

IoResult write_listing_line(ConsoleWriter& writer, const TestDescriptor& descriptor,
                            std::string_view kind) {
    return writer.plain(std::string(descriptor.name) + ": " + std::string(kind) + "\n");
}

namespace {

// "\ntest result: {word}. {counts}", the word coloured, each piece its own write.
IoResult write_counts(ConsoleWriter& writer, std::string_view word, TerminalColor color,
                      const RunSummary& summary) {
    // The word needs a write of its own to be coloured without its surroundings.
    if (auto r = writer.plain("\ntest result: "); !r) {
        return r;
    }
    if (auto r = writer.colored(word, color); !r) {
        return r;
    }
    const std::string counts = ". " + std::to_string(summary.passed) + " passed; " +
                               std::to_string(summary.failed) + " failed; " +
                               std::to_string(summary.ignored) + " ignored; " +
                               std::to_string(summary.measured) + " measured; " +
                               std::to_string(summary.filtered_out) + " filtered out";
    return writer.plain(counts);
}

} // namespace

IoResult write_result_line(ConsoleWriter& writer, const RunSummary& summary) {
    // Failures alone decide the word: a run in which each case was ignored or filtered out is
    // still "ok".
    const bool passed = summary.failed == 0;
    if (auto r = write_counts(writer, passed ? "ok" : "FAILED",
                              passed ? colors::green : colors::red, summary);
        !r) {
        return r;
    }
    if (summary.exec_time) {
        if (auto r = writer.plain("; finished in " + format_run_time(*summary.exec_time)); !r) {
            return r;
        }
    }
    // A write of its own, because the line has to end whether or not the duration is known.
    return writer.plain("\n\n");
}

IoResult write_interrupted_line(ConsoleWriter& writer, const RunSummary& summary,
                                std::uint64_t unfinished) {
    // The word is red even when no case failed, since the run is incomplete.
    if (auto r = write_counts(writer, "INTERRUPTED", colors::red, summary); !r) {
        return r;
    }
    // The ending is gathered into one write: 3 unfinished cases and a known time give "; 3 did not
    // finish; interrupted after 1.50s".
    std::string rest = "; " + std::to_string(unfinished) + " did not finish";
    if (summary.exec_time) {
        rest += "; interrupted after " + format_run_time(*summary.exec_time);
    }
    rest += "\n\n";
    return writer.plain(rest);
}

} // namespace test_runner::report
