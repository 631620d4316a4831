// A GoogleTest suite, built from the pkg-config file test_runner_gtest_main (or, with gMock's
// matchers, test_runner_gmock_main).
#ifdef WITH_GMOCK
#include <gmock/gmock.h>
#endif
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(Words, Join) {
    std::printf("printf\n");
    EXPECT_EQ(std::string("ab") + "cd", "abcd");
#ifdef WITH_GMOCK
    EXPECT_THAT(std::string("abcd"), testing::HasSubstr("bc"));
#endif
}
