#include "test_runner/report/piece_writer.hpp"

#include "test_runner/records/utf8.hpp"
#include "tests/unit/report/every_escape_class.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using test_runner::report::piece_end;
using test_runner::report::PieceWriter;

TEST(PieceEnd, EndsBeforeTheNextCharacterOrAfterARunOfContinuationBytes) {
    struct Row {
        std::string_view text;
        std::size_t size;
        std::size_t end;
    };
    const Row rows[] = {
        {"abc", 10, 3},                   // shorter than the size
        {"abc", 0, 1},                    // at least one byte
        {"abcdef", 2, 2},                 // ASCII: where asked
        {"a\xC3\xA9z", 2, 3},             // inside a two-byte character: after it
        {"a\xE2\x82\xAC", 2, 4},          // inside a three-byte one, at the text's end
        {"a\xF0\x9F\x98\x80z", 2, 5},     // inside a four-byte one
        {"a\xC3\xC3z", 2, 2},             // a lead byte starts the next unit
        {"a\x80\x80\x80\x80\x80z", 1, 4}, // three stray continuation bytes end any unit
        {"a\x80\x80\x80\x80\x80z", 3, 4}, // two continuation bytes before, one after
        {"a\xF0\x9F\x98\x80\x80z", 5, 5}, // a stray byte after a whole character
        {"ab\xFF\xFE", 3, 3},             // bytes that are never valid start units
    };
    for (const Row& row : rows) {
        EXPECT_EQ(piece_end(row.text, row.size), row.end)
            << testing::PrintToString(std::string(row.text)) << " at " << row.size;
    }
}

// Decoding the pieces one by one gives the decoding of the whole: no character, and no
// invalid sequence that stands for one, runs across a piece end.
TEST(PieceEnd, PiecesDecodeAsTheWhole) {
    const std::string text = report_test::every_escape_class_output(20000);
    for (const std::size_t size : report_test::small_piece_sizes) {
        std::string decoded;
        for (std::string_view rest = text; !rest.empty();) {
            const std::size_t end = piece_end(rest, size);
            ASSERT_LE(end, size + 3);
            decoded += test_runner::decode_utf8_lossy(rest.substr(0, end));
            rest.remove_prefix(end);
        }
        EXPECT_TRUE(decoded == test_runner::decode_utf8_lossy(text)) << size;
    }
}

TEST(PieceWriter, WritesAPieceWheneverOneHasGatheredAndTheRestOnFlush) {
    report_test::LargestWriteOutput out;
    PieceWriter pieces(out, 8);
    ASSERT_TRUE(pieces.append("0123"));
    EXPECT_EQ(out.writes, 0);
    ASSERT_TRUE(pieces.append("456789ab"));
    EXPECT_EQ(out.text, "01234567");
    ASSERT_TRUE(pieces.append("\xE2\x82\xAC"));
    ASSERT_TRUE(pieces.flush());
    EXPECT_EQ(out.text, "0123456789ab\xE2\x82\xAC");
    EXPECT_EQ(out.writes, 2);
    EXPECT_EQ(out.flushes, 2);
    EXPECT_LE(out.largest, 8u);
}

} // namespace
