/*
 * Turns the time-limit environment variables into the timing settings of a run.
 * read_timing_options() hands each variable name to read_limits(), which looks it up through the
 * given EnvLookup, splits the text, parses both numbers and checks their order before
 * milliseconds_to_duration() converts them. Errors travel up as finished messages, and the first
 * one ends the reading.
 */
#include "test_runner/options/time_limit_variables.hpp"

#include "test_runner/options/decimal_number.hpp"

#include <chrono>
#include <cstdint>

namespace test_runner::options {

namespace {

// Milliseconds far beyond any run saturate instead of overflowing the nanosecond count.
Duration milliseconds_to_duration(std::uint64_t ms) {
    // With a signed 64-bit nanosecond count this limit is 9223372036854 ms, about 292 years.
    constexpr auto max_ms = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Duration::max()).count());
    if (ms > max_ms) {
        return Duration::max();
    }
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(ms));
}

} // namespace

std::expected<std::optional<TimeLimits>, std::string> read_limits(std::string_view variable_name,
                                                                  const EnvLookup& env) {
    const std::optional<std::string> value = env(variable_name);
    if (!value) {
        return std::nullopt;
    }
    // Only the first comma splits: `500,2000,9` becomes `500` and `2000,9`, and the number parser
    // judges the rest.
    const std::size_t comma = value->find(',');
    if (comma == std::string::npos) {
        return std::unexpected("Duration variable " + std::string(variable_name) +
                               " expected to have 2 numbers separated by comma, but got " + *value);
    }
    // The parts are views into `value`, so the error message below copies the part it quotes.
    const std::string_view text = *value;
    std::uint64_t numbers[2] = {};
    const std::string_view parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        const auto number = parse_u64_decimal(parts[i]);
        if (!number) {
            return std::unexpected("Duration value in variable " + std::string(variable_name) +
                                   " is expected to be a number, but got " + std::string(parts[i]));
        }
        numbers[i] = *number;
    }
    // Judged on the numbers as given, before any saturation could make them equal.
    if (numbers[1] < numbers[0]) {
        // Equal limits pass: `500,500` is accepted, while `2000,500` ends here.
        return std::unexpected(
            std::string("Test execution warn time should be less or equal to the critical time"));
    }
    return TimeLimits{milliseconds_to_duration(numbers[0]), milliseconds_to_duration(numbers[1])};
}

std::expected<TimingOptions, std::string> read_timing_options(bool ensure_time,
                                                              const EnvLookup& env) {
    TimingOptions timing;
    timing.ensure_time = ensure_time;
    // Each name is paired with the member of `timing` that it fills. The order of the rows decides
    // which error is reported when several variables are malformed.
    const std::pair<std::string_view, TimeLimits*> kinds[] = {
        {unit_time_variable, &timing.unit_limits},
        {integration_time_variable, &timing.integration_limits},
        {doctest_time_variable, &timing.doctest_limits},
    };
    for (const auto& [name, limits] : kinds) {
        auto read = read_limits(name, env);
        if (!read) {
            return std::unexpected(std::move(read.error()));
        }
        // An empty optional is a success without limits, so the member keeps its initial value.
        if (*read) {
            *limits = **read;
        }
    }
    return timing;
}

} // namespace test_runner::options
