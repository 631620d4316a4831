// Cases that fail on purpose, each in one of the ways whose text a CI report gives: built on
// this runner and on the real GoogleTest, whose XML messages the end-to-end tests compare.

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {
int answer() { return 41; }
} // namespace

TEST(Messages, Equality) { EXPECT_EQ(answer(), 42); }

TEST(Messages, EqualityWithAStreamedMessage) {
    const std::string name = "cache";
    EXPECT_EQ(name, "store") << "the name of the backend";
}

TEST(Messages, Boolean) { EXPECT_TRUE(answer() > 50) << "too small"; }

TEST(Messages, FatalAfterOutput) {
    std::cout << "printed before the failure\n";
    ASSERT_NE(answer(), 41);
}

TEST(Messages, FirstOfTwo) {
    EXPECT_LT(answer(), 10);
    EXPECT_GT(answer(), 100);
}

TEST(Messages, ExplicitFailure) { FAIL() << "not written yet"; }

TEST(Messages, Passes) { EXPECT_EQ(answer(), 41); }
