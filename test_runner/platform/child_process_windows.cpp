#include "test_runner/platform/platform.hpp"

#include <chrono>
#include <cstdlib>

namespace test_runner::platform {

// Windows has no copy of a running process: the cases run in the process that started, and a
// crash ends the run there.
std::optional<std::span<std::byte>> map_shared_memory(std::size_t) { return std::nullopt; }

bool is_single_threaded() { return false; }

std::int64_t fork_process() { return -1; }

ProcessEnd wait_for_child(std::int64_t) { return ProcessEnd{false, 101}; }

void end_like(const ProcessEnd& end) { std::_Exit(end.code); }

std::expected<ChildRun, std::string>
run_own_executable(const std::vector<std::string>&,
                   const std::vector<std::pair<std::string, std::string>>&, const char*) {
    return std::unexpected(std::string("death tests need a child process, which this build "
                                       "cannot start on Windows"));
}

void write_child_channel(const std::string&, std::string_view) {}

void end_with_parent(const std::string&) {}

std::expected<std::string, std::string> own_executable_path() {
    return std::unexpected(std::string("this build cannot start itself again on Windows"));
}

void unset_env(const char* name) { (void)::_putenv_s(name, ""); }

std::int64_t monotonic_nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace test_runner::platform
