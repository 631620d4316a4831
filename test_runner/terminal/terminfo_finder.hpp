#pragma once

#include "test_runner/records/io_error.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_runner::terminal {

// The value of an environment variable, or nothing when it is unset or not valid text.
// Injected so that the search can be tested without touching the process environment.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The directories to search, in order: TERMINFO when set; then TERMINFO_DIRS split at ':'
// (an empty piece is /usr/share/terminfo) or, without it, <home>/.terminfo and the system
// defaults. Directories that do not exist are still listed.
std::vector<std::filesystem::path> search_directories(const EnvironmentLookup& environment,
                                                      const std::optional<std::string>& home);

// The path of the compiled entry for the terminal type, looked up as <dir>/<first char>/<name>
// and then <dir>/<hex code of first char>/<name>; a NotFound error otherwise. A name that is
// not one path component ("", ".", "..", or one holding a separator) is never found.
std::expected<std::filesystem::path, IoError>
find_description(std::string_view term_name, const EnvironmentLookup& environment,
                 const std::optional<std::string>& home);

} // namespace test_runner::terminal
