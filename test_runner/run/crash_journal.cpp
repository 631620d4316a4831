/*
 * Keeps a log of variable-size entries in one block of memory: a header of atomics, then entries
 * packed end to end, which append() copies in and entries() decodes in the same order. The count
 * of used bytes decides how far a reader may look. The holder word is a spin lock between the
 * reporting thread and a crash or exit path; end() keeps that lock when it succeeds, so nobody who
 * calls lock() first can append afterwards.
 */
#include "test_runner/run/crash_journal.hpp"

#include <cstring>

namespace test_runner::journal {

namespace {

// Each entry: a fixed head, then the name, message, ignore message and output, padded to 8.
struct Head {
    std::uint32_t kind;
    // Flag values in the low byte, the outcome's number in bits 8 to 15: an outcome numbered 1
    // with a time gives 2 | 1 << 8 = 0x102.
    std::uint32_t flags;
    std::uint64_t seed;
    std::int64_t exec_nanoseconds;
    std::int64_t at;
    std::int32_t code;
    std::uint32_t name_size;
    std::uint32_t message_size;
    std::uint32_t ignore_size;
    std::uint64_t output_size;
};

// Presence bits keep an absent optional apart from one that holds zero or an empty text. They must
// stay below 1 << 8, where the outcome begins.
enum Flag : std::uint32_t {
    has_seed = 1,
    has_exec = 2,
    has_ignore = 4,
    has_code = 8,
    is_crashed = 16,
};

// Rounds up to a multiple of 8: a 56-byte head and a 5-byte name make 61, stored as 64.
constexpr std::size_t align(std::size_t size) { return (size + 7) / 8 * 8; }

// Marks the calling thread as the lock's holder: the address of a thread's own byte.
thread_local char holder_token = 0;

Journal* active_journal = nullptr;

} // namespace

struct Journal::Header {
    std::atomic<std::uint64_t> used;
    std::atomic<const void*> holder;
    std::atomic<bool> ended;
    std::atomic<bool> complete;
    std::atomic<bool> overflowed;
};

// Entries start at this offset; the used count leaves it out, so writer and reader both add it.
constexpr std::size_t header_room = 64;
static_assert(sizeof(std::atomic<std::uint64_t>) * 3 <= header_room);

Journal::Journal(std::span<std::byte> memory) : memory_(memory) { new (memory_.data()) Header{}; }

Journal::Header& Journal::header() const { return *reinterpret_cast<Header*>(memory_.data()); }

void Journal::reset() {
    // The old entry bytes stay but are out of reach once the count is zero. The holder must be
    // cleared too, since a child that ended the journal died with the lock taken.
    Header& h = header();
    h.used.store(0);
    h.holder.store(nullptr);
    h.ended.store(false);
    h.complete.store(false);
    h.overflowed.store(false);
}

void Journal::lock() {
    const void* expected = nullptr;
    while (!header().holder.compare_exchange_weak(expected, &holder_token,
                                                  std::memory_order_acquire)) {
        // A failed exchange stores the current holder here; without the reset the next try would
        // match that holder and steal its lock.
        expected = nullptr;
    }
}

void Journal::unlock() { header().holder.store(nullptr, std::memory_order_release); }

bool Journal::end() {
    Header& h = header();
    // Relaxed is enough: only this thread ever stores its own token's address.
    if (h.holder.load(std::memory_order_relaxed) == &holder_token) {
        return false; // the reporting thread itself: no case is to blame
    }
    // The thread that ended the journal may itself wait for this one to end the process (a
    // terminate handler that then aborts): never wait for a journal that has ended.
    for (;;) {
        if (h.ended.load(std::memory_order_acquire)) {
            return false;
        }
        const void* expected = nullptr;
        if (h.holder.compare_exchange_weak(expected, &holder_token, std::memory_order_acquire)) {
            break;
        }
    }
    // The journal may have been closed between the check above and taking the lock, so the flag is
    // tested again under it.
    if (h.ended.exchange(true)) {
        unlock();
        return false;
    }
    // Every later report waits for the lock, which is not given back: what was shown stays
    // exactly what the journal holds.
    return true;
}

void Journal::close() {
    // Taking the lock first lets a report in progress finish its entry. If end() has already
    // succeeded, this waits forever.
    lock();
    header().ended.store(true);
    unlock();
}

void Journal::append(const EntryView& entry) {
    Header& h = header();
    // Overflow is final until reset: a later, smaller entry is dropped too, so the kept entries
    // are an unbroken start of the run.
    if (h.overflowed.load(std::memory_order_relaxed)) {
        return;
    }
    const std::string_view ignore =
        entry.ignore_message ? *entry.ignore_message : std::string_view();
    const std::size_t size = align(sizeof(Head) + entry.name.size() + entry.message.size() +
                                   ignore.size() + entry.output.size());
    const std::uint64_t used = h.used.load(std::memory_order_relaxed);
    // An exact fit is allowed: with 4096 bytes of memory and 3968 used, a 64-byte entry still goes
    // in.
    if (header_room + used + size > memory_.size()) {
        h.overflowed.store(true);
        return;
    }
    Head head{};
    head.kind = static_cast<std::uint32_t>(entry.kind);
    head.flags = (entry.seed ? has_seed : 0u) | (entry.exec_nanoseconds ? has_exec : 0u) |
                 (entry.ignore_message ? has_ignore : 0u) | (entry.code ? has_code : 0u) |
                 (entry.crashed ? is_crashed : 0u) |
                 (static_cast<std::uint32_t>(entry.outcome) << 8);
    head.seed = entry.seed.value_or(0);
    head.exec_nanoseconds = entry.exec_nanoseconds.value_or(0);
    head.at = entry.at;
    head.code = entry.code.value_or(0);
    head.name_size = static_cast<std::uint32_t>(entry.name.size());
    head.message_size = static_cast<std::uint32_t>(entry.message.size());
    head.ignore_size = static_cast<std::uint32_t>(ignore.size());
    head.output_size = entry.output.size();
    std::byte* at = memory_.data() + header_room + used;
    std::memcpy(at, &head, sizeof head);
    at += sizeof head;
    for (const std::string_view part : {entry.name, entry.message, ignore, entry.output}) {
        if (!part.empty()) {
            std::memcpy(at, part.data(), part.size());
        }
        at += part.size();
    }
    // Published whole: the supervisor never reads an entry that a crash cut short.
    h.used.store(used + size, std::memory_order_release);
}

void Journal::mark_complete() { header().complete.store(true); }

bool Journal::complete() const { return header().complete.load(); }

bool Journal::overflowed() const { return header().overflowed.load(); }

std::vector<Entry> Journal::entries() const {
    std::vector<Entry> entries;
    // Pairs with the release store in append(): all bytes below this count are fully written.
    const std::uint64_t used = header().used.load(std::memory_order_acquire);
    std::size_t offset = 0;
    while (offset + sizeof(Head) <= used) {
        const std::byte* at = memory_.data() + header_room + offset;
        Head head{};
        std::memcpy(&head, at, sizeof head);
        at += sizeof head;
        // Each call moves the cursor on, so the calls below must follow the order in which
        // append() wrote the texts.
        auto take = [&at](std::size_t size) {
            std::string text(reinterpret_cast<const char*>(at), size);
            at += size;
            return text;
        };
        Entry entry;
        entry.kind = static_cast<EntryKind>(head.kind);
        entry.outcome = static_cast<TestOutcome::Kind>((head.flags >> 8) & 0xff);
        entry.crashed = (head.flags & is_crashed) != 0;
        entry.name = take(head.name_size);
        entry.message = take(head.message_size);
        std::string ignore = take(head.ignore_size);
        if ((head.flags & has_ignore) != 0) {
            entry.ignore_message = std::move(ignore);
        }
        entry.output = take(head.output_size);
        if ((head.flags & has_seed) != 0) {
            entry.seed = head.seed;
        }
        if ((head.flags & has_exec) != 0) {
            entry.exec_time = Duration(std::chrono::nanoseconds(head.exec_nanoseconds));
        }
        if ((head.flags & has_code) != 0) {
            entry.code = head.code;
        }
        entry.at = head.at;
        entries.push_back(std::move(entry));
        // Must match the size computed in append(), padding included, or every later head is read
        // from the wrong place.
        offset += align(sizeof(Head) + head.name_size + head.message_size + head.ignore_size +
                        head.output_size);
    }
    return entries;
}

Journal* active() { return active_journal; }

void set_active(Journal* journal) { active_journal = journal; }

} // namespace test_runner::journal
