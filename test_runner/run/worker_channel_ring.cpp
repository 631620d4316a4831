#include "test_runner/run/worker_channel_ring.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <new>

namespace test_runner::channel {

namespace {

// The words are plain integers in memory that another process maps; every access is atomic.
template <typename T> std::atomic_ref<T> word(T& value) { return std::atomic_ref<T>(value); }

RingHeader* header_of(std::span<std::byte> memory) {
    return std::launder(reinterpret_cast<RingHeader*>(memory.data()));
}

// The bytes after the header page: the largest power of two that fits.
constexpr std::size_t header_room = 4096;
static_assert(sizeof(RingHeader) <= header_room);

std::uint64_t capacity_of(std::span<std::byte> memory) {
    return std::bit_floor(static_cast<std::uint64_t>(memory.size() - header_room));
}

// How long a writer waits for room before it asks whether the reader is still there.
constexpr std::chrono::milliseconds room_check{100};

} // namespace

RingWriter::RingWriter(std::span<std::byte> memory, platform::Handle wake)
    : header_(header_of(memory)), bytes_(reinterpret_cast<char*>(memory.data() + header_room)),
      capacity_(capacity_of(memory)), wake_(wake) {}

void RingWriter::begin() { at_ = word(header_->written).load(std::memory_order_relaxed); }

bool RingWriter::put(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::uint64_t read = word(header_->read).load(std::memory_order_acquire);
        std::uint64_t room = capacity_ - (at_ - read);
        if (room == 0) {
            if (!publish() || !wait_for_room()) {
                return false;
            }
            continue;
        }
        // Up to the ring's end, then from its start.
        const std::uint64_t offset = at_ & (capacity_ - 1);
        const std::size_t part = static_cast<std::size_t>(
            std::min<std::uint64_t>({bytes.size(), room, capacity_ - offset}));
        std::memcpy(bytes_ + offset, bytes.data(), part);
        at_ += part;
        bytes.remove_prefix(part);
    }
    return true;
}

bool RingWriter::publish() {
    if (word(header_->written).load(std::memory_order_relaxed) == at_) {
        return true;
    }
    // Sequentially consistent against the reader's flag and then its look at the end: either
    // it sees these bytes, or this sees it sleeping and wakes it.
    word(header_->written).store(at_, std::memory_order_seq_cst);
    if (word(header_->reader_sleeps).exchange(0, std::memory_order_seq_cst) != 0) {
        const char byte = 0;
        return platform::write_handle(wake_, std::string_view(&byte, 1));
    }
    return true;
}

bool RingWriter::wait_for_room() {
    for (;;) {
        word(header_->writer_waits).store(1, std::memory_order_seq_cst);
        if (word(header_->read).load(std::memory_order_seq_cst) != at_ - capacity_) {
            word(header_->writer_waits).store(0, std::memory_order_relaxed);
            return true;
        }
        platform::wait_on_shared_word(header_->writer_waits, 1, room_check);
        if (word(header_->read).load(std::memory_order_acquire) != at_ - capacity_) {
            return true;
        }
        // Still full: a byte on the pipe fails when the host has gone, and wakes it if not.
        const char byte = 0;
        if (!platform::write_handle(wake_, std::string_view(&byte, 1))) {
            return false;
        }
    }
}

RingReader::RingReader(std::span<std::byte> memory, platform::Handle wake)
    : header_(header_of(memory)),
      bytes_(reinterpret_cast<const char*>(memory.data() + header_room)),
      capacity_(capacity_of(memory)), wake_(wake) {
    at_ = word(header_->read).load(std::memory_order_relaxed);
    released_ = at_;
}

std::uint64_t RingReader::available() const {
    return word(header_->written).load(std::memory_order_acquire) - at_;
}

std::size_t RingReader::take(char* into, std::size_t size) {
    const std::uint64_t offset = at_ & (capacity_ - 1);
    const std::size_t part =
        static_cast<std::size_t>(std::min<std::uint64_t>({size, available(), capacity_ - offset}));
    std::memcpy(into, bytes_ + offset, part);
    at_ += part;
    // A large frame frees room for the writer as it is read, not only at its end.
    if (at_ - released_ >= capacity_ / 4) {
        release();
    }
    return part;
}

void RingReader::release() {
    if (released_ == at_) {
        return;
    }
    released_ = at_;
    word(header_->read).store(at_, std::memory_order_seq_cst);
    // A writer waits for room only when the ring is full; it is woken once a quarter is free,
    // so that it does not wake for each small frame taken.
    if (word(header_->writer_waits).load(std::memory_order_seq_cst) != 0 &&
        capacity_ - available() >= capacity_ / 4) {
        word(header_->writer_waits).store(0, std::memory_order_relaxed);
        platform::wake_shared_word(header_->writer_waits);
    }
}

bool RingReader::prepare_to_sleep() {
    release(); // a writer that waits for room must not wait for a sleeping reader
    word(header_->reader_sleeps).store(1, std::memory_order_seq_cst);
    if (word(header_->written).load(std::memory_order_seq_cst) != at_) {
        word(header_->reader_sleeps).store(0, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void RingReader::awake() { word(header_->reader_sleeps).store(0, std::memory_order_relaxed); }

bool RingReader::drain_wake() {
    char bytes[256];
    const auto got = platform::read_handle(wake_, std::span<char>(bytes));
    return got && *got > 0;
}

bool RingReader::wait() {
    while (available() == 0) {
        if (prepare_to_sleep() && !drain_wake()) {
            return available() != 0;
        }
    }
    return true;
}

} // namespace test_runner::channel
