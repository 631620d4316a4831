/*
 * Tests ConsoleTerminal against a fake console, with no real one needed. The fake and the
 * recording sink append to one shared event list, so a test can check not only which attributes
 * were set but also when, relative to writes and flushes. Colours start from the console's own
 * attributes and return to them on reset.
 */
#include "test_runner/terminal/console_terminal.hpp"

#include "terminal_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace terminal_test;
using test_runner::terminal::ConsoleApi;
using test_runner::terminal::ConsoleColors;
using test_runner::terminal::ConsoleTerminal;

// Stands in for the Windows console: reports a fixed attribute word (or no console) and logs
// every change in the same log as the sink, so the order of text and colour shows.
class FakeConsole final : public ConsoleApi {
public:
    // Keeps a reference to the log, so the caller's vector must outlive the fake.
    FakeConsole(std::optional<std::uint16_t> attributes, std::vector<std::string>& events)
        : attributes_(attributes), events_(events) {}

    std::optional<std::uint16_t> attributes() override { return attributes_; }
    // Logs at least two hex digits, so 7 appears as "attributes 07". The buffer has room for the
    // four digits a 16-bit value can need.
    void set_attributes(std::uint16_t attributes) override {
        char text[8];
        std::snprintf(text, sizeof text, "%02X", attributes);
        events_.push_back(std::string("attributes ") + text);
    }

private:
    std::optional<std::uint16_t> attributes_;
    std::vector<std::string>& events_;
};

// Member order matters: the terminal's parts refer to events and bytes, so those are declared
// first, which builds them before the terminal and destroys them after it.
struct Console {
    explicit Console(std::optional<std::uint16_t> attributes)
        : terminal(std::make_unique<FakeConsole>(attributes, events),
                   std::make_unique<RecordingSink>(bytes, &events)) {}

    std::vector<std::string> events;
    std::string bytes;
    ConsoleTerminal terminal;
};

// 0x1E splits into foreground 0xE, which is bright plus bits 6 and so colour 3 + 8 = 11, and
// background 1, which is colour 4. In 0x4087 the high byte is ignored.
TEST(ConsoleTerminal, DefaultsComeFromTheConsoleOrAreWhiteOnBlack) {
    EXPECT_EQ(Console(0x1E).terminal.default_colors(), (ConsoleColors{11, 4}));
    EXPECT_EQ(Console(0x1E).terminal.current_colors(), (ConsoleColors{11, 4}));
    EXPECT_EQ(Console(0x4087).terminal.default_colors(), (ConsoleColors{7, 8}));
    EXPECT_EQ(Console(std::nullopt).terminal.default_colors(), (ConsoleColors{7, 0}));
}

TEST(ConsoleTerminal, ColoursAWordAndRestoresTheDefaults) {
    Console console(0x1E); // light yellow on blue
    EXPECT_TRUE(console.terminal.write("test a ... ").has_value());
    EXPECT_EQ(console.terminal.set_foreground(2), true);
    EXPECT_EQ(console.terminal.current_colors(), (ConsoleColors{2, 4}));
    EXPECT_TRUE(console.terminal.write("ok").has_value());
    EXPECT_EQ(console.terminal.reset(), true);
    EXPECT_EQ(console.terminal.current_colors(), (ConsoleColors{11, 4}));
    // The flush before each attribute change is essential: text still buffered would otherwise
    // appear in the new colour. Setting the foreground keeps the background, so green on blue is
    // 0x12, and reset brings back 0x1E.
    EXPECT_EQ(console.events, (std::vector<std::string>{
                                  "write test a ... ",
                                  "flush",
                                  "attributes 12",
                                  "write ok",
                                  "flush",
                                  "attributes 1E",
                              }));
}

TEST(ConsoleTerminal, ResetAlsoRestoresTheBackground) {
    // With no attributes to read, the defaults are 7 on 0, so reset sends 07. The flush comes even
    // though nothing was written.
    Console console(std::nullopt);
    EXPECT_EQ(console.terminal.set_foreground(9), true);
    EXPECT_EQ(console.terminal.reset(), true);
    EXPECT_EQ(console.events,
              (std::vector<std::string>{"flush", "attributes 0C", "flush", "attributes 07"}));
}

} // namespace
