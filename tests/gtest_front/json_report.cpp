// A GoogleTest suite of every kind of result the JSON report tells apart, built on this
// runner and on the real GoogleTest: the end-to-end tests compare the two reports.

#include <gtest/gtest.h>

TEST(Arithmetic, Adds) { EXPECT_EQ(2 + 2, 4); }
TEST(Arithmetic, FailsWithANote) { EXPECT_EQ(2 + 2, 5) << "a note"; }
TEST(Arithmetic, Skips) { GTEST_SKIP() << "not today"; }
TEST(Arithmetic, DISABLED_Later) {}
TEST(Text, FailsTwice) {
    EXPECT_TRUE(false);
    EXPECT_STREQ("a\tb", "a b");
}
TEST(Text, Fatal) { ASSERT_FALSE(true) << "\"quoted\" \\ and a tab\t"; }
TEST(Text, Passes) {}
