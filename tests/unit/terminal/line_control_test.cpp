/*
 * Tests the control strings used to redraw a status line in place. line_control_for takes them
 * from a terminal description, erase builds the bytes that remove text already shown, and
 * choose_line_control decides from the report format, the options and the kind of terminal whether
 * there is a status line at all. No LineControl means no status line, whereas one with an empty
 * clear_to_end is still usable and erases with spaces.
 */
#include "test_runner/terminal/line_control.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_runner::ReportFormat;
using test_runner::terminal::choose_line_control;
using test_runner::terminal::line_control_for;
using test_runner::terminal::LineControl;
using test_runner::terminal::StatusLineSetting;
using test_runner::terminal::TerminalDescription;

TerminalDescription with_strings(std::map<std::string, std::string, std::less<>> strings) {
    TerminalDescription description;
    description.strings = std::move(strings);
    return description;
}

// The padding mark $<3> is stripped from el. A description without el gives no control, and
// neither does an el that is nothing but padding, since no bytes are left to send.
TEST(LineControl, FromADescriptionWithEl) {
    const auto control = line_control_for(
        with_strings({{"el", "\x1b[K$<3>"}, {"cr", "\r"}, {"cub1", "\x1b[D"}}), 120);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->clear_to_end, "\x1b[K");
    EXPECT_EQ(control->cursor_left, "\x1b[D");
    EXPECT_EQ(control->columns, 120u);
    EXPECT_FALSE(line_control_for(with_strings({{"cr", "\r"}}), 80));
    EXPECT_FALSE(line_control_for(with_strings({{"el", "$<5>"}}), 80));
}

// The first argument is the column where the text starts and the second its width. From column 0 a
// carriage return is enough; from column 3 a text of width 2 needs two steps left. Without el, the
// text is overwritten with spaces and the cursor moved back again: erase(4, 2) gives two
// backspaces, two spaces and two backspaces.
TEST(LineControl, EraseGoesBackAndClears) {
    LineControl terminal;
    terminal.clear_to_end = "\x1b[K";
    EXPECT_EQ(terminal.erase(0, 5), "\r\x1b[K");
    EXPECT_EQ(terminal.erase(3, 2), "\b\b\x1b[K");
    const LineControl console; // no el: spaces over the text
    EXPECT_EQ(console.erase(0, 3), "\r   \r");
    EXPECT_EQ(console.erase(4, 2), "\b\b  \b\b");
}

TEST(LineControl, ChosenOnlyForConsoleFormatsOnATerminalThatCanErase) {
    const TerminalDescription xterm = with_strings({{"el", "\x1b[K"}});
    const TerminalDescription dumb = with_strings({{"cr", "\r"}});
    // The progress field is absent when the variable is not set. want_clear tells "no status line"
    // (nullopt) from "erase with spaces" (an empty string), so the two must not be merged.
    struct Row {
        const char* what;
        ReportFormat format;
        bool no_capture;
        std::optional<std::string> progress;
        bool is_terminal;
        bool is_console;
        bool is_msys;
        std::optional<TerminalDescription> description;
        std::optional<std::string> want_clear; // nullopt: no status line
    };
    // A description with el comes first, even on a console. Without a description, an msys
    // terminal falls back to \x1b[K and a console to spaces; anything else gets no status line.
    // For the variable, "0" turns the line off, while "1" behaves as if it were unset.
    const std::vector<Row> rows = {
        {"pretty on xterm", ReportFormat::Pretty, false, {}, true, false, false, xterm, "\x1b[K"},
        {"terse on xterm", ReportFormat::Terse, false, {}, true, false, false, xterm, "\x1b[K"},
        {"variable 1", ReportFormat::Pretty, false, "1", true, false, false, xterm, "\x1b[K"},
        {"json", ReportFormat::Json, false, {}, true, false, false, xterm, {}},
        {"junit", ReportFormat::Junit, false, {}, true, false, false, xterm, {}},
        {"no capture", ReportFormat::Pretty, true, {}, true, false, false, xterm, {}},
        {"variable 0", ReportFormat::Pretty, false, "0", true, false, false, xterm, {}},
        {"not a terminal", ReportFormat::Pretty, false, {}, false, false, false, xterm, {}},
        {"dumb terminal", ReportFormat::Pretty, false, {}, true, false, false, dumb, {}},
        {"no description", ReportFormat::Pretty, false, {}, true, false, false, {}, {}},
        {"mintty", ReportFormat::Pretty, false, {}, true, false, true, {}, "\x1b[K"},
        {"console", ReportFormat::Pretty, false, {}, true, true, false, {}, ""},
        {"console, TERM described",
         ReportFormat::Pretty,
         false,
         {},
         true,
         true,
         false,
         xterm,
         "\x1b[K"},
    };
    for (const Row& row : rows) {
        StatusLineSetting setting;
        setting.format = row.format;
        setting.no_capture = row.no_capture;
        setting.progress_variable = row.progress;
        setting.is_terminal = row.is_terminal;
        setting.is_console = row.is_console;
        setting.is_msys_terminal = row.is_msys;
        // The callback holds the row by reference, which is fine because the setting lives only
        // for this pass of the loop.
        setting.description = [&row] { return row.description; };
        setting.columns = 100;
        const auto control = choose_line_control(setting);
        // Stops the test if presence differs, so both optionals hold a value when they are
        // dereferenced below.
        ASSERT_EQ(control.has_value(), row.want_clear.has_value()) << row.what;
        if (control) {
            EXPECT_EQ(control->clear_to_end, *row.want_clear) << row.what;
            EXPECT_EQ(control->columns, 100u) << row.what;
        }
    }
}

} // namespace
