/*
 * Checks how colour output is decided and what counts as a terminal. use_color combines the user's
 * choice, the capture setting and a callback that asks about the terminal; is_terminal accepts
 * either a console mode or a pipe name that is_msys_terminal_pipe recognises. The tests use plain
 * values, so they need no real console or pipe.
 */
#include "test_runner/terminal/color_choice.hpp"

#include <gtest/gtest.h>

namespace {

using test_runner::ColorChoice;
using test_runner::RunOptions;
using test_runner::terminal::is_msys_terminal_pipe;
using test_runner::terminal::is_terminal;
using test_runner::terminal::use_color;

TEST(ColorChoice, DecidesFromTheChoiceCaptureAndTerminal) {
    struct Case {
        ColorChoice choice;
        bool no_capture;
        bool terminal;
        bool expected;
        bool asks_terminal;
    };
    // Always and Never settle the matter alone. Auto gives no colour when capture is off, even on
    // a terminal, and otherwise follows the terminal's answer.
    const std::vector<Case> cases = {
        {ColorChoice::Always, false, false, true, false},
        {ColorChoice::Always, true, false, true, false},
        {ColorChoice::Never, false, true, false, false},
        {ColorChoice::Auto, false, true, true, true},
        {ColorChoice::Auto, false, false, false, true},
        {ColorChoice::Auto, true, true, false, false},
    };
    for (const auto& c : cases) {
        RunOptions options;
        options.color = c.choice;
        options.no_capture = c.no_capture;
        // Counts the callback's runs: the terminal must be asked exactly once when its answer
        // matters, and not at all when the options already decide.
        int asked = 0;
        EXPECT_EQ(use_color(options,
                            [&] {
                                ++asked;
                                return c.terminal;
                            }),
                  c.expected)
            << static_cast<int>(c.choice) << c.no_capture << c.terminal;
        EXPECT_EQ(asked, c.asks_terminal ? 1 : 0);
    }
}

TEST(ColorChoice, RecognisesMsysAndCygwinTerminalPipes) {
    // Only the part after the last backslash counts. It must start with "msys-" or "cygwin-", in
    // lower case, and contain a pty part; so "msys-abc-pty0\other" fails because its last part is
    // "other".
    const std::vector<std::pair<std::string_view, bool>> cases = {
        {"\\Device\\NamedPipe\\msys-1888ae32e00d56aa-pty0-to-master", true},
        {"\\\\.\\pipe\\cygwin-e022582115c10879-pty4-from-master", true},
        {"msys-abc-pty0", true},
        {"\\pipe\\msys-1888ae32e00d56aa-to-master", false},
        {"\\pipe\\MSYS-1888ae32e00d56aa-pty0", false},
        {"\\pipe\\other-msys-pty0", false},
        {"\\pipe\\msys-abc-pty0\\other", false},
        {"\\pipe\\mingw-abc-pty0", false},
        {"", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(is_msys_terminal_pipe(name), expected) << name;
    }
}

// A console mode is enough by itself, whatever the pipe name says. Without one, a missing name
// means no terminal.
TEST(ColorChoice, ConsoleModeOrTerminalPipeIsATerminal) {
    EXPECT_TRUE(is_terminal(true, std::nullopt));
    EXPECT_TRUE(is_terminal(true, "\\pipe\\other"));
    EXPECT_TRUE(is_terminal(false, "\\pipe\\msys-abc-pty1-from-master"));
    EXPECT_FALSE(is_terminal(false, "\\pipe\\other"));
    EXPECT_FALSE(is_terminal(false, std::nullopt));
}

} // namespace
