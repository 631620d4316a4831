// A case that overflows its stack in a worker process, where one thread (the worker's main
// thread, when its stack is as large as a case needs) reads the commands and runs the cases: it
// fails as a stack overflow, and the suite's next case runs on in a new worker.

#include <gtest/gtest.h>

namespace {

volatile bool stop_recursing = false;

[[gnu::noinline, gnu::no_sanitize("undefined")]] int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (stop_recursing) {
        return frame[0];
    }
    return recurse(depth + 1) + frame[0];
}

TEST(Overflow, RecursesForEver) { EXPECT_NE(recurse(0), 0); }
TEST(Overflow, RunsOnAfterTheOverflow) { SUCCEED(); }

} // namespace
