// Writing several pieces as one: every byte, in order, however the reader takes them.

#include "test_runner/platform/platform.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <unistd.h>

#include <array>
#include <csignal>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace platform = test_runner::platform;

// Writes the pieces into a pipe while another thread reads it to the end.
std::string through_a_pipe(const std::vector<std::string_view>& pieces) {
    std::array<int, 2> ends{};
    EXPECT_EQ(::pipe(ends.data()), 0);
    std::string got;
    // The reader must run beside the write: once 300,000 bytes have filled the pipe, the writer
    // waits until somebody drains it, and on a single thread that wait would never end.
    std::thread reader([&] {
        std::array<char, 1000> buffer{};
        for (;;) {
            const ssize_t n = ::read(ends[0], buffer.data(), buffer.size());
            // Zero means end of file, which arrives only after the write end is closed; a read
            // error also ends the loop and shows up as missing text.
            if (n <= 0) {
                break;
            }
            got.append(buffer.data(), static_cast<std::size_t>(n));
        }
    });
    EXPECT_TRUE(platform::write_handle_gathered(static_cast<platform::Handle>(ends[1]), pieces));
    ::close(ends[1]);
    // Joining comes after closing the write end, or the reader would never see the end, and before
    // `got` is used here, since the thread appends to it.
    reader.join();
    ::close(ends[0]);
    return got;
}

TEST(GatheredWrite, EveryPieceArrivesInOrder) {
    const std::string large(300'000, 'L'); // more than a pipe holds: written in parts
    std::vector<std::string> many;
    for (int i = 0; i < 150; ++i) { // more pieces than one call takes
        many.push_back(std::to_string(i) + ",");
    }
    std::vector<std::string_view> many_views(many.begin(), many.end());
    // The large piece lands between 70 short ones and the other 80, so a partial write has pieces
    // both behind and ahead of it.
    many_views.insert(many_views.begin() + 70, large);
    std::string many_expected;
    for (const std::string_view piece : many_views) {
        many_expected += piece;
    }
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
        {{}, ""},
        {{"", "", ""}, ""},
        {{"head", "", "tail"}, "headtail"},
        {{std::string_view("a\0b", 3), "c"}, std::string("a\0bc", 4)},
        {{"x", large, "y"}, "x" + large + "y"},
        {many_views, many_expected},
    };
    for (const auto& [pieces, expected] : cases) {
        EXPECT_EQ(through_a_pipe(pieces), expected);
    }
}

TEST(GatheredWrite, FalseWhenTheReaderHasGone) {
    std::array<int, 2> ends{};
    ASSERT_EQ(::pipe(ends.data()), 0);
    ::close(ends[0]);
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process;
    // ignored, it lets the write report an error instead.
    const auto before = ::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string_view> pieces = {"a", "b"};
    EXPECT_FALSE(platform::write_handle_gathered(static_cast<platform::Handle>(ends[1]), pieces));
    ::signal(SIGPIPE, before);
    ::close(ends[1]);
}

} // namespace

#endif
