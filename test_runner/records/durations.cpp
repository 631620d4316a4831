/*
 * Splits a duration into whole seconds and a nanosecond rest to get a double, which one shared
 * formatter turns into fixed-point text.
 */
#include "test_runner/records/durations.hpp"

#include <array>
#include <charconv>

namespace test_runner {

namespace {

std::string fixed_seconds(Duration d, int decimals) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                         duration_seconds(d), std::chars_format::fixed, decimals);
    // Should to_chars fail, the number is dropped and the text is just "s".
    std::string text(buffer.data(), ec == std::errc{} ? end : buffer.data());
    text += 's';
    return text;
}

} // namespace

double duration_seconds(Duration d) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(d);
    // The cast truncates toward zero, so -1.5 s splits into -1 and -500000000.
    const auto nanos = d - whole;
    return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

std::string format_case_time(Duration d) { return fixed_seconds(d, 3); }

std::string format_run_time(Duration d) { return fixed_seconds(d, 2); }

} // namespace test_runner
