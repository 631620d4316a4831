/*
 * Drives expand_capability with tables of terminfo-style strings and compares the bytes, or the
 * error text, that come back. The first table covers output: stack operations, 32-bit arithmetic,
 * number formats, conditionals and full colour sequences. The second pairs malformed strings with
 * their messages. The remaining tests pin the size limits and the variables that %P stores and %g
 * reads, which live in an ExpansionVariables object the caller owns. The tables go through a
 * helper that supplies new variables on each call, so one case cannot affect the next; the
 * variables test calls the function directly because it needs values to survive between calls.
 */
#include "test_runner/terminal/capability_expansion.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_runner::terminal::expand_capability;
using test_runner::terminal::ExpansionVariables;

// Builds new variables for each call, so a value stored by %P is gone by the next call. Parameters
// default to none, and a string that reads a missing one gets 0: "%p1%d%p9%d" gives "00".
std::expected<std::string, std::string> expand(std::string_view capability,
                                               std::vector<std::int32_t> parameters = {}) {
    ExpansionVariables variables;
    return expand_capability(capability, parameters, variables);
}

// The capability is only a view. The tables fill it from string literals and constexpr views,
// which outlive the table; a temporary std::string would dangle here.
struct ExpansionCase {
    std::string_view capability;
    std::vector<std::int32_t> parameters;
    std::string expected;
};

// Colour capabilities as real terminals describe them.
constexpr std::string_view xterm_256_setaf =
    "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
// Colours below 8 use the short 3N form. A larger number is taken as packed red, green and blue:
// 0x123456 / 65536 = 18, 0x123456 / 256 & 255 = 52 and 0x123456 & 255 = 86, giving 38:2::18:52:86.
constexpr std::string_view xterm_direct_setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:"
                                                "%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
// With no parameters each condition reads 0, so the optional attributes are skipped, the last
// conditional takes its %e branch and emits \x0f, and the trailing $<2> comes through as plain
// text. Expansion does not strip padding marks.
constexpr std::string_view vt100_sgr = "\x1b[0%?%p1%p6%|%t;1%;%?%p2%t;4%;%?%p1%p3%|%t;7%;%?%p4%t;"
                                       "5%;m%?%p9%t\x0e%e\x0f%;$<2>";

// An ASSERT failure ends the whole test, while an EXPECT failure lets the later rows run.
TEST(CapabilityExpansion, ProducesTheBytesOfEachCommand) {
    // Some rows pin rules that are easy to miss. %A, %O and %! count a negative number as false,
    // so -1 %A 1 is 0 and !-5 is 1. %c keeps the low byte (321 gives 65, 'A') and turns 0 into
    // \x80. %i adds one to the first two parameters only. The flags + and - need a colon, since %+
    // and %- are arithmetic. A plus sign counts towards the precision (5 with %:+.3d is "+05"),
    // but a minus or a space does not ("-005", " 005").
    const std::vector<ExpansionCase> cases = {
        {"plain text", {}, "plain text"},
        {"\x1b[3%p1%dm", {2}, "\x1b[32m"},
        {"%p1%d", {5}, "5"},
        {"%p1%02d", {5}, " 5"}, // the 0 is a width digit, not zero padding
        {"%p1%.2d", {5}, "05"},
        {"%p1%{8}%<%t3%p1%d%e9%;", {2}, "32"},
        {"%p1%{8}%<%t3%p1%d%e9%;", {9}, "9"},
        {"100%%", {}, "100%"},
        {"%p1%c", {0}, "\x80"},
        {"%p1%c", {321}, "A"},
        {"%'A'%d", {}, "65"},
        {"%{2147483647}%d", {}, "2147483647"},
        {"%{}%d", {}, "0"},
        {"%p1%p2%p3%p4%p5%p6%p7%p8%p9%d%d%d%d%d%d%d%d%d",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         "987654321"},
        {"%p1%d%p9%d", {}, "00"},
        // Arithmetic wraps at 32 bits; division and remainder truncate toward zero.
        {"%{2147483647}%{1}%+%d", {}, "-2147483648"},
        {"%{0}%{7}%-%d", {}, "-7"},
        {"%{65536}%{65536}%*%d", {}, "0"},
        {"%{7}%{2}%/%d", {}, "3"},
        {"%{0}%{7}%-%{2}%/%d", {}, "-3"},
        {"%{0}%{7}%-%{2}%m%d", {}, "-1"},
        {"%{6}%{3}%&%d%{6}%{3}%|%d%{6}%{3}%^%d", {}, "275"},
        {"%{1}%{2}%=%d%{2}%{1}%>%d%{1}%{2}%<%d%{2}%{2}%=%d", {}, "0111"},
        {"%{1}%{2}%A%d%{1}%{0}%A%d%{0}%{1}%-%{1}%A%d", {}, "100"},
        {"%{0}%{3}%O%d%{0}%{0}%O%d%{0}%{1}%-%{0}%O%d", {}, "100"},
        {"%p1%!%d", {-5}, "1"},
        {"%{0}%!%d%{3}%!%d", {}, "10"},
        {"%{0}%~%d", {}, "-1"},
        {"%i%p1%d;%p2%d;%p3%d", {1, 2, 3}, "2;3;3"},
        {"%p1%PA%p2%Pz%gz%d%gA%d", {7, 8}, "87"},
        // Formats.
        {"%p1%o", {8}, "10"},
        {"%p1%#o", {8}, "010"},
        {"%p1%#.4o", {8}, "0010"},
        {"%p1%x%p1%X", {255}, "ffFF"},
        {"%p1%#x", {255}, "0xff"},
        {"%p1%#X", {255}, "0XFF"},
        {"%p1%#x", {0}, "0"},
        {"%p1%x", {-1}, "ffffffff"},
        {"%p1%.4x", {255}, "00ff"},
        {"%p1%:+d", {5}, "+5"},
        {"%p1%:+.3d", {5}, "+05"},
        {"%p1%:+d", {-5}, "-5"},
        {"%p1%.3d", {-5}, "-005"},
        {"%p1% d", {5}, " 5"},
        {"%p1% .3d", {5}, " 005"},
        {"%p1% d", {-5}, "-5"},
        {"%p1%4d|", {5}, "   5|"},
        {"%p1%:-4d|", {5}, "5   |"},
        {"%p1%:+-5.2d|", {5}, "+5   |"},
        {"%p1%#8.3x|", {10}, "   0x00a|"},
        {"%p1%d", {-2147483647 - 1}, "-2147483648"},
        // Conditionals, else-if chains and nesting.
        {"%?%p1%t1%e%p2%t2%e3%;", {1, 0}, "1"},
        {"%?%p1%t1%e%p2%t2%e3%;", {0, 1}, "2"},
        {"%?%p1%t1%e%p2%t2%e3%;", {0, 0}, "3"},
        {"%?%p1%t%?%p2%tA%eB%;%eC%;.", {1, 1}, "A."},
        {"%?%p1%t%?%p2%tA%eB%;%eC%;.", {1, 0}, "B."},
        {"%?%p1%t%?%p2%tA%eB%;%eC%;.", {0, 1}, "C."},
        {"%?%p1%t%y%%;%;ok", {0}, "ok"}, // skipped text is never interpreted
        {"a%", {}, "a"},
        // Real colour capabilities.
        {xterm_256_setaf, {2}, "\x1b[32m"},
        {xterm_256_setaf, {10}, "\x1b[92m"},
        {xterm_256_setaf, {196}, "\x1b[38;5;196m"},
        {xterm_direct_setaf, {2}, "\x1b[32m"},
        {xterm_direct_setaf, {0x123456}, "\x1b[38:2::18:52:86m"},
        {vt100_sgr, {}, "\x1b[0m\x0f$<2>"},
        {"\x1b[%?%p1%{8}%<%t%p1%{30}%+%e%p1%'R'%+%;%dm", {3}, "\x1b[33m"},
    };
    for (const auto& c : cases) {
        const auto expanded = expand(c.capability, c.parameters);
        // The assertion guards the dereference below. GoogleTest evaluates the streamed message
        // only on failure, so error() is not called on a successful result.
        ASSERT_TRUE(expanded.has_value()) << c.capability << ": " << expanded.error();
        EXPECT_EQ(*expanded, c.expected) << c.capability;
    }
}

TEST(CapabilityExpansion, ReportsEachMalformedConstruct) {
    // Where two faults meet, the row fixes which is reported: %P1 on an empty stack complains
    // about the name, %PA about the stack. The lone byte \xe9 is reported as the character U+00E9
    // in UTF-8, hence \xc3\xa9. Constants have no negative form in these tables, so the last row
    // builds the smallest value as 0 - 2147483647 - 1 and the divisor as 0 - 1.
    const std::vector<std::pair<std::string_view, std::string>> cases = {
        {"%d", "stack is empty"},
        {"%c", "stack is empty"},
        {"%{1}%+", "stack is empty"},
        {"%!", "stack is empty"},
        {"%t", "stack is empty"},
        {"%PA", "stack is empty"},
        {"%:5d", "stack is empty"},
        {"%l", "stack is empty"},
        {"%{1}%l", "a non-str was used with %l"},
        {"%{1}%s", "non-number on stack with %s"},
        {"%{1}%:5s", "non-number on stack with %s"},
        {"%p0", "bad param number"},
        {"%pa", "bad param number"},
        {"%P1", "bad variable name in %P"},
        {"%g!", "bad variable name in %g"},
        {"%'ab", "malformed character constant"},
        {"%{2147483648}", "int constant too large"},
        {"%{99999999999999999999}", "int constant too large"},
        {"%{12a}", "bad int constant"},
        {"%y", "unrecognized format option y"},
        {"%\xe9", "unrecognized format option \xc3\xa9"},
        {"%5z", "invalid format specifier"},
        {"%:5#d", "invalid format specifier"},
        {"%.2.3d", "invalid format specifier"},
        {"%.5-d", "invalid format specifier"},
        {"%99999d", "format width overflow"},
        {"%.65536d", "format precision overflow"},
        {"%{1}%{0}%/", "division by zero in %/"},
        {"%{1}%{0}%m", "remainder by zero in %m"},
        {"%{0}%{2147483647}%-%{1}%-%{0}%{1}%-%/",
         "division overflow in %/: the smallest value divided by -1"},
    };
    for (const auto& [capability, message] : cases) {
        const auto expanded = expand(capability);
        ASSERT_FALSE(expanded.has_value()) << capability << " gave " << *expanded;
        EXPECT_EQ(expanded.error(), message) << capability;
    }
}

TEST(CapabilityExpansion, LimitsAreInclusive) {
    // 65535 is the largest width or precision accepted; the error table has 65536 failing as a
    // precision. The remainder case below needs its own handling because INT_MIN % -1 is undefined
    // in C++, and the same operands under %/ are an error.
    EXPECT_EQ(expand("%{1}%.65535d")->size(), 65535U);
    EXPECT_EQ(expand("%{1}%65535d")->size(), 65535U);
    // The remainder of the smallest value by -1 is well defined: 0.
    EXPECT_EQ(expand("%{0}%{2147483647}%-%{1}%-%{0}%{1}%-%m%d"), "0");
}

// An upper-case letter selects a static variable and a lower-case one a dynamic variable, each
// indexed from its first letter: A is static 0 and b is dynamic 1. Both kinds survive into the
// next call with the same object.
TEST(CapabilityExpansion, VariablesLiveInTheSetTheCallerPasses) {
    ExpansionVariables variables;
    ASSERT_TRUE(expand_capability("%{5}%PA%{6}%Pb", {}, variables).has_value());
    EXPECT_EQ(variables.static_variables[0], 5);
    EXPECT_EQ(variables.dynamic_variables[1], 6);
    EXPECT_EQ(expand_capability("%gA%d%gb%d", {}, variables), "56");

    // Variables that were never set read as 0, and nothing leaks over from the other set.
    ExpansionVariables fresh;
    EXPECT_EQ(expand_capability("%gA%d%gb%d", {}, fresh), "00");
}

} // namespace
