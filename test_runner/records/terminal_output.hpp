#pragma once

#include "test_runner/records/io_error.hpp"

#include <cstdint>
#include <expected>
#include <string_view>

namespace test_runner {

// 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white; 8 + n is bright n.
using TerminalColor = std::uint32_t;

namespace colors {
inline constexpr TerminalColor red = 1;
inline constexpr TerminalColor green = 2;
inline constexpr TerminalColor yellow = 3;
} // namespace colors

// The sink onto standard output through which every reporter writes. Used by the runner's
// thread only.
class TerminalOutput {
public:
    virtual ~TerminalOutput() = default;

    // Writes all of the bytes.
    virtual IoResult write(std::string_view bytes) = 0;
    // Pushes written bytes to the device.
    virtual IoResult flush() = 0;
    // Switches the colour of the text written next; false when it was not applied.
    virtual std::expected<bool, IoError> set_foreground(TerminalColor color) = 0;
    // Returns to the default colours; false when nothing was done.
    virtual std::expected<bool, IoError> reset() = 0;
};

} // namespace test_runner
