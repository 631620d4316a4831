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

// Properties: texts and numbers, a value replaced in place, the fixture's own from SetUp, texts
// to escape, and a failed case's, which come before its failures.
class Recorded : public testing::Test {
protected:
    void SetUp() override { RecordProperty("set_up", "yes"); }
};
TEST_F(Recorded, TextsAndNumbers) {
    RecordProperty("owner", "team/a");
    RecordProperty("count", 42);
    RecordProperty("note", "\"quoted\" <b> & a tab\t");
    RecordProperty("owner", "team/b");
}
TEST_F(Recorded, AndFails) {
    RecordProperty("before", "the failure");
    EXPECT_EQ(1, 2);
}
