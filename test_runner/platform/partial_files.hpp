#pragma once

// Between a platform source's files and its crash handler; not part of the runner's seam: the
// temporary files of report files not yet complete, removed when the process ends abnormally.

namespace test_runner::platform::detail {

// Removes every temporary report file not yet committed. Safe in a signal handler or an
// unhandled-exception filter: no allocation, no lock.
void remove_partial_files() noexcept;

// In a worker just forked from the report host: the host's temporary files are not this
// process's to remove, and the crash handler now reports for this process.
void forget_partial_files() noexcept;
void claim_crash_handler() noexcept;
// Whether the report host takes the termination requests (POSIX): it then removes the files
// itself when one ends the run, and no other handler of those signals is installed over its.
bool termination_requests_watched() noexcept;

} // namespace test_runner::platform::detail
