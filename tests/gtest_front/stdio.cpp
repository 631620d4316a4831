// GoogleTest cases that print through C stdio: GetCapturedStdout sees printf, and a failing
// case's report shows what it printed, in order with std::cout.

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

TEST(Stdio, CaptureStdoutSeesPrintf) {
    testing::internal::CaptureStdout();
    std::printf("%s %d\n", "from printf", 1);
    std::cout << "from cout\n";
    std::puts("from puts");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "from printf 1\nfrom cout\nfrom puts\n");
}

TEST(Stdio, FailureShowsWhatWasPrinted) {
    std::printf("printf %d\n", 2);
    std::cout << "cout\n";
    std::fprintf(stderr, "stderr %s\n", "too");
    EXPECT_EQ(1, 2);
}
