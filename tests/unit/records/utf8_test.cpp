/*
 * Table test of lossy UTF-8 decoding: each row pairs an input with its expected decoding, and the
 * validity check must agree with whether decoding left the input unchanged.
 */
#include "test_runner/records/utf8.hpp"

#include <gtest/gtest.h>

namespace {

struct LossyCase {
    std::string input;
    std::string expected;
};

class Lossy : public testing::TestWithParam<LossyCase> {};

TEST_P(Lossy, ReplacesEachMaximalInvalidSubpart) {
    EXPECT_EQ(test_runner::decode_utf8_lossy(GetParam().input), GetParam().expected);
    // Validity needs no column of its own, since a row whose input equals its expected text is a
    // valid one: the lone \xC3 must give false, while the single zero byte must give true.
    EXPECT_EQ(test_runner::is_valid_utf8(GetParam().input),
              GetParam().input == GetParam().expected);
}

const std::string fffd = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Sequences, Lossy,
    testing::Values(LossyCase{"plain", "plain"}, LossyCase{"caf\xC3\xA9", "caf\xC3\xA9"},
                    LossyCase{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                    LossyCase{"a\xFF"
                              "b",
                              "a" + fffd + "b"},
                    LossyCase{"\xC3", fffd}, // truncated at the end
                    LossyCase{"\xE2\x82"
                              "x",
                              fffd + "x"},                         // one subpart, one mark
                    LossyCase{"\xED\xA0\x80", fffd + fffd + fffd}, // surrogate: three marks
                    LossyCase{"\xC0\xAF", fffd + fffd},            // overlong
                    LossyCase{"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
                    LossyCase{std::string("\0", 1), std::string("\0", 1)}));

} // namespace
