#pragma once

// What a child running the cases has reported so far, kept in memory it shares with the process
// that supervises it, so that a crash of the child loses nothing already shown. The runner's
// thread appends an entry after each report call; a crash or an exit inside a case appends the
// last one. Appending never allocates or locks anything but the journal's own flag, so that a
// signal handler may do it.

#include "test_runner/records/durations.hpp"
#include "test_runner/records/test_outcome.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test_runner::journal {

enum class EntryKind : std::uint32_t {
    RunStarted = 1, // seed: the shuffle seed, when shuffled
    CaseStarted,
    CaseFinished, // outcome, message, ignore message, time and output of the case
    Crashed,      // message: the fault; output: what the case had printed
    Exited,       // message: exit or quick_exit; code: the status when known
};

struct Entry {
    EntryKind kind = EntryKind::CaseStarted;
    std::string name;
    TestOutcome::Kind outcome = TestOutcome::Kind::Ok;
    bool crashed = false;
    std::string message;
    std::optional<std::string> ignore_message;
    std::optional<Duration> exec_time;
    std::optional<std::uint64_t> seed;
    std::optional<int> code;
    std::int64_t at = 0; // steady-clock nanoseconds of the event
    std::string output;
};

// The fields of an entry by view, for appending without building an Entry.
struct EntryView {
    EntryKind kind = EntryKind::CaseStarted;
    std::string_view name;
    TestOutcome::Kind outcome = TestOutcome::Kind::Ok;
    bool crashed = false;
    std::string_view message;
    const std::string_view* ignore_message = nullptr;
    std::optional<std::int64_t> exec_nanoseconds;
    std::optional<std::uint64_t> seed;
    std::optional<int> code;
    std::int64_t at = 0;
    std::string_view output;
};

class Journal {
public:
    // Over zero-filled shared memory.
    explicit Journal(std::span<std::byte> memory);

    // Empties the journal for the next child.
    void reset();

    // The runner's thread around one report call and its entry.
    void lock();
    void unlock();
    // Appends, with the lock held.
    void append(const EntryView& entry);
    // Marks that the runner itself decided how its process ends.
    void mark_complete();

    // From a crash reporter or an exit hook: takes the lock for good, unless the journal has
    // already ended or the caller is the thread that holds it. True when the caller may write
    // the last entry.
    bool end();
    // Ends the journal from the runner's thread: a later crash no longer belongs to the run.
    void close();

    // Read by the supervisor once the child is gone.
    std::vector<Entry> entries() const;
    bool complete() const;
    // Too much was reported to keep: a crash can no longer be recovered from.
    bool overflowed() const;

private:
    struct Header;
    Header& header() const;
    std::span<std::byte> memory_;
};

// The journal of the child process that runs the cases, when one supervises it.
Journal* active();
void set_active(Journal* journal);

} // namespace test_runner::journal
