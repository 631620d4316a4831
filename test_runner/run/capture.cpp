#include "test_runner/run/capture.hpp"
#include "test_runner/platform/large_buffer.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/stdio_redirect.hpp"
#include "test_runner/run/supervisor.hpp"

#include <algorithm>
#include <iostream>
#include <new>
#include <stdexcept>
#include <streambuf>
#include <type_traits>

namespace test_runner {

namespace {

// Beyond this size a buffer grows sixteenfold instead of twofold. Every regrowth moves the
// bytes into freshly mapped memory, and the page faults of that memory, not the copy, are what
// capture costs: a case that prints 256 MiB touches 273 MiB instead of 511 MiB. Capacity that
// is reserved and never written costs address space only.
constexpr std::size_t large_buffer_bytes = std::size_t{1} << 20;
constexpr std::size_t large_growth_factor = 16;
// ... but never reserve more than this ahead of what was written (still at least doubling,
// so that regrowth stays geometric and appends stay linear).
constexpr std::size_t max_reserve_ahead_bytes = std::size_t{1} << 30;

void reserve_ahead(std::string& bytes, std::size_t needed) {
    const std::size_t limit = bytes.max_size();
    const std::size_t doubled = needed > limit / 2 ? limit : needed * 2;
    const std::size_t ahead = needed > limit / large_growth_factor
                                  ? limit
                                  : std::min(needed * large_growth_factor,
                                             std::max(doubled, needed + max_reserve_ahead_bytes));
    try {
        reserve_for_filling(bytes, ahead);
    } catch (const std::bad_alloc&) {
        // Too much address space at once: fall back to the string's own growth.
    } catch (const std::length_error&) {
    }
}

} // namespace

void reserve_growing(std::string& text, std::size_t more) {
    const std::size_t needed = text.size() + more;
    if (needed > text.capacity() && needed >= large_buffer_bytes && needed >= more) {
        reserve_ahead(text, needed);
    }
}

void append_growing(std::string& text, std::string_view bytes) {
    reserve_growing(text, bytes.size());
    text.append(bytes);
}

namespace {

constinit std::atomic<CapturePieceSink> piece_sink{nullptr};

} // namespace

void stream_captures_to(CapturePieceSink sink) {
    piece_sink.store(sink, std::memory_order_release);
}

CaptureBuffer::CaptureBuffer(std::string_view case_name)
    : sink_(piece_sink.load(std::memory_order_acquire)) {
    if (sink_ != nullptr) {
        name_ = case_name; // a copy: threads the case left running may print after it ended
    }
}

void CaptureBuffer::append(std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    if (sink_ != nullptr) {
        append_streamed(bytes);
    } else {
        append_growing(bytes_, bytes);
    }
}

void CaptureBuffer::append_streamed(std::string_view bytes) {
    // The room is taken before the first byte is in, and the bytes never outgrow it: a crash
    // report reading without the lock always reads memory the buffer owns.
    if (bytes_.capacity() < capture_piece_bytes) {
        bytes_.reserve(capture_piece_bytes);
    }
    while (!bytes.empty()) {
        const std::size_t room = capture_piece_bytes - bytes_.size();
        const std::size_t taken = std::min(room, bytes.size());
        bytes_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (bytes_.size() == capture_piece_bytes) {
            // Sent under the lock, so that the pieces of threads of one case keep their order.
            sink_(name_, bytes_);
            bytes_.clear();
        }
    }
}

std::string CaptureBuffer::contents() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

std::string CaptureBuffer::take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(bytes_, std::string());
}

namespace {

// An unbuffered stream buffer that sends each write to the writing thread's capture target,
// or straight to its standard handle. Having no put area, it keeps no state that threads
// could race on. While a case has the stream's descriptor pointed elsewhere, every write goes
// to that descriptor, as C stdio's do.
class RoutingStreambuf final : public std::streambuf {
public:
    RoutingStreambuf(int descriptor, IoResult (*write)(std::string_view))
        : descriptor_(descriptor), write_(write) {}

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::not_eof(ch);
        }
        const char c = traits_type::to_char_type(ch);
        route(std::string_view(&c, 1));
        return ch;
    }

    std::streamsize xsputn(const char* data, std::streamsize count) override {
        route(std::string_view(data, static_cast<std::size_t>(count)));
        return count;
    }

    int sync() override { return 0; }

private:
    void route(std::string_view bytes) {
        if (platform::standard_descriptor_moved(descriptor_)) {
            platform::write_to_descriptor(descriptor_, bytes.data(), bytes.size());
        } else if (const CaptureTarget& target = CaptureScope::current()) {
            target->append(bytes);
        } else {
            (void)write_(bytes); // a failing console must not fail the case that printed
        }
    }

    int descriptor_;
    IoResult (*write_)(std::string_view);
};

} // namespace

namespace detail {

template <class Handle> thread_local const Handle* ThreadHandleScope<Handle>::innermost = nullptr;

template <class Handle>
ThreadHandleScope<Handle>::ThreadHandleScope(Handle handle)
    : handle_(std::move(handle)), previous_(std::exchange(innermost, &handle_)) {
    if constexpr (std::is_same_v<Handle, ThreadFailuresHandle>) {
        arm_exit_hook_on_this_thread(); // the thread now belongs to a case
    }
}

template <class Handle> ThreadHandleScope<Handle>::~ThreadHandleScope() { innermost = previous_; }

// Made before main: current() is also asked by a crash handler, where a first-time
// initialization (which registers the destructor, allocating) must not happen.
template <class Handle> constinit const Handle empty_handle{};

template <class Handle> const Handle& ThreadHandleScope<Handle>::current() {
    return innermost != nullptr ? *innermost : empty_handle<Handle>;
}

template class ThreadHandleScope<CaptureTarget>;
template class ThreadHandleScope<ThreadFailuresHandle>;

} // namespace detail

std::uint64_t ThreadFailures::next_death_check(std::string_view file, std::uint32_t line) {
    const std::lock_guard lock(mutex_);
    return death_checks_[std::pair(std::string(file), line)]++;
}

void ThreadFailures::record(PanicPayload failure) {
    const std::lock_guard lock(mutex_);
    if (!first_) {
        first_ = std::move(failure);
    }
}

std::optional<PanicPayload> ThreadFailures::first() const {
    const std::lock_guard lock(mutex_);
    return first_;
}

void ThreadFailures::record_property(std::string_view key, std::string value) {
    const std::lock_guard lock(mutex_);
    set_property(properties_, key, std::move(value));
}

CaseProperties ThreadFailures::take_properties() {
    const std::lock_guard lock(mutex_);
    return std::exchange(properties_, {});
}

namespace detail {

void thread_ended_by_exception(const ThreadFailuresHandle& failures) {
    PanicPayload failure = payload_of_current_exception(
        failures ? failures->case_location() : PanicLocation{"<unknown>", 0, 0});
    if (failures) {
        failures->record(std::move(failure));
    }
}

} // namespace detail

namespace {

// C stdio shares the capture targets of the C++ streams, so a case's printf and std::cout land
// in one buffer in the order they were made.
void* stdio_target() { return CaptureScope::current().get(); }

void stdio_append(void* target, const char* bytes, std::size_t count) {
    static_cast<CaptureBuffer*>(target)->append(std::string_view(bytes, count));
}

constexpr platform::StdioRedirect stdio_redirect{&stdio_target, &stdio_append};

} // namespace

void install_output_redirection() {
    // Never destroyed: workers may still print while the process ends.
    static auto* const out = new RoutingStreambuf(1, &platform::write_stdout);
    static auto* const err = new RoutingStreambuf(2, &platform::write_stderr);
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    std::clog.rdbuf(err);
    platform::redirect_stdio(&stdio_redirect);
}

} // namespace test_runner
