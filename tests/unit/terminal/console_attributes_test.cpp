/*
 * Checks the conversion between terminal colour numbers, where red is 1 and blue is 4, and Windows
 * console attribute words, where those two bits are swapped. The tests cover single colours, whole
 * words built from a foreground and background pair, and the way back.
 */
#include "test_runner/terminal/console_attributes.hpp"

#include <gtest/gtest.h>

namespace {

using test_runner::terminal::attribute_word;
using test_runner::terminal::color_bits;
using test_runner::terminal::color_of_bits;
using test_runner::terminal::colors_of_attributes;
using test_runner::terminal::ConsoleColors;

TEST(ConsoleAttributes, MapsColourNumbersToBlueGreenRedBits) {
    // Bits 0 and 2 change places and bit 1 stays: 3 (011) becomes 6 (110). The loop runs to 23 to
    // show that only the colour modulo 8 matters.
    const std::uint16_t expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (test_runner::TerminalColor color = 0; color < 24; ++color) {
        EXPECT_EQ(color_bits(color), expected[color % 8]) << color;
        EXPECT_EQ(color_of_bits(expected[color % 8]), color % 8) << color;
    }
}

TEST(ConsoleAttributes, BuildsWordsFromTheTwoColoursAlone) {
    struct Case {
        ConsoleColors colors;
        std::uint16_t word;
    };
    // The foreground fills the low four bits and the background the next four, with 8 as the
    // bright bit. {3, 12} gives 6 and 1 + 8 = 9, so 0x96. Any colour from 8 up is bright: 17
    // becomes 4 + 8 = 0xC.
    const std::vector<Case> cases = {
        {{7, 0}, 0x07},  {{2, 0}, 0x02},   {{10, 0}, 0x0A}, {{1, 4}, 0x14},
        {{3, 12}, 0x96}, {{15, 15}, 0xFF}, {{0, 0}, 0x00},  {{17, 9}, 0xCC},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(attribute_word(c.colors), c.word)
            << c.colors.foreground << "/" << c.colors.background;
    }
}

TEST(ConsoleAttributes, ReadsColoursBackIgnoringOtherBits) {
    struct Case {
        std::uint16_t word;
        ConsoleColors colors;
    };
    const std::vector<Case> cases = {
        {0x07, {7, 0}},   {0x1E, {11, 4}},  {0x96, {3, 12}},
        {0xFF, {15, 15}}, {0x4007, {7, 0}}, // COMMON_LVB_UNDERSCORE and the like drop out
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colors_of_attributes(c.word), c.colors) << c.word;
    }
    // Runs through each value of the low byte to prove that reading and rebuilding lose nothing.
    for (std::uint16_t word = 0; word < 256; ++word) {
        EXPECT_EQ(attribute_word(colors_of_attributes(word)), word);
    }
}

} // namespace
