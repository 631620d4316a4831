#pragma once

#include <string>
#include <string_view>

namespace test_runner::options {

// The whole help output for the program name: usage line, option rows, the notes on filters,
// threads, order and capture, and the markers that declare cases; it ends in a line break.
std::string help_text(std::string_view program_name);

} // namespace test_runner::options
