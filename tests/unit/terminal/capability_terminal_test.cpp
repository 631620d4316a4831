/*
 * Exercises CapabilityTerminal, which turns colour and reset requests into the strings of a
 * terminal description and writes them to a sink it owns. Each test builds a description, attaches
 * a RecordingSink that appends to a local string, and compares that string with the expected
 * escape sequences. Return values carry three outcomes: true when a sequence was used, false when
 * the terminal has no means for it, and an error when expansion or writing fails.
 */
#include "test_runner/terminal/capability_terminal.hpp"

#include "test_runner/terminal/builtin_description.hpp"

#include "terminal_test_support.hpp"

#include <gtest/gtest.h>

namespace {

using namespace terminal_test;
using test_runner::IoErrorKind;
using test_runner::terminal::CapabilityTerminal;
using test_runner::terminal::msys_builtin_description;
using test_runner::terminal::TerminalDescription;

// An absent colour count leaves the "colors" key out altogether, so a test can tell "not
// described" from a count of zero.
TerminalDescription description(std::optional<std::uint32_t> colors,
                                std::map<std::string, std::string, std::less<>> strings) {
    TerminalDescription d;
    d.names = {"test"};
    if (colors) {
        d.numbers["colors"] = *colors;
    }
    d.strings = std::move(strings);
    return d;
}

// setaf has two branches: colours below 8 give 3N, others 9(N-8), so 10 becomes \x1b[92m. That
// lets a test see whether a bright colour was passed on or folded to its base.
const std::map<std::string, std::string, std::less<>> ansi = {
    {"setaf", "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m"},
    {"setab", "\x1b[4%p1%dm"},
    {"sgr0", "\x1b[m"},
};

TEST(CapabilityTerminal, BuiltInDescriptionColoursAWord) {
    // The sink writes into this string, so it is declared before the terminal and is destroyed
    // after it.
    std::string bytes;
    CapabilityTerminal terminal(msys_builtin_description(), std::make_unique<RecordingSink>(bytes));
    EXPECT_EQ(terminal.num_colors(), 8U);
    // Comparing the result with true checks two things at once: an error fails the comparison just
    // as false does.
    EXPECT_EQ(terminal.set_foreground(2), true);
    ASSERT_TRUE(terminal.write("ok").has_value());
    EXPECT_EQ(terminal.reset(), true);
    EXPECT_TRUE(terminal.flush().has_value());
    EXPECT_EQ(bytes, "\x1b[32mok\x1b[0m");
}

// The reported count is 0 unless both colour strings exist, whatever number the description gives.
// With both present the number passes through unchanged, even 0xFFFFFFFF.
TEST(CapabilityTerminal, ColourCountNeedsSetafAndSetab) {
    struct Case {
        std::optional<std::uint32_t> colors;
        std::vector<std::string> strings;
        std::uint32_t expected;
    };
    const std::vector<Case> cases = {
        {8, {"setaf", "setab"}, 8},
        {256, {"setaf", "setab"}, 256},
        {8, {"setaf"}, 0},
        {8, {"setab"}, 0},
        {std::nullopt, {"setaf", "setab"}, 0},
        {0xFFFFFFFF, {"setaf", "setab"}, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string, std::less<>> strings;
        // Empty strings are enough here: the count depends on a capability being present, not on
        // what it holds.
        for (const auto& name : c.strings) {
            strings[name] = "";
        }
        std::string bytes;
        const CapabilityTerminal terminal(description(c.colors, strings),
                                          std::make_unique<RecordingSink>(bytes));
        EXPECT_EQ(terminal.num_colors(), c.expected) << testing::PrintToString(c.strings);
    }
}

TEST(CapabilityTerminal, ChoosesTheSequenceForEachColour) {
    struct Case {
        std::uint32_t colors;
        test_runner::TerminalColor color;
        bool applied;
        std::string bytes;
    };
    // Only 8 to 15 fold, and only when the colour is not below the count. With 8 colours, 10
    // becomes 2 and gives 32; with 16 it stays 10 and gives 92. With 2 colours, 9 folds to 1 and
    // works, but 2 has nothing to fold to. 16 on an 8-colour terminal is refused too. A refused
    // colour returns false and writes no bytes.
    const std::vector<Case> cases = {
        {8, 2, true, "\x1b[32m"}, {8, 10, true, "\x1b[32m"}, // bright falls back to its base colour
        {8, 8, true, "\x1b[30m"}, {8, 15, true, "\x1b[37m"}, {16, 10, true, "\x1b[92m"},
        {8, 16, false, ""},       {8, 7, true, "\x1b[37m"},  {2, 2, false, ""},
        {2, 9, true, "\x1b[31m"}, {0, 2, false, ""},
    };
    for (const auto& c : cases) {
        std::string bytes;
        CapabilityTerminal terminal(description(c.colors, ansi),
                                    std::make_unique<RecordingSink>(bytes));
        EXPECT_EQ(terminal.set_foreground(c.color), c.applied) << c.colors << " " << c.color;
        EXPECT_EQ(bytes, c.bytes) << c.colors << " " << c.color;
    }
}

// Without setab the colour count is 0, so setaf is never used although it is there. Reset does not
// depend on the count and still sends sgr0.
TEST(CapabilityTerminal, SetafWithoutSetabNeverColoursButStillResets) {
    std::string bytes;
    CapabilityTerminal terminal(description(8, {{"setaf", "\x1b[3%p1%dm"}, {"sgr0", "\x1b[m"}}),
                                std::make_unique<RecordingSink>(bytes));
    EXPECT_EQ(terminal.set_foreground(2), false);
    EXPECT_EQ(terminal.reset(), true);
    EXPECT_EQ(bytes, "\x1b[m");
}

TEST(CapabilityTerminal, ResetUsesTheFirstOfSgr0SgrAndOp) {
    struct Case {
        std::map<std::string, std::string, std::less<>> strings;
        bool done;
        std::string bytes;
    };
    // Presence decides the order sgr0, sgr, op. An empty sgr0 therefore still wins over op and
    // reports success with no bytes written. sgr is expanded with its parameters at zero, so the
    // %p1 condition drops ";7" and \x1b[0m remains.
    const std::vector<Case> cases = {
        {{{"sgr0", "A"}, {"sgr", "B"}, {"op", "C"}}, true, "A"},
        {{{"sgr", "\x1b[0%?%p1%t;7%;m"}, {"op", "C"}}, true, "\x1b[0m"},
        {{{"op", "\x1b[39;49m"}}, true, "\x1b[39;49m"},
        {{{"sgr0", ""}, {"op", "C"}}, true, ""},
        {{{"setaf", "x"}}, false, ""},
    };
    for (const auto& c : cases) {
        std::string bytes;
        CapabilityTerminal terminal(description(8, c.strings),
                                    std::make_unique<RecordingSink>(bytes));
        EXPECT_EQ(terminal.reset(), c.done) << testing::PrintToString(c.strings);
        EXPECT_EQ(bytes, c.bytes) << testing::PrintToString(c.strings);
    }
}

TEST(CapabilityTerminal, ExpansionFailuresAreInvalidData) {
    std::string bytes;
    // The empty setab is needed: without it the colour count would be 0 and set_foreground would
    // return false before expanding the broken setaf.
    CapabilityTerminal terminal(
        description(8, {{"setaf", "%d"}, {"setab", ""}, {"sgr0", "%{1}%{0}%/"}}),
        std::make_unique<RecordingSink>(bytes));
    const auto colour = terminal.set_foreground(2);
    ASSERT_FALSE(colour.has_value());
    EXPECT_EQ(colour.error().kind, IoErrorKind::InvalidData);
    EXPECT_EQ(colour.error().message, "stack is empty");
    const auto reset = terminal.reset();
    ASSERT_FALSE(reset.has_value());
    EXPECT_EQ(reset.error().kind, IoErrorKind::InvalidData);
    EXPECT_EQ(reset.error().message, "division by zero in %/");
    // Expansion comes before writing, so a failed one leaves no partial sequence in the output.
    EXPECT_EQ(bytes, "");
}

// The sink's own error kind must reach the caller as it is, not be turned into the InvalidData
// used for bad capabilities.
TEST(CapabilityTerminal, WriteFailuresPassThrough) {
    std::string bytes;
    CapabilityTerminal terminal(msys_builtin_description(),
                                std::make_unique<RecordingSink>(bytes, nullptr, true));
    // The braced list runs both calls, left to right, before the loop body starts, so reset is
    // attempted even though the colour has already failed.
    for (const auto& result : {terminal.set_foreground(2), terminal.reset()}) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, IoErrorKind::BrokenPipe);
    }
    EXPECT_FALSE(terminal.write("ok").has_value());
}

} // namespace
