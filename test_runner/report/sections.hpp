#pragma once

#include "test_runner/records/io_error.hpp"
#include "test_runner/records/run_summary.hpp"
#include "test_runner/report/console_writes.hpp"

#include <span>
#include <string_view>

namespace test_runner::report {

// A titled section of the run's end: the output blocks of the entries in the order their
// results arrived (invalid UTF-8 shown as U+FFFD, empty outputs left out), then the title
// again and every entry's name, sorted byte-wise.
IoResult write_section(ConsoleWriter& writer, std::string_view title,
                       std::span<const CaseOutput> entries);

} // namespace test_runner::report
