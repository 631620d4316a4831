// The main of test_runner::gtest_main, as GoogleTest's gtest_main provides one.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
