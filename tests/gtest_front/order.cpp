// Cases written out of name order, in suites that interleave, with value- and
// type-parameterised suites over several instantiations, disabled cases and a skip: built on
// this runner and on the real GoogleTest, their listings and run orders are compared.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The cases of Zeta record their names as they run: the run order is part of what they check.
// Only one suite records, so that suites running side by side never share it.
std::vector<std::string>& ran() {
    static std::vector<std::string> names;
    return names;
}

void note(const char* name) { ran().push_back(name); }

} // namespace

TEST(Zeta, Zebra) {
    note("Zeta.Zebra");
    EXPECT_EQ(ran().size(), 1U);
}
TEST(Zeta, Apple) {
    note("Zeta.Apple");
    EXPECT_EQ(ran().size(), 2U);
}

TEST(Alpha, Second) { SUCCEED(); }

TEST(Zeta, Mango) {
    note("Zeta.Mango");
    ASSERT_GE(ran().size(), 2U);
    EXPECT_EQ(ran()[0], "Zeta.Zebra");
    EXPECT_EQ(ran()[1], "Zeta.Apple");
}

TEST(Alpha, DISABLED_Later) { SUCCEED(); }
TEST(Alpha, First) { SUCCEED(); }

TEST(Alpha, Skips) { GTEST_SKIP() << "not on this machine"; }

TEST(Alpha, Fails) { EXPECT_EQ(1 + 1, 3); }

TEST(DISABLED_Beta, Whole) { SUCCEED(); }

class Counted : public ::testing::TestWithParam<int> {};

TEST_P(Counted, Zero) { EXPECT_GE(GetParam(), 0); }
TEST_P(Counted, Another) { EXPECT_LT(GetParam(), 100); }

INSTANTIATE_TEST_SUITE_P(Small, Counted, ::testing::Values(3, 1, 2));
INSTANTIATE_TEST_SUITE_P(Big, Counted, ::testing::Values(50, 40));

class Worded : public ::testing::TestWithParam<std::string> {};

TEST_P(Worded, HasLetters) { EXPECT_FALSE(GetParam().empty()); }

INSTANTIATE_TEST_SUITE_P(Words, Worded, ::testing::Values("tea", "milk"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

template <class T> class Sized : public ::testing::Test {};
using SizedTypes = ::testing::Types<char, int, double>;
TYPED_TEST_SUITE(Sized, SizedTypes);

TYPED_TEST(Sized, NotEmpty) { EXPECT_GT(sizeof(TypeParam), 0U); }
TYPED_TEST(Sized, AtMostEight) { EXPECT_LE(sizeof(TypeParam), 8U); }

template <class T> class Pattern : public ::testing::Test {};
TYPED_TEST_SUITE_P(Pattern);

TYPED_TEST_P(Pattern, Zulu) { EXPECT_GT(sizeof(TypeParam), 0U); }
TYPED_TEST_P(Pattern, Bravo) { EXPECT_GT(sizeof(TypeParam), 0U); }

REGISTER_TYPED_TEST_SUITE_P(Pattern, Zulu, Bravo);
using PatternTypes = ::testing::Types<long, short>;
INSTANTIATE_TYPED_TEST_SUITE_P(Whole, Pattern, PatternTypes);

TEST(Alpha, Last) { SUCCEED(); }

// Declared last, a death-test suite still comes first: GoogleTest runs those suites before any
// other.
TEST(LateDeathTest, ComesFirst) { SUCCEED(); }
