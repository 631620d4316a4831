#include "test_runner/terminal/console_attributes.hpp"

#include <array>

namespace test_runner::terminal {

namespace {

// Indexed by colour number: black, red, green, yellow, blue, magenta, cyan, white. The table
// is its own inverse, so it also turns bits back into a colour number.
constexpr std::array<std::uint16_t, 8> bits_of_color = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint16_t foreground_intensity = 0x08;
constexpr std::uint16_t background_intensity = 0x80;

} // namespace

std::uint16_t color_bits(TerminalColor color) { return bits_of_color[color % 8]; }

TerminalColor color_of_bits(std::uint16_t bits) { return bits_of_color[bits & 7U]; }

std::uint16_t attribute_word(const ConsoleColors& colors) {
    std::uint16_t word = color_bits(colors.foreground);
    if (colors.foreground > 7) {
        word |= foreground_intensity;
    }
    word |= static_cast<std::uint16_t>(color_bits(colors.background) << 4);
    if (colors.background > 7) {
        word |= background_intensity;
    }
    return word;
}

ConsoleColors colors_of_attributes(std::uint16_t attributes) {
    ConsoleColors colors;
    colors.foreground =
        color_of_bits(attributes) + ((attributes & foreground_intensity) != 0 ? 8 : 0);
    colors.background = color_of_bits(static_cast<std::uint16_t>(attributes >> 4)) +
                        ((attributes & background_intensity) != 0 ? 8 : 0);
    return colors;
}

} // namespace test_runner::terminal
