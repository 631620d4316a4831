#pragma once

#include "test_runner/records/reporter.hpp"
#include "test_runner/records/terminal_output.hpp"
#include "test_runner/report/piece_writer.hpp"

#include <string>
#include <vector>

namespace test_runner::report {

// The junit format: one XML document per run, on one line. A cumulative reporter: the
// declaration goes out when the run starts, every result is stored as it arrives (its output is
// the run's, encoded only as the document is written), and the rest of the document, which
// needs the final counters, is written at the end in pieces of bounded size.
// Serves runs only; its listing operations fail with NotFound.
class JunitReporter final : public Reporter {
public:
    explicit JunitReporter(TerminalOutput& out, std::size_t piece_size = default_piece_size)
        : out_(out), piece_size_(piece_size) {}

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

private:
    // Everything after the declaration, with `tests` cases counted in the testsuite.
    IoResult write_rest(const RunSummary& summary, std::uint64_t tests);

    // An output left out of document_ until the document is written: where it goes and
    // where the run's summary keeps it. The run records a result in its summary right after
    // case_finished (passes in successes, failures in failures, a failure's own output
    // before any note), so the summary handed to run_finished holds it at that index.
    struct DeferredOutput {
        std::size_t position; // in document_
        bool failure;         // in failures, else in successes
        std::size_t index;
        std::size_t length;
    };

    IoResult write_document(std::string_view document, const RunSummary& summary);

    TerminalOutput& out_;
    std::size_t piece_size_;
    // The testcase elements of the results so far, encoded as they arrive (one pass over each
    // output), behind room for the testsuite opening, whose counters are known only at the end.
    std::string document_;
    // The outputs, which are not held encoded beside the run's own copy until the end: they
    // are encoded piece by piece as the document is written.
    std::vector<DeferredOutput> deferred_;
};

} // namespace test_runner::report
