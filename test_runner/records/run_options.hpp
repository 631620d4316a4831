#pragma once

#include "test_runner/records/durations.hpp"
#include "test_runner/records/test_descriptor.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_runner {

enum class IgnoredSelection { Exclude, Include, Only };
enum class ColorChoice { Auto, Always, Never };
enum class ReportFormat { Pretty, Terse, Json, Junit };

// Warning and critical execution times of one kind of case; warn_time <= critical_time.
struct TimeLimits {
    Duration warn_time;
    Duration critical_time;
    friend bool operator==(const TimeLimits&, const TimeLimits&) = default;
};

inline constexpr TimeLimits default_unit_limits{std::chrono::milliseconds(50),
                                                std::chrono::milliseconds(100)};
inline constexpr TimeLimits default_integration_limits{std::chrono::milliseconds(500),
                                                       std::chrono::milliseconds(1000)};
inline constexpr TimeLimits default_doctest_limits{std::chrono::milliseconds(500),
                                                   std::chrono::milliseconds(1000)};
// Cases of unknown kind have fixed limits that no variable changes.
inline constexpr TimeLimits unknown_kind_limits{std::chrono::seconds(60),
                                                std::chrono::seconds(120)};

struct TimingOptions {
    bool ensure_time = false;
    TimeLimits unit_limits = default_unit_limits;
    TimeLimits integration_limits = default_integration_limits;
    TimeLimits doctest_limits = default_doctest_limits;

    const TimeLimits& limits_for(CaseKind kind) const;
    friend bool operator==(const TimingOptions&, const TimingOptions&) = default;
};

enum class TimeClass { Normal, Warning, Critical };

// Critical from the critical time on, warning from the warn time on, normal below.
TimeClass time_class(const TimingOptions& timing, CaseKind kind, Duration measured);

// The options of one invocation; filled once while parsing and read-only afterwards.
struct RunOptions {
    bool list = false;
    std::vector<std::string> filters;
    bool exact = false;
    std::vector<std::string> skip;
    IgnoredSelection ignored_selection = IgnoredSelection::Exclude;
    bool run_tests = true;
    bool run_benchmarks = false;
    std::optional<std::string> logfile;
    bool no_capture = false;
    bool show_output = false;
    std::optional<std::uint64_t> test_threads;
    ColorChoice color = ColorChoice::Auto;
    ReportFormat format = ReportFormat::Pretty;
    bool fail_fast = false;
    bool force_run_in_process = false;
    bool exclude_should_panic = false;
    std::optional<TimingOptions> timing;
    bool shuffle = false;
    std::optional<std::uint64_t> shuffle_seed;

    friend bool operator==(const RunOptions&, const RunOptions&) = default;
};

} // namespace test_runner
