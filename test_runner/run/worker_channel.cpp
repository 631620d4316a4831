#include "test_runner/run/worker_channel.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace test_runner::channel {

namespace {

constexpr std::size_t header_size = 16;

void put_number(char* into, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        into[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

std::uint64_t get_number(const char* from) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(from[i])) << (8 * i);
    }
    return value;
}

constinit std::atomic<Sender*> active_sender{nullptr};

} // namespace

NumberBytes::NumberBytes(std::uint64_t value) { put_number(bytes_.data(), value); }

std::string number_field(std::uint64_t value) {
    std::string field(8, '\0');
    put_number(field.data(), value);
    return field;
}

std::uint64_t number_of(std::string_view field) {
    return field.size() == 8 ? get_number(field.data()) : 0;
}

std::string optional_field(const std::optional<std::string_view>& value) {
    return value ? "+" + std::string(*value) : std::string();
}

std::optional<std::string_view> optional_of(std::string_view field) {
    if (field.empty()) {
        return std::nullopt;
    }
    return field.substr(1);
}

std::string pairs_field(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string field;
    for (const auto& [key, value] : pairs) {
        for (const std::string_view text : {std::string_view(key), std::string_view(value)}) {
            field += number_field(text.size());
            field += text;
        }
    }
    return field;
}

std::vector<std::pair<std::string, std::string>> pairs_of(std::string_view field) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto text = [&field]() -> std::optional<std::string> {
        if (field.size() < 8) {
            return std::nullopt;
        }
        const std::uint64_t size = number_of(field.substr(0, 8));
        field.remove_prefix(8);
        if (size > field.size()) {
            return std::nullopt;
        }
        std::string bytes(field.substr(0, size));
        field.remove_prefix(size);
        return bytes;
    };
    while (!field.empty()) {
        auto key = text();
        auto value = text();
        if (!key || !value) {
            break;
        }
        pairs.emplace_back(std::move(*key), std::move(*value));
    }
    return pairs;
}

void Sender::lock() {
    const std::uint64_t self = platform::current_thread_id();
    for (;;) {
        std::uint64_t expected = 0;
        if (holder_.compare_exchange_weak(expected, self, std::memory_order_acquire)) {
            return;
        }
        if (ended_.load(std::memory_order_acquire)) {
            platform::wait_forever(); // the thread that ended the channel ends the process
        }
        std::this_thread::yield();
    }
}

void Sender::unlock() { holder_.store(0, std::memory_order_release); }

namespace {

// Hands a frame to put_pieces a group of pieces at a time. The header and the field sizes live
// on the stack: nothing here allocates (one writer at a time).
template <typename PutPieces>
bool write_frame(Kind kind, std::initializer_list<std::string_view> fields,
                 PutPieces&& put_pieces) {
    constexpr std::size_t group = 16;
    std::uint64_t payload = 0;
    for (const std::string_view field : fields) {
        payload += 8 + field.size();
    }
    char header[header_size];
    put_number(header, static_cast<std::uint64_t>(kind) |
                           (static_cast<std::uint64_t>(fields.size()) << 32));
    put_number(header + 8, payload);
    char sizes[group][8];
    std::array<std::string_view, 1 + 2 * group> pieces;
    std::size_t count = 0;
    pieces[count++] = std::string_view(header, header_size);
    std::size_t in_group = 0;
    for (const std::string_view field : fields) {
        if (in_group == group) {
            if (!put_pieces(std::span<const std::string_view>(pieces.data(), count))) {
                return false;
            }
            count = 0;
            in_group = 0;
        }
        put_number(sizes[in_group], field.size());
        pieces[count++] = std::string_view(sizes[in_group], 8);
        pieces[count++] = field;
        ++in_group;
    }
    return put_pieces(std::span<const std::string_view>(pieces.data(), count));
}

} // namespace

bool write_message(platform::Handle handle, Kind kind,
                   std::initializer_list<std::string_view> fields) {
    // A frame goes out in one gathering write: one system call (a frame of more fields than
    // a group goes out in several, still whole and in order).
    return write_frame(kind, fields, [handle](std::span<const std::string_view> pieces) {
        return platform::write_handle_gathered(handle, pieces);
    });
}

Sender::Sender(platform::Handle handle, std::span<std::byte> ring)
    : handle_(handle), process_(platform::current_process_id()) {
    if (!ring.empty()) {
        ring_.emplace(ring, handle);
    }
}

bool Sender::write(Kind kind, std::initializer_list<std::string_view> fields) {
    if (!ring_) {
        return write_message(handle_, kind, fields);
    }
    // Published once whole (or in parts when it does not fit): a frame that the caller's
    // death cuts short before then is never seen, and the next frame takes its place.
    ring_->begin();
    return write_frame(kind, fields,
                       [this](std::span<const std::string_view> pieces) {
                           for (const std::string_view piece : pieces) {
                               if (!ring_->put(piece)) {
                                   return false;
                               }
                           }
                           return true;
                       }) &&
           ring_->publish();
}

std::string ids_field(const std::vector<std::uint64_t>& ids) {
    std::string field(ids.size() * 8, '\0');
    for (std::size_t i = 0; i < ids.size(); ++i) {
        put_number(field.data() + 8 * i, ids[i]);
    }
    return field;
}

void Sender::send(Kind kind, std::initializer_list<std::string_view> fields) {
    lock();
    if (!write(kind, fields)) {
        std::_Exit(101); // the host has gone: nobody reads a result any more
    }
    unlock();
}

bool Sender::end() {
    const std::uint64_t self = platform::current_thread_id();
    for (;;) {
        std::uint64_t expected = 0;
        if (holder_.compare_exchange_weak(expected, self, std::memory_order_acquire) ||
            expected == self) {
            // The calling thread holds it for good; a frame it was writing is cut short, and
            // the host drops that one.
            return !ended_.exchange(true, std::memory_order_acq_rel) || expected == self;
        }
        if (ended_.load(std::memory_order_acquire)) {
            return false;
        }
    }
}

void Sender::send_last(Kind kind, std::initializer_list<std::string_view> fields) {
    (void)write(kind, fields);
}

Receiver::Receiver(platform::Handle handle, std::span<std::byte> ring) : handle_(handle) {
    if (ring.empty()) {
        buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size);
    } else {
        ring_.emplace(ring, handle);
    }
}

bool Receiver::buffered() const {
    return ring_ ? ended_ || ring_->available() != 0 : begin_ != end_;
}

bool Receiver::ready_to_wait() { return !ring_ || ring_->prepare_to_sleep(); }

void Receiver::awake() {
    if (ring_) {
        ring_->awake();
    }
}

bool Receiver::woken() {
    if (!ring_) {
        return true; // the pipe holds bytes, or its end
    }
    if (!ring_->drain_wake()) {
        ended_ = true;
    }
    return buffered();
}

std::optional<Message> Receiver::next() {
    Message message;
    if (!next(message)) {
        return std::nullopt;
    }
    return message;
}

bool Receiver::next(Message& into) {
    const bool read = next_frame(into);
    if (ring_) {
        ring_->release(); // the room it took is the writer's again
    }
    return read;
}

bool Receiver::next_frame(Message& into) {
    char header[header_size];
    if (!read_exact(header, header_size)) {
        return false;
    }
    const std::uint64_t word = get_number(header);
    into.kind = static_cast<Kind>(word & 0xffffffffu);
    const std::uint64_t count = word >> 32;
    std::uint64_t left = get_number(header + 8);
    // Fields of the last message keep their storage for this one: a message of short fields
    // allocates nothing.
    if (count > left / 8) {
        return false;
    }
    into.fields.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string& field = into.fields[i];
        char size_bytes[8];
        if (left < 8 || !read_exact(size_bytes, 8)) {
            return false;
        }
        const std::uint64_t size = get_number(size_bytes);
        left -= 8;
        if (size > left) {
            return false;
        }
        if (placer_ != nullptr && into.kind == placed_kind_ && i + 1 == count) {
            into.fields.pop_back(); // its bytes go to their place instead
            if (!read_placed(into, size)) {
                return false;
            }
            left -= size;
            continue;
        }
        field.resize(size);
        if (!read_exact(field.data(), size)) {
            return false;
        }
        left -= size;
    }
    return true;
}

bool Receiver::read_placed(const Message& message, std::size_t size) {
    std::string* const text = placer_(placer_context_, message, size);
    if (text == nullptr) {
        std::vector<char> dropped(std::min<std::size_t>(size, buffer_size));
        while (size > 0) {
            const std::size_t part = std::min(size, dropped.size());
            if (!read_exact(dropped.data(), part)) {
                return false;
            }
            size -= part;
        }
        return true;
    }
    const std::size_t kept = text->size();
    // The room is there before the call: where it would grow the string itself, GCC 12's
    // resize_and_overwrite hands the operation the new capacity instead of the new size.
    if (kept + size > text->capacity()) {
        text->reserve(std::max(kept + size, 2 * text->capacity()));
    }
    bool read = false;
    text->resize_and_overwrite(kept + size, [&](char* bytes, std::size_t) {
        // Fresh memory faults at its first touch: touched here, page by page, it does not
        // fault inside the read, which holds the pipe locked against the worker's next write.
        constexpr std::size_t page = 4096;
        for (std::size_t at = 0; at < size; at += page) {
            bytes[kept + at] = 0;
        }
        read = read_exact(bytes + kept, size);
        return read ? kept + size : kept; // a field cut short adds nothing
    });
    return read;
}

bool Receiver::read_exact(char* into, std::size_t size) {
    while (ring_ && size > 0) {
        if (ring_->available() == 0 && (ended_ || !ring_->wait())) {
            ended_ = ended_ || ring_->available() == 0;
            return false;
        }
        const std::size_t got = ring_->take(into, size);
        into += got;
        size -= got;
    }
    while (size > 0) {
        if (begin_ == end_) {
            // A large field is read straight into its place.
            if (size >= buffer_size) {
                const auto got = platform::read_handle(handle_, std::span<char>(into, size));
                if (!got || *got == 0) {
                    return false;
                }
                into += *got;
                size -= *got;
                continue;
            }
            const auto got =
                platform::read_handle(handle_, std::span<char>(buffer_.get(), buffer_size));
            if (!got || *got == 0) {
                return false;
            }
            begin_ = 0;
            end_ = *got;
        }
        const std::size_t take = std::min(size, end_ - begin_);
        std::memcpy(into, buffer_.get() + begin_, take);
        begin_ += take;
        into += take;
        size -= take;
    }
    return true;
}

Sender* worker_sender() {
    Sender* const sender = active_sender.load(std::memory_order_acquire);
    return sender != nullptr && sender->process() == platform::current_process_id() ? sender
                                                                                    : nullptr;
}

void set_worker_sender(Sender* sender) { active_sender.store(sender, std::memory_order_release); }

} // namespace test_runner::channel
