/*
 * Checks the JSON encoding of strings, durations and unsigned numbers. Two small wrappers run the
 * appending functions on an empty string so that results can be compared directly. The string
 * tests combine a table of fixed escapes with sweeps over whole byte ranges, invalid UTF-8 and a
 * long text, and the duration tests check both the exact digits and the value read back from them.
 */
#include "test_runner/report/json_encoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::literals;
using test_runner::Duration;
namespace json = test_runner::report::json;

std::string escaped(std::string_view text) {
    std::string out;
    json::append_escaped(out, text);
    return out;
}

std::string seconds(Duration d) {
    std::string out;
    json::append_seconds(out, d);
    return out;
}

struct EscapeCase {
    std::string_view input;
    std::string_view expected;
};

TEST(JsonEscape, EscapesByTheTable) {
    // The zero byte needs the sv suffix, because a string_view made from the plain literal would
    // stop there and be empty. DEL is escaped as well, although JSON does not demand it.
    const EscapeCase cases[] = {
        {"\"", R"(\")"},
        {"\\", R"(\\)"},
        {"\b", R"(\b)"},
        {"\t", R"(\t)"},
        {"\n", R"(\n)"},
        {"\f", R"(\f)"},
        {"\r", R"(\r)"},
        {"\0"sv, R"(\u0000)"},
        {"\x01", R"(\u0001)"},
        {"\x0b", R"(\u000b)"},
        {"\x1b", R"(\u001b)"},
        {"\x1f", R"(\u001f)"},
        {"\x7f", R"(\u007f)"},
        {"\xC3\xA9", "\xC3\xA9"},                 // é: its two bytes unchanged
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // a four-byte sequence unchanged
        {"a\"b\\c\td\ne\x01"
         "f\x7f"
         "g",
         R"(a\"b\\c\td\ne\u0001f\u007fg)"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escaped(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(JsonEscape, CopiesEveryOtherPrintableAsciiByte) {
    // The loop stops before 0x7f because DEL is escaped, not copied.
    for (char c = 0x20; c < 0x7f; ++c) {
        if (c == '"' || c == '\\') {
            continue;
        }
        EXPECT_EQ(escaped(std::string(1, c)), std::string(1, c));
    }
}

TEST(JsonEscape, EveryControlByteBecomesAnEscape) {
    for (int b = 0; b < 0x20; ++b) {
        const std::string out = escaped(std::string(1, static_cast<char>(b)));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], '\\');
        EXPECT_TRUE(out.size() == 2 || out.size() == 6) << b;
    }
}

TEST(JsonEscape, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(escaped("a\xFF"
                      "b\n"),
              "a\xEF\xBF\xBD"
              "b\\n");
    EXPECT_EQ(escaped("\xE2\x82"), "\xEF\xBF\xBD"); // truncated sequence: one replacement
    EXPECT_EQ(escaped("\"\xC0\xAF\""), "\\\"\xEF\xBF\xBD\xEF\xBF\xBD\\\"");
}

// Long texts are escaped in pieces; the result must not change where a piece ends.
TEST(JsonEscape, LongTextsEscapeAsShortOnesDo) {
    // Nine bytes mixing plain, escaped and two-byte characters; 2000 copies make 18000 bytes. As
    // nine is odd, boundaries at a multiple of a power of two meet the piece at changing places.
    constexpr std::string_view piece = "ab\"\\\n\x01\xC3\xA9z";
    const std::string escaped_piece = escaped(piece);
    std::string text;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        text += piece;
        expected += escaped_piece;
    }
    EXPECT_EQ(escaped(text), expected);
}

struct SecondsCase {
    Duration duration;
    std::string_view expected;
};

TEST(JsonSeconds, ShortestRoundTripWithoutExponent) {
    // 100 ns is 1e-7 as a double, a value that shortest formatting would write with an exponent;
    // the expected text keeps plain decimals. Whole seconds carry no decimal point.
    const SecondsCase cases[] = {
        {Duration::zero(), "0"},
        {1234567ns, "0.001234567"},
        {500ms, "0.5"},
        {2s, "2"},
        {100ns, "0.0000001"},
        {1ns, "0.000000001"},
        {14320100ns, "0.0143201"},
        {3s + 1ns, "3.000000001"},
        {1000000s, "1000000"},
        {9000000000s, "9000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(seconds(c.duration), c.expected) << c.duration.count() << "ns";
    }
}

TEST(JsonSeconds, ReadsBackToTheSameDouble) {
    // The last value is one nanosecond short of a day, which needs 14 significant digits.
    for (const Duration d : {1ns, 7ns, 123456789ns, 999999999ns, 86399999999999ns}) {
        const std::string text = seconds(d);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        // Exact equality is intended: the text must carry enough digits to restore the same
        // double.
        EXPECT_EQ(std::stod(text), test_runner::duration_seconds(d)) << text;
    }
}

TEST(JsonUnsigned, WritesDecimal) {
    std::string out;
    json::append_unsigned(out, 0);
    out += ' ';
    // The largest 64-bit unsigned value, which would turn negative if it passed through a signed
    // type.
    json::append_unsigned(out, 18446744073709551615ULL);
    EXPECT_EQ(out, "0 18446744073709551615");
}

} // namespace
