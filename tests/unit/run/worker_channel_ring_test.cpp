#include "test_runner/run/worker_channel.hpp"
#include "test_runner/run/worker_channel_ring.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace channel = test_runner::channel;
namespace platform = test_runner::platform;

#ifndef _WIN32

// A ring of ring_bytes (a power of two) after its header page, and the pipe that wakes its
// reader; both go with it.
class Ring {
public:
    explicit Ring(std::size_t ring_bytes = 4096) {
        memory_ = platform::map_shared_memory(4096 + ring_bytes).value_or(std::span<std::byte>{});
        EXPECT_FALSE(memory_.empty());
        EXPECT_EQ(::pipe(ends_.data()), 0);
    }
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;
    ~Ring() {
        close_write();
        ::close(ends_[0]);
        platform::unmap_shared_memory(memory_);
    }
    std::span<std::byte> memory() const { return memory_; }
    platform::Handle wake_read() const { return ends_[0]; }
    platform::Handle wake_write() const { return ends_[1]; }
    // The writer's death, as the reader sees it.
    void close_write() {
        if (ends_[1] >= 0) {
            ::close(ends_[1]);
            ends_[1] = -1;
        }
    }
    bool wake_pending() const {
        const platform::Handle read = ends_[0];
        return platform::wait_for_readable(std::span(&read, 1), std::chrono::nanoseconds(0))
            .has_value();
    }

private:
    std::span<std::byte> memory_;
    std::array<int, 2> ends_{-1, -1};
};

using Fields = std::vector<std::string>;

// Sends the fields (at most three) as one message.
void send(channel::Sender& sender, channel::Kind kind, const Fields& fields) {
    switch (fields.size()) {
    case 0:
        sender.send(kind, {});
        break;
    case 1:
        sender.send(kind, {fields[0]});
        break;
    case 2:
        sender.send(kind, {fields[0], fields[1]});
        break;
    default:
        sender.send(kind, {fields[0], fields[1], fields[2]});
    }
}

// Messages of every size around the ring's: small ones that wrap at every offset, one that
// just fits, ones larger than the whole ring, empty ones.
std::vector<Fields> mixed_messages() {
    std::vector<Fields> messages;
    for (int i = 0; i < 300; ++i) {
        const auto size = static_cast<std::size_t>((i * 37) % 200);
        messages.push_back({"case " + std::to_string(i), std::string(size, char('a' + i % 26))});
        if (i % 50 == 7) {
            messages.push_back({std::string(4096 - 16 - 8, 'F')}); // the frame is the ring
            messages.push_back({"", std::string(3 * 4096 + 5, 'L'), std::string("\0\xff", 2)});
            messages.push_back({});
        }
    }
    return messages;
}

// Each message once, whole and in order, across the ring's wrap and frames larger than the
// ring, with the reader asleep on the pipe whenever it has caught up.
TEST(WorkerChannelRing, MessagesComeThroughWholeAndInOrder) {
    Ring ring;
    const std::vector<Fields> messages = mixed_messages();
    std::thread worker([&] {
        channel::Sender sender(ring.wake_write(), ring.memory());
        for (const Fields& fields : messages) {
            send(sender, channel::Kind::CaseFinished, fields);
        }
        ring.close_write();
    });
    channel::Receiver receiver(ring.wake_read(), ring.memory());
    channel::Message message;
    for (const Fields& fields : messages) {
        ASSERT_TRUE(receiver.next(message));
        EXPECT_EQ(message.kind, channel::Kind::CaseFinished);
        EXPECT_EQ(message.fields, fields);
    }
    EXPECT_FALSE(receiver.next(message));
    worker.join();
}

// The host's loop: several rings read as they come, sleeping on their pipes when all are empty.
TEST(WorkerChannelRing, ALoopOverSeveralRingsSeesEveryMessage) {
    constexpr int workers = 3;
    constexpr int each = 2000;
    std::array<Ring, workers> rings;
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&ring = rings[static_cast<std::size_t>(w)], w] {
            channel::Sender sender(ring.wake_write(), ring.memory());
            for (int i = 0; i < each; ++i) {
                const std::string text = std::to_string(w) + ":" + std::to_string(i);
                sender.send(channel::Kind::CaseStarted, {text, std::string(i % 300, 'x')});
                if (i % 500 == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            ring.close_write();
        });
    }
    std::vector<std::unique_ptr<channel::Receiver>> receivers;
    for (Ring& ring : rings) {
        receivers.push_back(std::make_unique<channel::Receiver>(ring.wake_read(), ring.memory()));
    }
    std::array<int, workers> got{};
    std::array<bool, workers> ended{};
    channel::Message message;
    const auto take = [&](int w) {
        auto& receiver = *receivers[static_cast<std::size_t>(w)];
        if (!receiver.next(message)) {
            ended[static_cast<std::size_t>(w)] = true;
            return;
        }
        int& count = got[static_cast<std::size_t>(w)];
        EXPECT_EQ(message.fields.at(0), std::to_string(w) + ":" + std::to_string(count));
        ++count;
    };
    while (std::count(ended.begin(), ended.end(), false) > 0) {
        int ready = -1;
        std::vector<platform::Handle> handles;
        std::vector<int> owners;
        for (int w = 0; w < workers && ready < 0; ++w) {
            if (!ended[static_cast<std::size_t>(w)]) {
                if (receivers[static_cast<std::size_t>(w)]->buffered() ||
                    !receivers[static_cast<std::size_t>(w)]->ready_to_wait()) {
                    ready = w;
                } else {
                    handles.push_back(receivers[static_cast<std::size_t>(w)]->handle());
                    owners.push_back(w);
                }
            }
        }
        if (ready < 0) {
            const std::size_t index = platform::wait_for_readable(handles);
            for (const int w : owners) {
                receivers[static_cast<std::size_t>(w)]->awake();
            }
            if (!receivers[static_cast<std::size_t>(owners[index])]->woken()) {
                continue;
            }
            ready = owners[index];
        }
        take(ready);
    }
    EXPECT_EQ(got, (std::array<int, workers>{each, each, each}));
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// A writer wakes a reader only when it said it sleeps, and only once for what it sends then.
TEST(WorkerChannelRing, TheWriterWakesOnlyASleepingReader) {
    Ring ring;
    channel::Sender sender(ring.wake_write(), ring.memory());
    channel::Receiver receiver(ring.wake_read(), ring.memory());
    channel::Message message;

    sender.send(channel::Kind::CaseStarted, {"awake"});
    EXPECT_FALSE(ring.wake_pending()); // the reader was not asleep: no system call
    EXPECT_TRUE(receiver.buffered());
    EXPECT_FALSE(receiver.ready_to_wait()); // something came: no sleeping
    ASSERT_TRUE(receiver.next(message));
    EXPECT_EQ(message.fields, Fields{"awake"});
    EXPECT_FALSE(receiver.buffered());

    EXPECT_TRUE(receiver.ready_to_wait());
    sender.send(channel::Kind::CaseStarted, {"one"});
    sender.send(channel::Kind::CaseStarted, {"two"});
    ASSERT_TRUE(ring.wake_pending());
    EXPECT_TRUE(receiver.woken()); // takes the one byte
    EXPECT_FALSE(ring.wake_pending());
    ASSERT_TRUE(receiver.next(message));
    EXPECT_EQ(message.fields, Fields{"one"});
    ASSERT_TRUE(receiver.next(message));
    EXPECT_EQ(message.fields, Fields{"two"});

    // Woken by another worker's ring: told it is awake, this one's writer makes no call.
    EXPECT_TRUE(receiver.ready_to_wait());
    receiver.awake();
    sender.send(channel::Kind::CaseStarted, {"three"});
    EXPECT_FALSE(ring.wake_pending());
    ASSERT_TRUE(receiver.next(message));
    EXPECT_EQ(message.fields, Fields{"three"});

    // The writer's death wakes it too, and ends the stream once the ring is drained.
    sender.send(channel::Kind::BatchDone, {});
    EXPECT_FALSE(receiver.ready_to_wait());
    ring.close_write();
    ASSERT_TRUE(receiver.next(message));
    EXPECT_EQ(message.kind, channel::Kind::BatchDone);
    EXPECT_TRUE(receiver.ready_to_wait());
    EXPECT_TRUE(ring.wake_pending());
    EXPECT_TRUE(receiver.woken()); // the end is there to give
    EXPECT_FALSE(receiver.next(message));
}

// A frame published in part before the writer died is dropped, wherever it was cut; a frame
// never published (its writer crashed copying it, and its crash report follows) is never seen.
TEST(WorkerChannelRing, AFrameCutShortIsDropped) {
    std::string frame;
    {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_TRUE(channel::write_message(ends[1], channel::Kind::CaseStarted, {"a", "bc"}));
        ::close(ends[1]);
        std::array<char, 256> bytes{};
        frame.assign(bytes.data(), static_cast<std::size_t>(::read(ends[0], bytes.data(), 256)));
        ::close(ends[0]);
    }
    for (std::size_t cut = 1; cut < frame.size(); ++cut) {
        Ring ring;
        channel::Sender sender(ring.wake_write(), ring.memory());
        sender.send(channel::Kind::BatchDone, {});
        channel::RingWriter writer(ring.memory(), ring.wake_write());
        writer.begin();
        ASSERT_TRUE(writer.put(std::string_view(frame).substr(0, cut)));
        ASSERT_TRUE(writer.publish());
        ring.close_write();
        channel::Receiver receiver(ring.wake_read(), ring.memory());
        channel::Message message;
        ASSERT_TRUE(receiver.next(message)) << cut;
        EXPECT_EQ(message.kind, channel::Kind::BatchDone) << cut;
        EXPECT_FALSE(receiver.next(message)) << cut;
    }
    Ring ring;
    channel::RingWriter writer(ring.memory(), ring.wake_write());
    writer.begin();
    ASSERT_TRUE(writer.put(std::string_view(frame).substr(0, 9)));
    channel::Sender sender(ring.wake_write(), ring.memory());
    ASSERT_TRUE(sender.end());
    sender.send_last(channel::Kind::CrashText, {"last words"});
    ring.close_write();
    channel::Receiver receiver(ring.wake_read(), ring.memory());
    channel::Message message;
    ASSERT_TRUE(receiver.next(message));
    EXPECT_EQ(message.kind, channel::Kind::CrashText);
    EXPECT_EQ(message.fields, Fields{"last words"});
    EXPECT_FALSE(receiver.next(message));
}

// A worker killed outright loses nothing it published, the host reading only after its death:
// each message it sent before then comes through.
TEST(WorkerChannelRing, AKilledWorkerLosesNothingItSent) {
    Ring ring(64 * 1024);
    constexpr int sent = 100;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(static_cast<int>(ring.wake_read()));
        channel::Sender sender(ring.wake_write(), ring.memory());
        for (int i = 0; i < sent; ++i) {
            sender.send(channel::Kind::CaseFinished, {std::to_string(i), std::string(100, 'o')});
        }
        ::raise(SIGKILL);
    }
    ring.close_write();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    channel::Receiver receiver(ring.wake_read(), ring.memory());
    channel::Message message;
    for (int i = 0; i < sent; ++i) {
        ASSERT_TRUE(receiver.next(message)) << i;
        EXPECT_EQ(message.fields.at(0), std::to_string(i));
    }
    EXPECT_FALSE(receiver.next(message));
}

// The last field of the placed kind lands in its text when it crosses the ring in parts.
TEST(WorkerChannelRing, APlacedFieldLargerThanTheRingLandsWhole) {
    Ring ring;
    const std::string large(5 * 4096 + 3, 'P');
    std::thread worker([&] {
        channel::Sender sender(ring.wake_write(), ring.memory());
        sender.send(channel::Kind::CaseOutput, {"name", large});
        sender.send(channel::Kind::CaseOutput, {"name", "tail"});
        ring.close_write();
    });
    std::string into;
    channel::Receiver receiver(ring.wake_read(), ring.memory());
    receiver.place_last_field(
        channel::Kind::CaseOutput,
        [](void* context, const channel::Message&, std::size_t) {
            return static_cast<std::string*>(context);
        },
        &into);
    channel::Message message;
    ASSERT_TRUE(receiver.next(message));
    ASSERT_TRUE(receiver.next(message));
    EXPECT_EQ(message.fields, Fields{"name"});
    EXPECT_FALSE(receiver.next(message));
    worker.join();
    EXPECT_EQ(into, large + "tail");
}

#endif

} // namespace
