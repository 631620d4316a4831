#pragma once

#include "test_runner/run/panic.hpp"

#include <string>
#include <string_view>

namespace test_runner {

// The text a panic writes when it begins: an empty line's line feed, the thread line with
// name, system thread id and location, the message, then the backtrace note (first report of
// the process only) or a backtrace (when the backtrace variable asks for one).
std::string format_failure_report(std::string_view thread_name, std::uint64_t thread_id,
                                  const PanicLocation& where, std::string_view message,
                                  bool first_report, bool backtrace_requested);

// The process-wide failure hook: writes the calling thread's report into its capture buffer
// when one is active, else to standard error.
// Another process of the same run has told how to get a backtrace already.
void backtrace_note_written_before();

void write_failure_report(std::string_view message, const PanicLocation& where);

// True when the backtrace variable asks for a backtrace ("1" or "full").
bool backtrace_requested();

// While alive, a std::terminate (a panic that cannot unwind) first writes the terminating
// thread's captured text to the real standard output, so that it is not lost.
class TerminateHandlerScope {
public:
    TerminateHandlerScope();
    ~TerminateHandlerScope();
    TerminateHandlerScope(const TerminateHandlerScope&) = delete;
    TerminateHandlerScope& operator=(const TerminateHandlerScope&) = delete;

private:
    void (*previous_)();
};

} // namespace test_runner
