#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace test_runner {

// The kinds of I/O failure that callers tell apart; everything else is Other.
enum class IoErrorKind { NotFound, InvalidData, BrokenPipe, Other };

// One failed input/output operation: its kind and a diagnostic description for people.
struct IoError {
    IoErrorKind kind = IoErrorKind::Other;
    std::string message;
};

using IoResult = std::expected<void, IoError>;

// Says which file failed, so that a log file's error is not taken for the report's.
inline IoError log_file_error(std::string_view path, IoError error) {
    error.message = "log file `" + std::string(path) + "`: " + error.message;
    return error;
}

} // namespace test_runner
