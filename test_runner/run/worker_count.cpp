/*
 * Settles how many cases run at once by asking the option, the environment and the platform in
 * turn; the first that is set decides, and a bad environment value gives an error instead of
 * falling through to the processor count.
 */
#include "test_runner/run/worker_count.hpp"

#include "test_runner/options/decimal_number.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/records/utf8.hpp"

#include <string>
#include <string_view>

namespace test_runner {

std::expected<std::uint64_t, RunnerStop> worker_count(const RunOptions& options) {
    if (options.test_threads) {
        return *options.test_threads;
    }
    constexpr const char* variable = "TEST_RUNNER_THREADS";
    // Set is set, whatever its bytes: a value that is not text is no positive integer either.
    if (const auto value = platform::env_bytes(variable)) {
        if (const auto count = options::parse_u64_decimal(*value); count && *count != 0) {
            return *count;
        }
        return std::unexpected(RunnerStop::here(std::string(variable) + " is `" +
                                                decode_utf8_lossy(*value) +
                                                "`, should be a positive integer."));
    }
    // A count of 0 becomes 1, since a run without workers could not progress.
    const unsigned processors = platform::processor_count();
    return processors == 0 ? 1 : processors;
}

} // namespace test_runner
