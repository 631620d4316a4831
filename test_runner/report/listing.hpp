#pragma once

#include "test_runner/records/io_error.hpp"
#include "test_runner/records/reporter.hpp"
#include "test_runner/records/run_options.hpp"
#include "test_runner/records/test_descriptor.hpp"

#include <span>
#include <string_view>

namespace test_runner::report {

// The word a listing shows for a case's kind. Every registered case is a test: the registry
// holds no benchmarks.
std::string_view listing_kind(const TestDescriptor& descriptor);

// Lists the selected cases (already selected and in registry order) through the reporter and,
// when the options name a log file, writes "{kind} {name}" lines to it. A log file that
// cannot be created ends the listing before anything is reported.
IoResult list_cases(const RunOptions& options, std::span<const TestDescriptor> selected,
                    Reporter& reporter);

} // namespace test_runner::report
