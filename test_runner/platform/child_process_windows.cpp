#include "test_runner/platform/platform.hpp"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace test_runner::platform {

// Windows has no copy of a running process: the cases run in the process that started, and a
// crash ends the run there.
std::optional<std::span<std::byte>> map_shared_memory(std::size_t) { return std::nullopt; }

bool is_single_threaded() { return false; }

std::int64_t fork_process() { return -1; }

ProcessEnd wait_for_child(std::int64_t) { return ProcessEnd{false, 101}; }

void end_like(const ProcessEnd& end) { std::_Exit(end.code); }

// Worker processes are not started here yet: the report host runs the cases in its own
// process on Windows.
std::expected<StartedWorker, std::string> start_worker_process(void (*)(WorkerPipes)) {
    return std::unexpected(std::string("worker processes are not supported on Windows yet"));
}

bool worker_processes_supported() { return false; }

std::size_t main_thread_stack_limit() { return 0; }

std::expected<std::size_t, IoError> read_handle(Handle, std::span<char>) {
    return std::unexpected(
        IoError{IoErrorKind::Other, "worker processes are not supported on Windows yet"});
}

bool write_handle(Handle, std::string_view) { return false; }

void close_handle(Handle) {}

std::size_t wait_for_readable(std::span<const Handle>) { return 0; }

std::expected<Handle, std::string> watch_termination_requests() {
    return std::unexpected(std::string("worker processes are not supported on Windows yet"));
}

void set_watched_worker(std::int64_t) {}

ProcessEnd wait_for_process(std::int64_t) { return ProcessEnd{false, 101}; }

void kill_process(std::int64_t) {}

std::int64_t current_process_id() { return 0; }

void wait_forever() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

std::string signal_description(int signal_number) {
    return "signal " + std::to_string(signal_number);
}

std::expected<ChildRun, std::string>
run_own_executable(const std::vector<std::string>&,
                   const std::vector<std::pair<std::string, std::string>>&, const char*) {
    return std::unexpected(std::string("death tests need a child process, which this build "
                                       "cannot start on Windows"));
}

void write_child_channel(const std::string&, std::string_view) {}

std::int64_t monotonic_nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace test_runner::platform
