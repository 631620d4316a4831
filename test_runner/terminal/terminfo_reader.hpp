#pragma once

#include "test_runner/terminal/terminal_description.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace test_runner::terminal {

// Parses a compiled terminfo entry (legacy 16-bit or 32-bit numbers) held in memory; the
// extended capability section after the string table is not read. Any inconsistency,
// including offsets or counts that point past the data, is an error message, never a read
// outside `bytes`.
std::expected<TerminalDescription, std::string> parse_description(std::string_view bytes);

// Reads the compiled entry at `path` and parses it.
std::expected<TerminalDescription, std::string> read_description(const std::filesystem::path& path);

} // namespace test_runner::terminal
