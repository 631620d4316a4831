// Cases that move descriptors 1 and 2 while the run reports: one fails while stdout points at a
// pipe, one leaves both pointed at the null device, one fails after it. The report around
// them must be the one the user would see without them.

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

TEST(Moved, FailsWhilePointedAtAPipe) {
    std::printf("before the pipe\n");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(ends[1], 1);
    close(ends[1]);
    std::printf("into the pipe\n");
    EXPECT_EQ(1, 2);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    char bytes[256] = {};
    const ssize_t got = read(ends[0], bytes, sizeof bytes - 1);
    close(ends[0]);
    std::printf("the pipe had: %s", got > 0 ? bytes : "nothing\n");
}

TEST(Moved, LeavesBothOnTheNullDevice) {
    const int null_device = open("/dev/null", O_WRONLY);
    ASSERT_GE(null_device, 0);
    std::fflush(nullptr);
    dup2(null_device, 1);
    dup2(null_device, 2);
    close(null_device);
    std::printf("lost\n");
    std::fprintf(stderr, "lost too\n");
}

TEST(Moved, FailsAfterwards) {
    std::printf("lost as well\n");
    FAIL() << "the report still shows this";
}

TEST(Moved, PassesLast) {}
