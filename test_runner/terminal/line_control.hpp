#pragma once

#include "test_runner/records/run_options.hpp"
#include "test_runner/terminal/terminal_description.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace test_runner::terminal {

// How a line of text is drawn at the cursor and taken away again, leaving the cursor where it
// was: the bytes of a terminal that can clear to the end of a line, or a console's spaces.
struct LineControl {
    std::string carriage_return = "\r"; // to the first column
    std::string cursor_left = "\b";     // one column to the left
    std::string clear_to_end;           // clears from the cursor on; empty: overwrite with spaces
    unsigned columns = 80;

    // The bytes that take back `width` columns just written after `column` columns of a line.
    std::string erase(unsigned column, unsigned width) const;

    friend bool operator==(const LineControl&, const LineControl&) = default;
};

// The control of a terminal with this description: it needs "el"; "cr" and "cub1" default to
// a carriage return and a backspace. Padding ($<...>) is dropped: the line is drawn rarely.
std::optional<LineControl> line_control_for(const TerminalDescription& description,
                                            unsigned columns);

// What the choice of a status line looks at; injected so that tests choose without the
// process's terminal.
struct StatusLineSetting {
    ReportFormat format = ReportFormat::Pretty;
    bool no_capture = false;
    std::optional<std::string> progress_variable; // TEST_RUNNER_PROGRESS
    bool is_terminal = false;
    bool is_console = false; // a Windows console (standard output has a console mode)
    bool is_msys_terminal = false;
    // The description TERM names, looked up only when it decides.
    std::function<std::optional<TerminalDescription>()> description;
    std::optional<unsigned> columns;
};

// A live status line is kept under a pretty or terse report on a terminal that can erase a
// line, unless output is not captured (case output would cross it) or TEST_RUNNER_PROGRESS is
// "0". A description with "el" decides first; then mintty's ANSI erase; then the console.
std::optional<LineControl> choose_line_control(const StatusLineSetting& setting);

// The same for the process's standard output and environment.
std::optional<LineControl> choose_line_control(const RunOptions& options);

} // namespace test_runner::terminal
