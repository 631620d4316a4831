#pragma once

#include "test_runner/records/run_options.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace test_runner::terminal {

// True for the pipe names of MSYS and Cygwin terminals: the part after the last backslash
// begins with "msys-" or "cygwin-" and contains "-pty".
bool is_msys_terminal_pipe(std::string_view pipe_name);

// Standard output is a terminal when it has a console mode or, failing that, when it is the
// pipe of an MSYS or Cygwin terminal.
bool is_terminal(bool has_console_mode, const std::optional<std::string>& pipe_name);

// The same for the process's real standard output.
bool stdout_is_terminal();

// Whether reports colour their words: always, never, or, with auto, when no_capture is off and
// the terminal check says yes. The check runs only when its answer decides.
bool use_color(const RunOptions& options, const std::function<bool()>& terminal_check);

// The same with the real standard output.
bool use_color(const RunOptions& options);

} // namespace test_runner::terminal
