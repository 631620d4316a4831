// Waiting on several pipes at once, with and without a time limit.

#include "test_runner/platform/platform.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <unistd.h>

#include <array>
#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace platform = test_runner::platform;

// A few pipes, closed at the end; the handles are their read ends.
class Pipes {
public:
    explicit Pipes(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            std::array<int, 2> ends{};
            EXPECT_EQ(::pipe(ends.data()), 0);
            ends_.push_back(ends);
            reads.push_back(static_cast<platform::Handle>(ends[0]));
        }
    }
    Pipes(const Pipes&) = delete;
    Pipes& operator=(const Pipes&) = delete;
    ~Pipes() {
        for (const auto& ends : ends_) {
            ::close(ends[0]);
            ::close(ends[1]);
        }
    }
    void write_to(std::size_t index) { EXPECT_EQ(::write(ends_[index][1], "x", 1), 1); }

    std::vector<platform::Handle> reads;

private:
    std::vector<std::array<int, 2>> ends_;
};

TEST(WaitForReadable, NothingWhenTheTimeRunsOutFirst) {
    Pipes pipes(2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::wait_for_readable(pipes.reads, 30ms), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(WaitForReadable, APassedTimeoutStillSeesWhatIsReadable) {
    Pipes pipes(2);
    pipes.write_to(1);
    EXPECT_EQ(platform::wait_for_readable(pipes.reads, -5ms), std::optional<std::size_t>(1));
    EXPECT_EQ(platform::wait_for_readable(pipes.reads, 0ms), std::optional<std::size_t>(1));
}

// However many handles there are, the last one counts like the first.
TEST(WaitForReadable, TheIndexOfTheReadableHandleAmongMany) {
    Pipes pipes(20);
    pipes.write_to(19);
    EXPECT_EQ(platform::wait_for_readable(pipes.reads), 19U);
    EXPECT_EQ(platform::wait_for_readable(pipes.reads, 1s), std::optional<std::size_t>(19));
}

} // namespace

#endif
