#include "test_runner/run/worker_channel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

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

#ifndef _WIN32
namespace channel = test_runner::channel;

struct Placed {
    std::string into;
    std::vector<std::string> names;
};

// Puts pieces named "keep" into the text, drops the others.
std::string* place(void* context, const channel::Message& message, std::size_t) {
    auto& placed = *static_cast<Placed*>(context);
    placed.names.push_back(message.fields.at(0));
    return message.fields.at(0) == "keep" ? &placed.into : nullptr;
}

// The last field of the placed kind lands in the text the placer names, however large, and
// the messages around it come through whole.
TEST(WorkerChannelReceiver, PlacedFieldsAppendToTheirText) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string large(300'000, 'L');
    std::thread writer([&] {
        const channel::Kind output = channel::Kind::CaseOutput;
        channel::write_message(ends[1], output, {"keep", "ab"});
        channel::write_message(ends[1], channel::Kind::CaseStarted, {"next"});
        channel::write_message(ends[1], output, {"drop", large});
        channel::write_message(ends[1], output, {"keep", large});
        channel::write_message(ends[1], output, {"keep", ""});
        channel::write_message(ends[1], channel::Kind::CrashText, {"cd"});
        channel::write_message(ends[1], output, {"keep", "xyz"});
        // A frame cut short inside its piece, as by a worker killed while it wrote.
        std::string frame =
            channel::number_field(static_cast<std::uint64_t>(output) | (std::uint64_t{2} << 32)) +
            channel::number_field(8 + 4 + 8 + 6) + channel::number_field(4) + "keep" +
            channel::number_field(6) + "uvw";
        EXPECT_EQ(::write(ends[1], frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
        ::close(ends[1]);
    });
    Placed placed;
    channel::Receiver receiver(ends[0]);
    receiver.place_last_field(channel::Kind::CaseOutput, &place, &placed);
    std::vector<std::pair<channel::Kind, std::vector<std::string>>> got;
    while (auto message = receiver.next()) {
        got.emplace_back(message->kind, message->fields);
    }
    writer.join();
    ::close(ends[0]);
    using Fields = std::vector<std::string>;
    const std::vector<std::pair<channel::Kind, Fields>> expected = {
        {channel::Kind::CaseOutput, Fields{"keep"}}, {channel::Kind::CaseStarted, Fields{"next"}},
        {channel::Kind::CaseOutput, Fields{"drop"}}, {channel::Kind::CaseOutput, Fields{"keep"}},
        {channel::Kind::CaseOutput, Fields{"keep"}}, {channel::Kind::CrashText, Fields{"cd"}},
        {channel::Kind::CaseOutput, Fields{"keep"}},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(placed.into, "ab" + large + "xyz");
}
#endif

} // namespace
