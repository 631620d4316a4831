#include "test_runner/run/worker_channel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using test_runner::channel::pairs_field;
using test_runner::channel::pairs_of;
using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(WorkerChannelPairs, KeysAndValuesComeBackAsTheyWent) {
    const std::vector<Pairs> cases = {
        {},
        {{"owner", "team/b"}},
        {{"", ""}, {"count", "42"}},
        {{"bytes", std::string("a\0b\n\xff", 5)}, {"long", std::string(70'000, 'x')}},
    };
    for (const Pairs& pairs : cases) {
        EXPECT_EQ(pairs_of(pairs_field(pairs)), pairs);
    }
}

TEST(WorkerChannelPairs, EachTextIsItsSizeThenItsBytes) {
    EXPECT_EQ(pairs_field({{"k", "vv"}}), std::string("\1\0\0\0\0\0\0\0k\2\0\0\0\0\0\0\0vv", 19));
}

TEST(WorkerChannelPairs, AFieldCutShortKeepsTheWholePairsBeforeIt) {
    const std::string whole = pairs_field({{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(pairs_of(std::string_view(whole).substr(0, whole.size() - 1)), (Pairs{{"a", "1"}}));
    EXPECT_EQ(pairs_of(std::string_view(whole).substr(0, 12)), Pairs{});
}

} // namespace
