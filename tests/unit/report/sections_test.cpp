/*
 * Checks the whole text write_section produces: a title, a block for each case with output, the
 * title again and the sorted names. The short cases render through section() and compare literals.
 * The two long-output tests build their expectation with decode_utf8_lossy, which ties decoding in
 * pieces to decoding the same bytes in one go. The last test breaks each write in turn.
 */
#include "test_runner/report/sections.hpp"

#include "test_runner/records/utf8.hpp"
#include "tests/unit/report/console_test_support.hpp"
#include "tests/unit/report/every_escape_class.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console_test::FailingOutput;
using console_test::named;
using test_runner::CaseOutput;
using test_runner::report::ConsoleWriter;
using test_runner::report::write_section;

// Renders one section into memory. The check is an EXPECT because GoogleTest's ASSERT macros
// return without a value, which a function returning a string does not allow.
std::string section(std::string_view title, const std::vector<CaseOutput>& entries) {
    test_support::RecordingOutput out;
    ConsoleWriter writer(out, true);
    EXPECT_TRUE(write_section(writer, title, entries));
    return out.text;
}

TEST(Section, OneFailureWithTwoLinesOfOutput) {
    const std::vector<CaseOutput> entries = {
        {named("credential_config_tests_fallback_roundtrip"),
         "first captured line\nsecond captured line\n"},
    };
    // The writer adds a newline after an output even when it already ends in one. That gives the
    // first blank line after "second captured line"; the newline that opens the closing title
    // gives the second.
    EXPECT_EQ(section("failures", entries), "\n"
                                            "failures:\n"
                                            "\n"
                                            "---- credential_config_tests_fallback_roundtrip "
                                            "stdout ----\n"
                                            "first captured line\n"
                                            "second captured line\n"
                                            "\n"
                                            "\n"
                                            "failures:\n"
                                            "    credential_config_tests_fallback_roundtrip\n");
}

TEST(Section, EmptyOutputAppearsOnlyInTheNameList) {
    EXPECT_EQ(section("failures", {{named("silent"), ""}}),
              "\nfailures:\n\nfailures:\n    silent\n");
    EXPECT_EQ(section("failures", {{named("silent"), ""}, {named("talks"), "hi"}}),
              "\nfailures:\n\n---- talks stdout ----\nhi\n\nfailures:\n    silent\n    talks\n");
}

TEST(Section, EmptyListHasBothTitlesAndNothingElse) {
    EXPECT_EQ(section("failures", {}), "\nfailures:\n\nfailures:\n");
}

TEST(Section, BlocksKeepArrivalOrderWhileNamesAreSortedByteWise) {
    const std::vector<CaseOutput> entries = {
        {named("b_case"), "from b"},
        {named("\xC3\xA9_case"), "from e-acute"},
        {named("a_case"), "from a"},
        {named("B_case"), "from B"},
    };
    // Names compare as bytes: B is 0x42, a is 0x61, b is 0x62 and the e-acute starts with 0xC3, so
    // capitals come first and non-ASCII names last.
    EXPECT_EQ(section("successes", entries), "\nsuccesses:\n\n"
                                             "---- b_case stdout ----\nfrom b\n"
                                             "---- \xC3\xA9_case stdout ----\nfrom e-acute\n"
                                             "---- a_case stdout ----\nfrom a\n"
                                             "---- B_case stdout ----\nfrom B\n"
                                             "\nsuccesses:\n"
                                             "    B_case\n"
                                             "    a_case\n"
                                             "    b_case\n"
                                             "    \xC3\xA9_case\n");
}

TEST(Section, InvalidUtf8IsShownWithReplacementCharacters) {
    // \xFF never starts a character and \xC3 loses its second byte to the end of the output, so
    // each becomes one U+FFFD. The literal is split because the hex escape would otherwise take
    // the b as another digit.
    EXPECT_EQ(section("failures", {{named("bytes"), "a\xFF"
                                                    "b\xC3"}}),
              "\nfailures:\n\n---- bytes stdout ----\na\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\n\nfailures:\n    bytes\n");
}

TEST(Section, LargeOutputsAreWrittenWholeAndDecodedAcrossEveryPiece) {
    // Outputs above and below the size that is written straight from the run's buffer, with
    // invalid bytes inside long valid runs, at their ends and next to each other.
    std::string large_valid(200000, 'v');
    large_valid[100] = '\n';
    std::string large_invalid(150000, 'w');
    // Bad bytes sit at the first and last index and around 65536, so decoding in 64 KiB pieces
    // would meet them at the end of one piece and the start of the next.
    for (const std::size_t at : {0u, 65535u, 65536u, 65537u, 100000u, 149999u}) {
        large_invalid[at] = '\xFF';
    }
    // The first two bytes of a three-byte character, cut short by a plain w instead of by the end
    // of the text.
    large_invalid.replace(70000, 2, "\xE2\x82");
    const std::vector<CaseOutput> entries = {
        {named("small"), "s\xC3"},
        {named("large_valid"), large_valid},
        {named("large_invalid"), large_invalid},
        {named("small_after"), "t"},
    };
    std::string expected = "\nfailures:\n\n";
    for (const CaseOutput& entry : entries) {
        expected += "---- " + std::string(entry.descriptor.name) + " stdout ----\n" +
                    test_runner::decode_utf8_lossy(entry.output) + "\n";
    }
    expected += "\nfailures:\n    large_invalid\n    large_valid\n    small\n    small_after\n";
    test_support::RecordingOutput out;
    ConsoleWriter writer(out, false);
    ASSERT_TRUE(write_section(writer, "failures", entries));
    EXPECT_EQ(out.text, expected);
}

TEST(Section, OutputsGiveTheSameBlocksInPiecesOfAnySize) {
    const std::vector<CaseOutput> entries = {
        {named("first"), report_test::every_escape_class_output(40000)},
        {named("second"), report_test::every_escape_class_output(3000).substr(7)},
    };
    std::string expected = "\nsuccesses:\n\n";
    for (const CaseOutput& entry : entries) {
        expected += "---- " + std::string(entry.descriptor.name) + " stdout ----\n" +
                    test_runner::decode_utf8_lossy(entry.output) + "\n";
    }
    expected += "\nsuccesses:\n    first\n    second\n";
    for (const std::size_t piece_size : report_test::small_piece_sizes) {
        report_test::LargestWriteOutput out;
        ConsoleWriter writer(out, false);
        ASSERT_TRUE(write_section(writer, "successes", entries, piece_size));
        EXPECT_TRUE(out.text == expected) << piece_size;
        // Gathered text stops at a piece, but a heading joins it whole.
        EXPECT_LE(out.largest, piece_size + 32) << piece_size;
    }
}

TEST(Section, StopsAtTheFirstFailedWrite) {
    const std::vector<CaseOutput> entries = {{named("one"), "out"}, {named("two"), ""}};
    // Heading, blank line with the block, heading, two names.
    for (int failing = 0; failing < 5; ++failing) {
        FailingOutput out(FailingOutput::Call::Write, failing);
        ConsoleWriter writer(out, false);
        const auto result = write_section(writer, "failures", entries);
        ASSERT_FALSE(result) << failing;
        EXPECT_EQ(result.error().message, console_test::broken_pipe.message);
        EXPECT_EQ(out.calls_after_failure, 0) << failing;
    }
}

} // namespace
