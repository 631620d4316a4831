// What a case prints through each of C's and C++'s ways, and from a thread it starts, is that
// case's output: true only when the capture's link options reached the executable.
#ifdef LINK_WAYS_GMOCK
#include <gmock/gmock.h>
#endif
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

TEST(Capture, EveryWayOfPrinting) {
    std::printf("printf %d\n", 1);
    std::fprintf(stdout, "fprintf %d\n", 2);
    std::fputs("fputs\n", stdout);
    std::fwrite("fwrite\n", 1, 7, stdout);
    std::puts("puts");
    std::cout << "cout" << std::endl;
    std::thread([] { std::printf("printf in a thread\n"); }).join();
    EXPECT_EQ(1 + 1, 2);
}

#ifdef LINK_WAYS_GMOCK
TEST(Matchers, FindASubstring) {
    EXPECT_THAT(std::string("linked"), testing::HasSubstr("ink"));
    std::printf("matched\n");
}
#endif
