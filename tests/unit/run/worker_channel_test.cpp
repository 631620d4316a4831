/*
 * Checks the byte format and the reading side of a message channel: pairs packed into one field,
 * frames written to a pipe, and a receiver that rebuilds messages from them. Frame tests send real
 * bytes through a pipe and compare what arrives. Where the data can exceed what the pipe holds, a
 * second thread writes while the test thread reads, and it is joined only after the reader has met
 * the end of the stream. That end comes only once the write end is closed, so each writer closes
 * it when done.
 */
#include "test_runner/run/worker_channel.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

namespace channel = test_runner::channel;
namespace platform = test_runner::platform;

using test_runner::channel::pairs_field;
using test_runner::channel::pairs_of;
using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(WorkerChannelPairs, KeysAndValuesComeBackAsTheyWent) {
    // The rows cover no pairs, one plain pair, an empty key with an empty value, and bytes that
    // would break a format relying on terminators or separators: a NUL, a newline and 0xff. The
    // explicit length 5 keeps the text from ending at its NUL.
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
    // Sizes take eight bytes, lowest byte first, so this pair needs 8 + 1 + 8 + 2 = 19 bytes. The
    // length is passed because the literal is full of NULs.
    EXPECT_EQ(pairs_field({{"k", "vv"}}), std::string("\1\0\0\0\0\0\0\0k\2\0\0\0\0\0\0\0vv", 19));
}

TEST(WorkerChannelPairs, AFieldCutShortKeepsTheWholePairsBeforeIt) {
    // Each pair takes (8 + 1) + (8 + 1) = 18 bytes, 36 in all. Dropping the last byte leaves the
    // second pair without its value, so only the first survives. Twelve bytes hold the first key
    // and three bytes of its value's size, so no pair is whole.
    const std::string whole = pairs_field({{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(pairs_of(std::string_view(whole).substr(0, whole.size() - 1)), (Pairs{{"a", "1"}}));
    EXPECT_EQ(pairs_of(std::string_view(whole).substr(0, 12)), Pairs{});
}

#ifndef _WIN32

// A pipe whose ends close with it.
class Pipe {
public:
    Pipe() { EXPECT_EQ(::pipe(ends_.data()), 0); }
    // A copy would close the same two descriptors a second time, perhaps after the system had
    // given their numbers to something else.
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        close_write();
        ::close(ends_[0]);
    }
    platform::Handle read() const { return static_cast<platform::Handle>(ends_[0]); }
    platform::Handle write() const { return static_cast<platform::Handle>(ends_[1]); }
    // May be called more than once: a test closes the end early, then the destructor calls this
    // again, and the -1 left behind makes the second call do nothing.
    void close_write() {
        if (ends_[1] >= 0) {
            ::close(ends_[1]);
            ends_[1] = -1;
        }
    }
    // Closes the write end first, since the read loop stops only at the end of the stream and
    // would otherwise block. The caller must have written no more than the pipe holds, because
    // nothing drains it before this call.
    std::string read_all() {
        close_write();
        std::string got;
        std::array<char, 4096> buffer{};
        // Zero means the end and a negative count an error; either one stops the loop with what
        // was read so far.
        for (ssize_t n; (n = ::read(ends_[0], buffer.data(), buffer.size())) > 0;) {
            got.append(buffer.data(), static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    std::array<int, 2> ends_{-1, -1};
};

TEST(WorkerChannelFrames, AFrameIsItsHeaderThenEachFieldsSizeAndBytes) {
    Pipe pipe;
    ASSERT_TRUE(channel::write_message(pipe.write(), channel::Kind::CaseStarted, {"ab", ""}));
    ASSERT_TRUE(channel::write_message(pipe.write(), channel::Kind::Finish, {}));
    // The header is 16 bytes: the kind in the first four, the field count in the next four, then
    // the length of the rest in eight. Here that length is 0x12 = 18, from 8 + 2 for "ab" and 8 +
    // 0 for the empty field.
    const std::string expected =
        // kind 1, two fields; 18 bytes follow
        std::string("\1\0\0\0\2\0\0\0"
                    "\x12\0\0\0\0\0\0\0",
                    16) +
        std::string("\2\0\0\0\0\0\0\0"
                    "ab"
                    "\0\0\0\0\0\0\0\0",
                    18) +
        // kind 101, no field, nothing follows
        std::string("\x65\0\0\0\0\0\0\0"
                    "\0\0\0\0\0\0\0\0",
                    16);
    EXPECT_EQ(pipe.read_all(), expected);
}

TEST(WorkerChannelFrames, MessagesComeBackWholeAndInOrder) {
    std::vector<std::string> many; // more fields than the writer gathers at once
    for (int i = 0; i < 40; ++i) {
        // Text i is i bytes long, from 0 to 39, so a lost or swapped field shows even where the
        // letters repeat after 26.
        many.push_back(std::string(static_cast<std::size_t>(i), static_cast<char>('a' + i % 26)));
    }
    const std::string large(200'000, 'L'); // more than the pipe and the receiver's buffer hold
    const std::string binary("\0\xff\n", 3);
    Pipe pipe;
    // Writing from the test thread would block for good once the pipe filled, as nobody would be
    // reading.
    std::thread writer([&] {
        for (int round = 0; round < 50; ++round) {
            EXPECT_TRUE(channel::write_message(pipe.write(), channel::Kind::CaseStarted, {"name"}));
            EXPECT_TRUE(channel::write_message(pipe.write(), channel::Kind::CaseFinished,
                                               {"", binary, large}));
            EXPECT_TRUE(channel::write_message(pipe.write(), channel::Kind::BatchDone, {}));
        }
        // Forty fields: written as a frame of fields from views of the strings.
        std::vector<std::string_view> views(many.begin(), many.end());
        EXPECT_TRUE(channel::write_message(
            pipe.write(), channel::Kind::CrashText,
            {views[0],  views[1],  views[2],  views[3],  views[4],  views[5],  views[6],
             views[7],  views[8],  views[9],  views[10], views[11], views[12], views[13],
             views[14], views[15], views[16], views[17], views[18], views[19], views[20],
             views[21], views[22], views[23], views[24], views[25], views[26], views[27],
             views[28], views[29], views[30], views[31], views[32], views[33], views[34],
             views[35], views[36], views[37], views[38], views[39]}));
        // Closed here, not left to the destructor: the reader's last call waits for the end of the
        // stream, and the destructor runs only after that call.
        pipe.close_write();
    });
    channel::Receiver receiver(pipe.read());
    for (int round = 0; round < 50; ++round) {
        const auto started = receiver.next();
        ASSERT_TRUE(started);
        EXPECT_EQ(started->kind, channel::Kind::CaseStarted);
        EXPECT_EQ(started->fields, std::vector<std::string>{"name"});
        const auto finished = receiver.next();
        ASSERT_TRUE(finished);
        EXPECT_EQ(finished->kind, channel::Kind::CaseFinished);
        EXPECT_EQ(finished->fields, (std::vector<std::string>{"", binary, large}));
        const auto done = receiver.next();
        ASSERT_TRUE(done);
        EXPECT_EQ(done->kind, channel::Kind::BatchDone);
        EXPECT_TRUE(done->fields.empty());
    }
    const auto crash_text = receiver.next();
    ASSERT_TRUE(crash_text);
    EXPECT_EQ(crash_text->kind, channel::Kind::CrashText);
    EXPECT_EQ(crash_text->fields, many);
    EXPECT_FALSE(receiver.next());
    writer.join();
}

// A message read into one whose fields held more, longer or fewer texts is the message sent.
TEST(WorkerChannelFrames, AReusedMessageHoldsJustTheNextOne) {
    // The field counts go 3, 1, 0, 4, 2, and the long text comes after empty ones, so leftovers
    // from an earlier message would show as extra fields or stale bytes.
    const std::vector<std::vector<std::string>> sent = {
        {"first", "second", std::string(100, 'x')},
        {"a"},
        {},
        {"", "", "", ""},
        {std::string(70'000, 'y'), "z"},
    };
    Pipe pipe;
    std::thread writer([&] {
        for (const auto& fields : sent) {
            std::vector<std::string_view> views(fields.begin(), fields.end());
            // Pads to four views so that the indexes below exist. The padding is never sent,
            // because the switch picks the braced list by the count of the original fields. A row
            // with more than four fields would lose the rest.
            views.resize(4);
            const std::size_t n = fields.size();
            bool written = false;
            switch (n) {
            case 0:
                written = channel::write_message(pipe.write(), channel::Kind::Finish, {});
                break;
            case 1:
                written = channel::write_message(pipe.write(), channel::Kind::Finish, {views[0]});
                break;
            case 2:
                written = channel::write_message(pipe.write(), channel::Kind::Finish,
                                                 {views[0], views[1]});
                break;
            case 3:
                written = channel::write_message(pipe.write(), channel::Kind::Finish,
                                                 {views[0], views[1], views[2]});
                break;
            default:
                written = channel::write_message(pipe.write(), channel::Kind::Finish,
                                                 {views[0], views[1], views[2], views[3]});
            }
            EXPECT_TRUE(written);
        }
        pipe.close_write();
    });
    channel::Receiver receiver(pipe.read());
    // Declared outside the loop on purpose: the same object takes every message, which is what
    // this test is about.
    channel::Message message;
    for (const auto& fields : sent) {
        ASSERT_TRUE(receiver.next(message));
        EXPECT_EQ(message.kind, channel::Kind::Finish);
        EXPECT_EQ(message.fields, fields);
    }
    EXPECT_FALSE(receiver.next(message));
    writer.join();
}

// A sender that died writing leaves a frame cut short: the messages before it count, it does
// not, wherever it was cut.
TEST(WorkerChannelFrames, AFrameCutShortIsDropped) {
    Pipe whole;
    ASSERT_TRUE(channel::write_message(whole.write(), channel::Kind::CaseStarted, {"a", "bc"}));
    const std::string frame = whole.read_all();
    // The frame is 16 + 8 + 1 + 8 + 2 = 35 bytes, so the cuts run from 1 to 34 and fall in the
    // header, in a size and in a text. Zero would be a clean end and 35 a whole message.
    for (std::size_t cut = 1; cut < frame.size(); ++cut) {
        Pipe pipe;
        ASSERT_TRUE(channel::write_message(pipe.write(), channel::Kind::BatchDone, {}));
        ASSERT_TRUE(platform::write_handle(pipe.write(), std::string_view(frame).substr(0, cut)));
        // Without this the receiver would wait for the rest of the frame instead of meeting the
        // end.
        pipe.close_write();
        channel::Receiver receiver(pipe.read());
        const auto first = receiver.next();
        ASSERT_TRUE(first) << cut;
        EXPECT_EQ(first->kind, channel::Kind::BatchDone) << cut;
        EXPECT_FALSE(receiver.next()) << cut;
    }
}

// Handed to the placer as its context pointer; it has to outlive the receiver's reads, since the
// receiver appends to the text inside it.
struct Placed {
    std::string into;
    std::vector<std::string> names;
};

// Puts pieces named "keep" into the text, drops the others.
std::string* place(void* context, const channel::Message& message, std::size_t) {
    auto& placed = *static_cast<Placed*>(context);
    placed.names.push_back(message.fields.at(0));
    // The name can be read here because the fields before the last are already in the message when
    // the placer is asked. A null result makes the receiver discard the piece's bytes, yet the
    // message itself is still delivered.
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
        // The header announces 8 + 4 + 8 + 6 = 26 bytes and a piece of six, but only "uvw"
        // follows. The frame must give no message, and those three bytes must not stay in the
        // placed text.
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
    // Joined only after the loop has drained the pipe; joining earlier would deadlock with the
    // writer blocked on a large piece.
    writer.join();
    ::close(ends[0]);
    using Fields = std::vector<std::string>;
    // Seven whole frames give seven messages. Those of the placed kind keep just their name, as
    // the last field went elsewhere, even when it was dropped or empty; the other kinds keep their
    // field.
    const std::vector<std::pair<channel::Kind, Fields>> expected = {
        {channel::Kind::CaseOutput, Fields{"keep"}}, {channel::Kind::CaseStarted, Fields{"next"}},
        {channel::Kind::CaseOutput, Fields{"drop"}}, {channel::Kind::CaseOutput, Fields{"keep"}},
        {channel::Kind::CaseOutput, Fields{"keep"}}, {channel::Kind::CrashText, Fields{"cd"}},
        {channel::Kind::CaseOutput, Fields{"keep"}},
    };
    EXPECT_EQ(got, expected);
    // The pieces join in sending order with nothing between them: the dropped text, the empty
    // piece and the "cd" of another kind leave no trace.
    EXPECT_EQ(placed.into, "ab" + large + "xyz");
}
#endif

} // namespace
