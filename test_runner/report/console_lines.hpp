#pragma once

#include "test_runner/records/io_error.hpp"
#include "test_runner/records/run_summary.hpp"
#include "test_runner/records/test_descriptor.hpp"
#include "test_runner/report/console_writes.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace test_runner::report {

// The lines that the pretty and the terse report share.

// "\nrunning 4 tests\n", with " (shuffle seed: N)" when the order is shuffled.
IoResult write_run_header(ConsoleWriter& writer, std::uint64_t test_count,
                          std::optional<std::uint64_t> shuffle_seed);

// The warning about a case that has been running for a minute.
IoResult write_timeout_warning(ConsoleWriter& writer, const TestDescriptor& descriptor);

// "{name}: {kind}\n", one listed case.
IoResult write_listing_line(ConsoleWriter& writer, const TestDescriptor& descriptor,
                            std::string_view kind);

// From "\ntest result: " to the empty line after the counts and the run's duration.
IoResult write_result_line(ConsoleWriter& writer, const RunSummary& summary);

// The result line of a stopped run: "\ntest result: INTERRUPTED. ", the counts, "; 3 did not
// finish", the time so far when known ("; interrupted after 1.50s"), then the empty line.
IoResult write_interrupted_line(ConsoleWriter& writer, const RunSummary& summary,
                                std::uint64_t unfinished);

} // namespace test_runner::report
