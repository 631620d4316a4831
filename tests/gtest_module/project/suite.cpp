// One suite of every kind of GoogleTest case that CTest tells apart: passed, failed, skipped
// and disabled, in plain, fixture, value- and type-parameterised suites.

#include <gtest/gtest.h>

#include <string>

TEST(Plain, Passes) { EXPECT_EQ(2 + 2, 4); }
TEST(Plain, Fails) { EXPECT_EQ(2 + 2, 5); }
TEST(Plain, Skips) { GTEST_SKIP() << "not here"; }
TEST(Plain, DISABLED_Waits) { FAIL() << "never runs"; }
TEST(DISABLED_Later, Whole) { FAIL() << "never runs"; }

class Counter : public ::testing::Test {
protected:
    void SetUp() override { value = 1; }
    int value = 0;
};

TEST_F(Counter, StartsAtOne) { EXPECT_EQ(value, 1); }
TEST_F(Counter, SkipsInItsBody) {
    if (value == 1) {
        GTEST_SKIP();
    }
}

class Words : public ::testing::TestWithParam<std::string> {};

TEST_P(Words, AreShort) { EXPECT_LT(GetParam().size(), 5U); }

INSTANTIATE_TEST_SUITE_P(Some, Words, ::testing::Values("tea", "coffee"));

template <class T> class Sized : public ::testing::Test {};
using SizedTypes = ::testing::Types<char, long>;
TYPED_TEST_SUITE(Sized, SizedTypes);

TYPED_TEST(Sized, FitsInFour) { EXPECT_LE(sizeof(TypeParam), 4U); }
