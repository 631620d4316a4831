/*
 * Walks the selected cases once, counting each, passing it to the reporter and logging it when a
 * log file is open; the counts and the file, both held in the summary, go to the reporter at the
 * end. A failure before that ends the listing, and discovery_finished is then not called.
 */
#include "test_runner/report/listing.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/records/run_summary.hpp"

#include <memory>
#include <string>

namespace test_runner::report {

std::string_view listing_kind(const TestDescriptor&) { return "test"; }

IoResult list_cases(const RunOptions& options, std::span<const TestDescriptor> selected,
                    Reporter& reporter) {
    ListingSummary summary;
    if (options.logfile) {
        auto file = platform::OutputFile::create(*options.logfile);
        if (!file) {
            // Named as in a run's error, so that it is not taken for standard output's.
            IoError error = std::move(file.error());
            error.message = "log file `" + *options.logfile + "`: " + error.message;
            return std::unexpected(std::move(error));
        }
        summary.log_file = std::make_unique<platform::OutputFile>(std::move(*file));
    }
    if (auto r = reporter.discovery_started(); !r) {
        return r;
    }
    for (const TestDescriptor& descriptor : selected) {
        const std::string_view kind = listing_kind(descriptor);
        if (kind == "benchmark") {
            ++summary.benchmarks;
        } else {
            ++summary.tests;
        }
        // An ignored case is counted a second time: three cases with one ignored give tests 3 and
        // ignored 1.
        if (descriptor.ignore) {
            ++summary.ignored;
        }
        if (auto r = reporter.case_discovered(descriptor, kind); !r) {
            return r;
        }
        if (summary.log_file) {
            const std::string line = std::string(kind) + " " + std::string(descriptor.name) + "\n";
            // The reporter has already been given this case, so after a failed write the log is
            // one case behind it.
            if (auto r = summary.log_file->write(line); !r) {
                return r;
            }
        }
    }
    return reporter.discovery_finished(summary);
}

} // namespace test_runner::report
