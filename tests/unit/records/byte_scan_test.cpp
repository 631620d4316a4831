/*
 * Compares the fast byte scans and scanning copies with a simple scalar search that serves as the
 * reference. expect_agreement runs them over each subrange of a text, and the tests feed it single
 * bytes at varied positions and then random mixtures. The last test pins which bytes belong to a
 * set.
 */
#include "test_runner/records/byte_scan.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

namespace scan = test_runner::scan;

using JsonLike = scan::ByteSet<0x20, '"', '\\', 0x7F>;
using HighOnly = scan::ByteSet<0>;

// The scan the build uses and the word-at-a-time one that other targets use, both against the
// byte-at-a-time reference, for every start and end position.
template <class Set> void expect_agreement(const std::string& text) {
    for (std::size_t from = 0; from <= text.size(); ++from) {
        // Starting at from includes the empty range, where the result must equal the end position.
        for (std::size_t to = from; to <= text.size(); ++to) {
            const std::size_t expected = scan::find_scalar<Set>(text.data(), from, to);
            ASSERT_EQ(scan::find<Set>(text.data(), from, to), expected) << from << " " << to;
            ASSERT_EQ(scan::find_portable<Set>(text.data(), from, to), expected)
                << from << " " << to;
            for (const bool portable : {false, true}) {
                // The spare copy_overrun bytes give the copy room to write past the text it keeps.
                std::string copied(text.size() + scan::copy_overrun, '#');
                // Passed in as the start of the output and advanced by the copy, so afterwards it
                // marks the end of the copied bytes.
                char* end = copied.data();
                const std::size_t stop =
                    portable ? scan::copy_until_portable<Set>(text.data(), from, to, end)
                             : scan::copy_until<Set>(text.data(), from, to, end);
                ASSERT_EQ(stop, expected) << from << " " << to << " " << portable;
                ASSERT_EQ(std::string_view(copied.data(), end), text.substr(from, stop - from));
            }
        }
    }
}

TEST(ByteScan, EveryByteValueAtEveryPositionOfAFewSteps) {
    for (int b = 0; b < 256; ++b) {
        // A step of 3 shares no factor with 8, so the positions reach all eight offsets within an
        // 8-byte word.
        for (std::size_t at = 0; at < 40; at += 3) {
            std::string text(41, 'a');
            text[at] = static_cast<char>(b);
            expect_agreement<JsonLike>(text);
            expect_agreement<HighOnly>(text);
        }
    }
}

TEST(ByteScan, RandomTextsWithSeveralHits) {
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937_64 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string text(1 + random() % 70, 'm');
        for (int hits = random() % 4; hits > 0; --hits) {
            text[random() % text.size()] = static_cast<char>(random());
        }
        expect_agreement<JsonLike>(text);
        expect_agreement<scan::ByteSet<0x20, '>', '?'>>(text);
    }
}

// The first argument is an exclusive lower bound: 0x1F is a member and 0x20 is not. Bytes from
// 0x80 up belong without being listed.
TEST(ByteScan, ByteSetMembership) {
    EXPECT_TRUE(JsonLike::contains(0x00));
    EXPECT_TRUE(JsonLike::contains(0x1F));
    EXPECT_FALSE(JsonLike::contains(0x20));
    EXPECT_TRUE(JsonLike::contains('"'));
    EXPECT_TRUE(JsonLike::contains('\\'));
    EXPECT_TRUE(JsonLike::contains(0x7F));
    EXPECT_TRUE(JsonLike::contains(0x80));
    EXPECT_TRUE(JsonLike::contains(0xFF));
    EXPECT_FALSE(JsonLike::contains('~'));
    EXPECT_FALSE(HighOnly::contains(0x00));
}

} // namespace
