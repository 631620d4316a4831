#pragma once

// The one typed channel between the report host and a worker process. The worker sends events
// (a case started, finished, crashed...) and the host sends commands (run these cases,
// finish). A message is a frame: its kind, its field count and byte count, then each field as
// its size and bytes. The commands go through a pipe; the events through a ring in memory both
// processes map where there is one (worker_channel_ring.hpp: no system call per frame), else a
// pipe too. Either blocks the writer when the host is behind, and ends with the worker's death.

#include "test_runner/platform/platform.hpp"
#include "test_runner/run/worker_channel_ring.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_runner::channel {

enum class Kind : std::uint32_t {
    // Worker to host.
    CaseStarted = 1, // name
    CaseTimeout,     // name
    CaseFinished,    // name, outcome, crashed, message, ignore message?, time?, output, properties
    RunEndFailure,   // name, output
    CrashText,       // bytes of a crash report, for standard error
    CaseCrashed,     // name, fault, nanoseconds it ran, output
    CaseExited,      // name, how (exit, quick_exit), status?, nanoseconds it ran, output
    RunnerStopped,   // message, file, function, line, column
    BatchDone,       // the cases of the last Run command are all reported (or fail-fast stopped)
    Finished,        // after Finish: the run-end work is done; the worker ends next
    CaseOutput,      // name, the next piece of what the running case printed
    CrashOutput,     // name, the bytes its capture held: the case's output in a crash report
    // Host to worker.
    Run = 100, // backtrace note written before?, case ids to run alone, case ids to run
    Finish,    // after BatchDone: no more cases
    Shown,     // a case's start is on the report (without capture: the case may print now)
};

struct Message {
    Kind kind = Kind::Finished;
    std::vector<std::string> fields;
};

// Writes one message whole; false when the other side has gone. Safe in a crash reporter.
bool write_message(platform::Handle handle, Kind kind,
                   std::initializer_list<std::string_view> fields);

// Packs case ids into one field, eight bytes each.
std::string ids_field(const std::vector<std::uint64_t>& ids);

// A number as a field, without allocating (for a crash reporter).
class NumberBytes {
public:
    explicit NumberBytes(std::uint64_t value);
    explicit NumberBytes(std::int64_t value) : NumberBytes(static_cast<std::uint64_t>(value)) {}
    std::string_view view() const { return {bytes_.data(), bytes_.size()}; }

private:
    std::array<char, 8> bytes_{};
};

// Fields that hold numbers, and optional ones (empty: absent; else a marker byte and the value).
std::string number_field(std::uint64_t value);
std::uint64_t number_of(std::string_view field);
std::string optional_field(const std::optional<std::string_view>& value);
std::optional<std::string_view> optional_of(std::string_view field);

// Keys and values as one field: each text as its size and bytes.
std::string pairs_field(const std::vector<std::pair<std::string, std::string>>& pairs);
std::vector<std::pair<std::string, std::string>> pairs_of(std::string_view field);

// The sending side. Any thread may send; a crash reporter or an exit hook ends the channel,
// after which nothing else is sent: its last messages are the process's last words.
class Sender {
public:
    // With a ring, the frames go into it and the handle only wakes the host.
    explicit Sender(platform::Handle handle, std::span<std::byte> ring = {});
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Sends one message; ends the process when the host has gone (nobody left to report to).
    void send(Kind kind, std::initializer_list<std::string_view> fields);

    // Takes the channel for good for the calling thread, so that what it sends next is the
    // last. False when another thread has taken it already (it is ending the process). Safe in
    // a crash reporter; sending after it takes no lock.
    bool end();
    // Sends with the channel ended by the calling thread. Safe in a crash reporter.
    void send_last(Kind kind, std::initializer_list<std::string_view> fields);

    // The worker process the channel belongs to.
    std::int64_t process() const { return process_; }

private:
    void lock();
    void unlock();
    bool write(Kind kind, std::initializer_list<std::string_view> fields);
    platform::Handle handle_;
    std::optional<RingWriter> ring_;
    std::int64_t process_;
    std::atomic<std::uint64_t> holder_{0}; // thread id of the sender, 0 when free
    std::atomic<bool> ended_{false};
};

// The receiving side: whole messages in order; nothing at the end of the stream or when a
// message was cut short (its sender died writing it).
class Receiver {
public:
    // With a ring, the frames come from it and the handle wakes this side and ends the stream.
    explicit Receiver(platform::Handle handle, std::span<std::byte> ring = {});
    std::optional<Message> next();
    // The same into a message whose storage is reused; false where next() gives nothing.
    bool next(Message& into);
    // Where the last field of a message of one kind goes instead of into the message: appended
    // to the text that the placer names for the fields read before it (none: it is dropped),
    // with no string of its own on the way. A field cut short adds nothing.
    using Placer = std::string* (*)(void* context, const Message& message, std::size_t size);
    void place_last_field(Kind kind, Placer placer, void* context) {
        placed_kind_ = kind;
        placer_ = placer;
        placer_context_ = context;
    }
    // What a reader of several channels waits on until it becomes readable.
    platform::Handle handle() const { return handle_; }
    // True when bytes wait here already, or the stream is known to have ended: next() goes on
    // without waiting for the other side.
    bool buffered() const;
    // Before the reader waits on handle(): false when bytes came meanwhile and next() has them
    // now. Else the sender wakes the reader when it sends next.
    bool ready_to_wait();
    // After the wait: the reader is awake, the sender need not wake it.
    void awake();
    // After handle() became readable: whether next() now has something to give (a message, or
    // the end) without waiting; false when the wake-up brought nothing.
    bool woken();

private:
    bool read_exact(char* into, std::size_t size);
    bool read_placed(const Message& message, std::size_t size);
    bool next_frame(Message& into);
    platform::Handle handle_;
    std::optional<RingReader> ring_;
    bool ended_ = false; // the ring's writer has gone
    Kind placed_kind_ = Kind::Finished;
    Placer placer_ = nullptr;
    void* placer_context_ = nullptr;
    // A pipe's reads (none with a ring), left unfilled: zeroing it would touch every page of it
    // in each process at start.
    static constexpr std::size_t buffer_size = 64 * 1024;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// The channel of the worker this process is, while it is one (never in a process that a case
// forks); the crash report and the exit hooks send their last words on it.
Sender* worker_sender();
void set_worker_sender(Sender* sender);

} // namespace test_runner::channel
