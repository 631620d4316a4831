// Cases whose results CTest must tell apart: passed, failed and disabled.
#include <gtest/gtest.h>

#include <vector>

TEST(Math, Adds) { EXPECT_EQ(1 + 1, 2); }

TEST(Math, FailsOnPurpose) { EXPECT_EQ(1 + 1, 3); }

TEST(Math, DISABLED_NotReadyYet) { FAIL(); }

class Stack : public testing::Test {
protected:
    void SetUp() override { items_.push_back(1); }
    std::vector<int> items_;
};

TEST_F(Stack, StartsWithOneItem) { ASSERT_EQ(items_.size(), 1u); }
