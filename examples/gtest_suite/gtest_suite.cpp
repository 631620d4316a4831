// An unchanged GoogleTest suite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Math, Adds) { EXPECT_EQ(1 + 1, 2); }

class Stack : public testing::Test {
protected:
    // GoogleTest builds a fresh fixture for each TEST_F, so items_ holds exactly one element when
    // a body starts.
    void SetUp() override { items_.push_back(1); }
    std::vector<int> items_;
};

TEST_F(Stack, StartsWithOneItem) { ASSERT_EQ(items_.size(), 1u); }
// The DISABLED_ prefix makes GoogleTest skip this by default.
TEST_F(Stack, DISABLED_NotReadyYet) { FAIL(); }

class Lengths : public testing::TestWithParam<std::string> {};
TEST_P(Lengths, AreShort) { EXPECT_LT(GetParam().size(), 4u); }
INSTANTIATE_TEST_SUITE_P(Words, Lengths, testing::Values("a", "bc"));
