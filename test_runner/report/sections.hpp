#pragma once

#include "test_runner/records/io_error.hpp"
#include "test_runner/records/run_summary.hpp"
#include "test_runner/report/console_writes.hpp"
#include "test_runner/report/piece_writer.hpp"

#include <span>
#include <string_view>

namespace test_runner::report {

// A titled section of the run's end: the output blocks of the entries in the order their
// results arrived (invalid UTF-8 shown as U+FFFD, empty outputs left out), then the title
// again and every entry's name, sorted byte-wise. An output is checked and written a piece
// of about piece_size bytes at a time.
IoResult write_section(ConsoleWriter& writer, std::string_view title,
                       std::span<const CaseOutput> entries,
                       std::size_t piece_size = default_piece_size);

} // namespace test_runner::report
