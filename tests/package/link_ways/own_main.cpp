// A main of the project's own, as GoogleTest suites write it.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::printf("own main\n");
    return RUN_ALL_TESTS();
}
