#include "test_runner/run/crash_report.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/run/capture.hpp"
#include "test_runner/run/thread_identity.hpp"
#include "test_runner/run/worker_channel.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>

namespace test_runner {

namespace {

// Room for far more cases than ever run at once; a case that finds the table full runs all the
// same and is only counted.
constexpr std::uint32_t slot_count = 1024;
constexpr std::uint32_t no_slot = slot_count;

// One running case. Only the thread that claimed the slot (by setting its owner) writes the
// name; the crash handler may read at any moment, so the name sits under a sequence counter
// that is odd while it changes. Every field is atomic: a reader never sees a torn value, only,
// at worst, a case that has just ended. A cache line each, so that workers starting at once do
// not contend.
struct alignas(64) Slot {
    std::atomic<const void*> owner{nullptr};
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<const char*> name{nullptr};
    std::atomic<std::size_t> name_size{0};
    std::atomic<std::int64_t> started{0}; // steady-clock nanoseconds, for the crashed case's time
};

constinit std::array<Slot, slot_count> slots{};
constinit std::atomic<std::size_t> unlisted{0};

void set_name(Slot& slot, const char* name, std::size_t size) {
    const std::uint32_t sequence = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(sequence + 1, std::memory_order_relaxed);
    // Release stores: a reader that sees either new field also sees the odd count before it.
    slot.name.store(name, std::memory_order_release);
    slot.name_size.store(size, std::memory_order_release);
    slot.sequence.store(sequence + 2, std::memory_order_release);
}

struct SlotView {
    const void* owner = nullptr;
    std::string_view name;
    std::int64_t started = 0;
};

// A consistent view of the slot, or an empty one when it is free or keeps changing.
SlotView read_slot(const Slot& slot) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::uint32_t before = slot.sequence.load(std::memory_order_acquire);
        if (before % 2 != 0) {
            continue;
        }
        // Acquire loads keep the second look at the count after them.
        const void* owner = slot.owner.load(std::memory_order_acquire);
        const char* name = slot.name.load(std::memory_order_acquire);
        const std::size_t size = slot.name_size.load(std::memory_order_acquire);
        const std::int64_t started = slot.started.load(std::memory_order_relaxed);
        if (slot.sequence.load(std::memory_order_relaxed) != before) {
            continue;
        }
        if (owner == nullptr || name == nullptr) {
            return {};
        }
        return SlotView{owner, std::string_view(name, size), started};
    }
    return {};
}

// Collects text in a fixed buffer and hands it on when full: formatting needs no allocation.
class CrashText {
public:
    explicit CrashText(void (*write)(std::string_view)) : write_(write) {}
    CrashText(const CrashText&) = delete;
    CrashText& operator=(const CrashText&) = delete;
    ~CrashText() { flush(); }

    CrashText& operator<<(std::string_view text) {
        if (text.size() > buffer_.size() - used_) {
            flush();
            if (text.size() > buffer_.size()) {
                write_(text);
                return *this;
            }
        }
        std::memcpy(buffer_.data() + used_, text.data(), text.size());
        used_ += text.size();
        return *this;
    }

    CrashText& operator<<(std::size_t number) {
        std::array<char, 24> digits{};
        std::size_t start = digits.size();
        do {
            digits[--start] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        return *this << std::string_view(digits.data() + start, digits.size() - start);
    }

    void flush() {
        if (used_ > 0) {
            write_(std::string_view(buffer_.data(), used_));
            used_ = 0;
        }
    }

private:
    void (*write_)(std::string_view);
    std::array<char, 1024> buffer_{};
    std::size_t used_ = 0;
};

// The running case of the calling thread: the one whose failures record it shares, whether it
// is the case's worker or a thread the case started.
SlotView calling_threads_case() {
    const void* own = current_thread_failures().get();
    if (own == nullptr) {
        return {};
    }
    for (const Slot& slot : slots) {
        if (const SlotView view = read_slot(slot); view.owner == own) {
            return view;
        }
    }
    return {};
}

// Set on a thread whose crash report is out already (a terminate handler's, before it aborts).
thread_local bool reported_here = false;

// The last words of a worker are sent once: an abort that follows a terminate handler's report
// adds nothing.
constinit std::atomic<bool> last_words_sent{false};

void send_crash_text(std::string_view text) {
    channel::worker_sender()->send_last(channel::Kind::CrashText, {text});
}

// The host puts what it has of the case's output before the bytes the capture still holds.
void send_crash_output(std::string_view name, std::string_view held) {
    channel::worker_sender()->send_last(channel::Kind::CrashOutput, {name, held});
}

// The case's capture, read without its lock (see write_crash_report).
std::string_view case_output() {
    if (const CaptureBuffer* capture = current_capture_target().get()) {
        return capture->unlocked_view();
    }
    return {};
}

void report_to_stderr(std::string_view fault) {
    if (channel::worker_sender() != nullptr) {
        (void)send_crash(fault);
        return;
    }
    // A live status line is taken off the terminal first: the report is not glued onto it.
    platform::write_interruption_output();
    if (!reported_here) {
        // The report starts a line of its own even after text that left one open (the log-file
        // warning), so that a search for lines that begin "error: test" finds it.
        if (!platform::stderr_at_line_start()) {
            platform::write_crash_text("\n");
        }
        write_crash_report(fault, &platform::write_crash_text);
    }
}

} // namespace

RunningCaseScope::RunningCaseScope(std::uint64_t case_id, std::string_view name, const void* owner)
    : slot_(no_slot) {
    // Cases that run at once have neighbouring ids, so the first slot tried is nearly always
    // free.
    const auto first = static_cast<std::uint32_t>(case_id % slot_count);
    for (std::uint32_t i = 0; i < slot_count; ++i) {
        const std::uint32_t index = (first + i) % slot_count;
        const void* expected = nullptr;
        if (slots[index].owner.compare_exchange_strong(expected, owner,
                                                       std::memory_order_acquire)) {
            slot_ = index;
            slots[index].started.store(platform::monotonic_nanoseconds(),
                                       std::memory_order_relaxed);
            set_name(slots[index], name.data(), name.size());
            return;
        }
    }
    unlisted.fetch_add(1, std::memory_order_relaxed);
}

RunningCaseScope::~RunningCaseScope() {
    if (slot_ == no_slot) {
        unlisted.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    Slot& slot = slots[slot_];
    set_name(slot, nullptr, 0);
    slot.owner.store(nullptr, std::memory_order_release);
}

std::optional<std::string_view> running_case_name() {
    if (const SlotView view = calling_threads_case(); view.owner != nullptr) {
        return view.name;
    }
    return std::nullopt;
}

bool send_crash(std::string_view fault) {
    channel::Sender* const sender = channel::worker_sender();
    if (sender == nullptr || last_words_sent.load()) {
        return false;
    }
    if (!sender->end()) {
        platform::wait_forever();
    }
    last_words_sent.store(true);
    const SlotView crashed = calling_threads_case();
    if (!reported_here) {
        write_crash_report(fault, &send_crash_text, &send_crash_output);
    }
    if (crashed.owner != nullptr) {
        const channel::NumberBytes ran(platform::monotonic_nanoseconds() - crashed.started);
        sender->send_last(channel::Kind::CaseCrashed,
                          {crashed.name, fault, ran.view(), case_output()});
    }
    return true;
}

bool send_exit(std::string_view how, std::optional<int> status) {
    channel::Sender* const sender = channel::worker_sender();
    if (sender != nullptr && last_words_sent.load()) {
        return true; // said by an earlier copy of the hook: exit goes on to end the process
    }
    const SlotView ending = calling_threads_case();
    if (sender == nullptr || ending.owner == nullptr) {
        return false;
    }
    if (!sender->end()) {
        platform::wait_forever();
    }
    last_words_sent.store(true);
    const channel::NumberBytes ran(platform::monotonic_nanoseconds() - ending.started);
    const channel::NumberBytes code(static_cast<std::int64_t>(status.value_or(0)));
    sender->send_last(
        channel::Kind::CaseExited,
        {ending.name, how, status ? code.view() : std::string_view(), ran.view(), case_output()});
    return true;
}

void write_crash_report(std::string_view fault, void (*write)(std::string_view),
                        void (*write_output)(std::string_view name, std::string_view held)) {
    const SlotView crashed = calling_threads_case();

    CrashText text(write);
    if (crashed.owner != nullptr) {
        text << "error: test '" << crashed.name << "' crashed: " << fault << "\n";
        // Read without the buffer's lock: a lock cannot be taken in a signal handler, and the
        // crashing thread may hold it itself. Another thread of the same case that appends at
        // this moment may make the view miss its latest bytes or, if the buffer has just moved,
        // fault again; the crash line is out by then, and the process ends by a signal anyway.
        if (const CaptureBuffer* capture = current_capture_target().get()) {
            const std::string_view output = capture->unlocked_view();
            text << "---- " << crashed.name << " stdout ----\n";
            if (write_output != nullptr) {
                text.flush();
                write_output(crashed.name, output); // it ends the output's last line too
            } else {
                text << output;
                if (!output.empty() && output.back() != '\n') {
                    text << "\n";
                }
            }
        }
    } else {
        text << "error: thread '" << current_thread_label() << "' crashed: " << fault << "\n";
    }

    bool any_other = false;
    for (const Slot& slot : slots) {
        const SlotView view = read_slot(slot);
        if (view.owner == nullptr || view.owner == crashed.owner) {
            continue;
        }
        if (!any_other) {
            text << "other tests still running:\n";
            any_other = true;
        }
        text << "    " << view.name << "\n";
    }
    if (const std::size_t more = unlisted.load(std::memory_order_relaxed); more > 0) {
        text << (any_other ? "" : "other tests still running:\n") << "    and " << more
             << " more\n";
        any_other = true;
    }
    if (!any_other) {
        text << "other tests still running: none\n";
    }
}

void write_crash_report_once(std::string_view fault) {
    if (!reported_here) {
        reported_here = true;
        platform::write_interruption_output();
        write_crash_report(fault, &platform::write_crash_text);
    }
}

void install_crash_report() { platform::install_crash_handler(&report_to_stderr); }

} // namespace test_runner
