#pragma once

#include "test_runner/terminal/terminal_description.hpp"

namespace test_runner::terminal {

// The description used inside MSYS's mintty when TERM names no readable entry: eight ANSI
// colours, bold and reset.
TerminalDescription msys_builtin_description();

} // namespace test_runner::terminal
