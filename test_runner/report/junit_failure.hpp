#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What a JUnit <failure> says of a failed case, read from the case's output: a crash names the
// crash, and a GoogleTest front-end failure ("file:line: Failure" and its text) gives its whole
// text as GoogleTest's XML report does. Shared by both JUnit documents.
namespace test_runner::report::junit {

// The type of a crashed case's <failure>, apart from "assert" and "timeout".
inline constexpr std::string_view crash_failure_type = "crash";

// "test crashed: segmentation fault (SIGSEGV)" when the output's last line says the case
// crashed (the line a recovered run adds), else nothing.
std::optional<std::string> crash_message(std::string_view output);

// Where the first "file:line: Failure" report begins: a line of that form at the start of the
// output or after an empty line, unless a panic's report comes before it.
std::optional<std::size_t> front_end_report_start(std::string_view output);

// The report beginning at `start` as GoogleTest's XML gives its message: "file:line", then
// the failure's lines up to the first empty line or the end of the output.
std::string front_end_failure_message(std::string_view output, std::size_t start);

} // namespace test_runner::report::junit
