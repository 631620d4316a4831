// A case that runs past a minute beside one that passes at once, for the notice of a case that
// runs long in the worker processes.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Quick, Passes) { EXPECT_EQ(1 + 1, 2); }

TEST(Slow, RunsPastAMinute) { std::this_thread::sleep_for(std::chrono::seconds(62)); }

} // namespace
