#include <gtest/gtest.h>
TEST(Smoke, Passes) { EXPECT_EQ(1, 1); }
