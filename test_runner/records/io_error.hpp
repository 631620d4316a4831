#pragma once

#include <expected>
#include <string>

namespace test_runner {

// The kinds of I/O failure that callers tell apart; everything else is Other.
enum class IoErrorKind { NotFound, InvalidData, BrokenPipe, Other };

// One failed input/output operation: its kind and a diagnostic description for people.
struct IoError {
    IoErrorKind kind = IoErrorKind::Other;
    std::string message;
};

using IoResult = std::expected<void, IoError>;

} // namespace test_runner
