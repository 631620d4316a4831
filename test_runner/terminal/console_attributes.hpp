#pragma once

#include "test_runner/records/terminal_output.hpp"

#include <cstdint>

namespace test_runner::terminal {

// A console text attribute word: foreground in bits 0 to 3, background in bits 4 to 7; in each
// half bit 0 is blue, 1 green, 2 red and 3 intensity.

struct ConsoleColors {
    TerminalColor foreground = 7;
    TerminalColor background = 0;
    friend bool operator==(const ConsoleColors&, const ConsoleColors&) = default;
};

// The blue, green and red bits of a colour number (taken modulo 8).
std::uint16_t color_bits(TerminalColor color);

// The colour number of three blue, green and red bits (higher bits are ignored).
TerminalColor color_of_bits(std::uint16_t bits);

// The word for the two colours alone; a colour above 7 sets the intensity bit of its half.
std::uint16_t attribute_word(const ConsoleColors& colors);

// The colours an attribute word shows; an intensity bit adds 8.
ConsoleColors colors_of_attributes(std::uint16_t attributes);

} // namespace test_runner::terminal
