#pragma once

#include "test_runner/records/durations.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_runner::report {

struct RunningCase {
    std::string_view name;
    Duration running_for;
};

// What the live status line under a console report shows.
struct StatusFigures {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::uint64_t failed = 0;
    Duration elapsed{};
    std::vector<RunningCase> running; // longest running first
};

// A time on the status line: "0.4s", "12.0s", "1m05s", "61m00s".
std::string status_time(Duration d);

// The status line, at most `width` columns: "3/17 done, 1 failed, 21.4s; running: slow 20.9s,
// parse 1.0s", with as many running cases as fit and "+N" for those left out when that fits.
// Control characters and bytes that are not UTF-8 in names show as "?". Columns are display
// columns: East Asian wide characters and emoji take two, combining marks none.
std::string status_text(const StatusFigures& figures, unsigned width);

// The columns a text takes on a terminal: two for each wide code point, none for marks and
// control characters, one for each other code point and each byte that is not UTF-8.
unsigned text_columns(std::string_view text);

} // namespace test_runner::report
