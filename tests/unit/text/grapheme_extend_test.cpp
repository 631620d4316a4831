// The Grapheme_Extend table against the ranges derived on their own from the same database
// (general categories Mn and Me plus Other_Grapheme_Extend), and every quoted form that uses
// it: each range's first and last code point is escaped, its neighbours are not.

#include "crates/service/src/secret_store_error.hpp"
#include "test_runner/records/utf8.hpp"
#include "test_runner/values/quoted.hpp"
#include "crates/text/src/unicode/grapheme_extend.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using text::unicode::CodePointRange;
using text::unicode::is_grapheme_extend;

constexpr CodePointRange database_ranges[] = {
#include "tests/unit/text/grapheme_extend_ranges.inc"
};

std::string utf8(char32_t c) {
    std::string out;
    test_runner::append_utf8(out, c);
    return out;
}

std::string escaped(char32_t c) {
    constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    do {
        hex.insert(hex.begin(), digits[c & 0xF]);
        c >>= 4;
    } while (c != 0);
    return "\"\\u{" + hex + "}\"";
}

std::string raw(char32_t c) { return "\"" + utf8(c) + "\""; }

// The code points the service's quoted form escapes for being invisible or reordering text,
// whatever their marks.
bool service_format_character(char32_t c) {
    return c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

TEST(GraphemeExtend, TableMatchesTheDatabaseRanges) {
    const auto table = text::unicode::grapheme_extend_ranges();
    ASSERT_EQ(table.size(), std::size(database_ranges));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].first, database_ranges[i].first) << i;
        EXPECT_EQ(table[i].last, database_ranges[i].last) << i;
    }
    EXPECT_EQ(text::unicode::grapheme_extend_version(), "15.0.0");
}

TEST(GraphemeExtend, RangeEndsAreMarksAndTheirNeighboursAreNot) {
    for (const CodePointRange& range : database_ranges) {
        SCOPED_TRACE(testing::Message() << std::hex << "range " << std::uint32_t{range.first}
                                        << ".." << std::uint32_t{range.last});
        for (const char32_t inside : {range.first, range.last}) {
            EXPECT_TRUE(is_grapheme_extend(inside));
            EXPECT_EQ(test_runner::quoted(utf8(inside)), escaped(inside));
            EXPECT_EQ(service::quoted_debug(utf8(inside)), escaped(inside));
        }
        for (const char32_t outside : {range.first - 1, range.last + 1}) {
            EXPECT_FALSE(is_grapheme_extend(outside));
            EXPECT_EQ(test_runner::quoted(utf8(outside)), raw(outside));
            EXPECT_EQ(service::quoted_debug(utf8(outside)),
                      service_format_character(outside) ? escaped(outside) : raw(outside));
        }
    }
}

TEST(GraphemeExtend, TextsAroundTheTable) {
    EXPECT_FALSE(is_grapheme_extend(0));
    EXPECT_FALSE(is_grapheme_extend(U'a'));
    EXPECT_FALSE(is_grapheme_extend(0x10FFFF));
    EXPECT_EQ(test_runner::quoted("x\xD2\x83"), R"("x\u{483}")");
    EXPECT_EQ(test_runner::quoted("e\xCC\x81\xF0\x9D\x85\xA7"), R"("e\u{301}\u{1d167}")");
}

} // namespace
