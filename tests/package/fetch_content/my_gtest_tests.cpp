/*
 * A single passing GoogleTest case that compares an integer sum.
 */
#include <gtest/gtest.h>

TEST(Math, Adds) { EXPECT_EQ(1 + 1, 2); }
