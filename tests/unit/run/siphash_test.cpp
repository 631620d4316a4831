/*
 * Checks siphash13 and the case shuffling against fixed answers. Hash inputs are written as hex
 * and turned into bytes before hashing. For shuffling, numbered gives the cases ids by position,
 * shuffle_cases reorders them in place, and ids reads the numbers back, so an expected order is a
 * plain list of original positions. A change in the hash or in how the shuffle uses it would
 * change the orders users get for a known seed.
 */
#include "test_runner/run/selection.hpp"
#include "test_runner/run/siphash.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_runner::NumberedCase;
using test_runner::siphash13;
using test_runner::TestDescriptor;

// Takes two digits at a time, so "6162" gives two bytes. A last unpaired digit is dropped without
// an error, and std::stoi throws if a pair does not start with a number.
std::string hex_bytes(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Known answers of an independent SipHash-1-3 with the key 0: CPython 3.11's hash() of bytes
// objects, started with PYTHONHASHSEED=0.
struct KnownAnswer {
    const char* input_hex;
    std::uint64_t hash;
};

class SipHashKnownAnswer : public testing::TestWithParam<KnownAnswer> {};

TEST_P(SipHashKnownAnswer, MatchesIndependentImplementation) {
    EXPECT_EQ(siphash13(hex_bytes(GetParam().input_hex)), GetParam().hash);
}

// SipHash reads eight-byte words and puts the leftover bytes into a last word with the length. The
// inputs are 1, 8, 9, 16, 64 and 23 bytes long, which covers no full word, full words with nothing
// left over, and leftovers of 1 and of 7 bytes, the longest there can be.
INSTANTIATE_TEST_SUITE_P(
    CPython, SipHashKnownAnswer,
    testing::Values(KnownAnswer{"61", 0x407448d2b89b1813ULL},
                    KnownAnswer{"6162636465666768", 0x3f7b849c0b8e35eaULL},
                    KnownAnswer{"616263646566676869", 0xf89b34a3d11eb6e5ULL},
                    KnownAnswer{"000102030405060708090a0b0c0d0e0f", 0x8972188433a5c5b7ULL},
                    KnownAnswer{"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
                                "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f",
                                0x75e05fd5bbc870c6ULL},
                    KnownAnswer{"63726564656e7469616c5f636f6e6669675f7465737473",
                                0xb3204542c97c692aULL}));

// The id is the position before shuffling, which is what makes the new order readable afterwards.
std::vector<NumberedCase> numbered(const std::vector<std::string>& names) {
    std::vector<NumberedCase> cases;
    for (std::size_t i = 0; i < names.size(); ++i) {
        TestDescriptor d;
        d.name = names[i];
        cases.push_back({i, d});
    }
    return cases;
}

std::vector<std::uint64_t> ids(const std::vector<NumberedCase>& cases) {
    std::vector<std::uint64_t> out;
    for (const auto& c : cases) {
        out.push_back(c.case_id);
    }
    return out;
}

const std::vector<std::string> four_names = {
    "credential_config_tests_enforces_format_only_validation",
    "credential_config_tests_fallback_roundtrip",
    "credential_config_tests_redacts_token_output",
    "credential_config_tests_reports_missing_secret_without_disclosure",
};

// An order of {2, 0, 3, 1} means that the third name of the list runs first and the second name
// last.
struct ShuffleAnswer {
    std::uint64_t seed;
    std::vector<std::uint64_t> order;
};

class ShuffleKnownAnswer : public testing::TestWithParam<ShuffleAnswer> {};

// Orders computed with the same CPython hash as the reference SipHash-1-3.
TEST_P(ShuffleKnownAnswer, FourRegisteredNames) {
    auto cases = numbered(four_names);
    test_runner::shuffle_cases(GetParam().seed, cases);
    EXPECT_EQ(ids(cases), GetParam().order);
}

// The last seed is the largest 64-bit value, so a seed cut down or read as signed on the way would
// show up.
INSTANTIATE_TEST_SUITE_P(Seeds, ShuffleKnownAnswer,
                         testing::Values(ShuffleAnswer{0, {2, 0, 3, 1}},
                                         ShuffleAnswer{1, {0, 2, 1, 3}},
                                         ShuffleAnswer{42, {1, 2, 3, 0}},
                                         ShuffleAnswer{18446744073709551615ULL, {3, 1, 2, 0}}));

// Among all four names, seed 42 puts four_names[2] before four_names[3]. With only those two
// selected, the same seed gives {1, 0}, the reverse. A seed therefore repeats an order only for
// the same selection.
TEST(Shuffle, DependsOnTheSelectedNames) {
    // Descriptors refer to their names, so the names must outlive them.
    const std::vector<std::string> two_names = {four_names[2], four_names[3]};
    auto two = numbered(two_names);
    test_runner::shuffle_cases(42, two);
    EXPECT_EQ(ids(two), (std::vector<std::uint64_t>{1, 0}));

    const std::vector<std::string> ten_names = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    auto ten = numbered(ten_names);
    test_runner::shuffle_cases(7, ten);
    EXPECT_EQ(ids(ten), (std::vector<std::uint64_t>{1, 5, 6, 9, 7, 8, 2, 4, 0, 3}));
}

// The smallest lists are the edge cases for a shuffle: nothing can move, and the empty list must
// be accepted.
TEST(Shuffle, OneCaseOrNoneStaysAsItIs) {
    const std::vector<std::string> one_name = {"only"};
    auto one = numbered(one_name);
    test_runner::shuffle_cases(99, one);
    EXPECT_EQ(ids(one), (std::vector<std::uint64_t>{0}));
    std::vector<NumberedCase> none;
    test_runner::shuffle_cases(99, none);
    EXPECT_TRUE(none.empty());
}

} // namespace
