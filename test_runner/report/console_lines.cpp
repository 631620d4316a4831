/*
 * Composes the shared report text from counts and descriptors and passes it to the writer, which
 * flushes each piece. Nothing is kept between calls, and a failed write is returned to the caller.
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
    // Only a count of exactly one takes the singular, so an empty run reads "running 0 tests". The
    // seed is tested for presence, so a seed of 0 is still shown.
    std::string line = "\nrunning " + std::to_string(test_count);
    line += test_count == 1 ? " test" : " tests";
    if (shuffle_seed) {
        line += " (shuffle seed: " + std::to_string(*shuffle_seed) + ")";
    }
    line += '\n';
    return writer.plain(line);
}

// Measures nothing itself: the text states the constant, so the caller must call it when that time
// has passed.
IoResult write_timeout_warning(ConsoleWriter& writer, const TestDescriptor& descriptor) {
    return writer.plain("test " + std::string(descriptor.name) + " has been running for over " +
                        std::to_string(timeout_warning_seconds) + " seconds\n");
}

IoResult write_listing_line(ConsoleWriter& writer, const TestDescriptor& descriptor,
                            std::string_view kind) {
    return writer.plain(std::string(descriptor.name) + ": " + std::string(kind) + "\n");
}

// Written in pieces because only the verdict word is coloured. The first failing piece ends the
// call, and the rest of the line is not written. One failure among four cases reads "test result:
// FAILED. 3 passed; 1 failed; ..."; ignored or filtered cases do not affect the verdict.
IoResult write_result_line(ConsoleWriter& writer, const RunSummary& summary) {
    if (auto r = writer.plain("\ntest result: "); !r) {
        return r;
    }
    const bool passed = summary.failed == 0;
    if (auto r = writer.colored(passed ? "ok" : "FAILED", passed ? colors::green : colors::red);
        !r) {
        return r;
    }
    const std::string counts = ". " + std::to_string(summary.passed) + " passed; " +
                               std::to_string(summary.failed) + " failed; " +
                               std::to_string(summary.ignored) + " ignored; " +
                               std::to_string(summary.measured) + " measured; " +
                               std::to_string(summary.filtered_out) + " filtered out";
    if (auto r = writer.plain(counts); !r) {
        return r;
    }
    // Without a measured duration the line ends after the counts.
    if (summary.exec_time) {
        if (auto r = writer.plain("; finished in " + format_run_time(*summary.exec_time)); !r) {
            return r;
        }
    }
    return writer.plain("\n\n");
}

} // namespace test_runner::report
