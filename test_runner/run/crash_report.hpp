#pragma once

// What the process tells before a fault ends it: which case crashed and how, what that case had
// printed, and which other cases were still running.

#include <cstdint>
#include <optional>
#include <string_view>

namespace test_runner {

// Makes a case known to the crash report while it runs: one slot of a fixed table, claimed
// without a lock. The owner identifies the case on every thread that belongs to it (the case's
// failures record, which threads it starts share); the name must outlive the run.
class RunningCaseScope {
public:
    RunningCaseScope(std::uint64_t case_id, std::string_view name, const void* owner);
    ~RunningCaseScope();
    RunningCaseScope(const RunningCaseScope&) = delete;
    RunningCaseScope& operator=(const RunningCaseScope&) = delete;

private:
    std::uint32_t slot_;
};

// Writes the crash report of the calling thread through write, with the fault as the crash
// handler describes it. Async-signal-safe as long as write is: it reads memory only, and
// writes from a fixed buffer. With write_output, the case's output goes through it instead, as
// its name and the bytes its capture still holds (a worker's capture has sent the rest on).
void write_crash_report(std::string_view fault, void (*write)(std::string_view),
                        void (*write_output)(std::string_view name,
                                             std::string_view held) = nullptr);

// The name of the case that the calling thread belongs to, while it runs.
std::optional<std::string_view> running_case_name();

// In a worker process, sends the report host the process's last words: the crash report of the
// calling thread and, when it belongs to a case, that case's end by the fault. Another thread
// that has taken the last words already is waited for (it ends the process). False outside a
// worker, or when the calling thread has sent them before. Safe in a crash reporter.
bool send_crash(std::string_view fault);

// The same for a case that ends its worker by exit or quick_exit (how), with the status when
// known. False, and nothing sent, outside a case or outside a worker.
bool send_exit(std::string_view how, std::optional<int> status);

// Writes the crash report of the calling thread to standard error, unless it has written one;
// the fault that ends the process next on this thread writes none.
void write_crash_report_once(std::string_view fault);

// Makes every fault that ends the process write the crash report to standard error first.
// Called by the runner's entry on its own thread before any case runs.
void install_crash_report();

} // namespace test_runner
