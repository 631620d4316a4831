#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/process_start_windows.hpp"
#include "test_runner/platform/text_windows.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <thread>
#include <utility>

namespace test_runner::platform {

using detail::error_text;
using detail::OwnedHandle;

namespace {

// A pipe whose reading end stays here and whose writing end the child inherits.
struct ChildPipe {
    OwnedHandle read;
    OwnedHandle write;
};

std::expected<ChildPipe, std::string> make_child_pipe() {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, nullptr, 0)) {
        return std::unexpected(error_text("cannot make a pipe for the child", ::GetLastError()));
    }
    ChildPipe pipe{OwnedHandle(read), OwnedHandle(write)};
    if (!::SetHandleInformation(write, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
        return std::unexpected(error_text("cannot hand a pipe to the child", ::GetLastError()));
    }
    return pipe;
}

// The null device, for the child's standard input and output.
OwnedHandle open_null_device(DWORD access) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return OwnedHandle(::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void read_to_end(HANDLE pipe, std::string& out) {
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        out.append(buffer, got);
    }
}

} // namespace

// Windows has no copy of a running process: the cases run in the process that started, and a
// crash ends the run there.
std::optional<std::span<std::byte>> map_shared_memory(std::size_t) { return std::nullopt; }

void unmap_shared_memory(std::span<std::byte>) {}

// Nothing is shared with another process here (the events go through the pipe): a wait is a
// short sleep, which its caller checks again after.
void wait_on_shared_word(const std::uint32_t&, std::uint32_t, std::chrono::nanoseconds timeout) {
    std::this_thread::sleep_for(
        std::min<std::chrono::nanoseconds>(timeout, std::chrono::milliseconds(1)));
}

void wake_shared_word(const std::uint32_t&) {}

bool is_single_threaded() { return false; }

std::int64_t fork_process() { return -1; }

ProcessEnd wait_for_child(std::int64_t) { return ProcessEnd{false, 101}; }

std::expected<ChildRun, std::string>
run_own_executable(const std::vector<std::string>& arguments,
                   const std::vector<std::pair<std::string, std::string>>& environment,
                   const char* channel_variable) {
    auto line = detail::command_line(arguments);
    if (!line) {
        return std::unexpected(line.error());
    }
    auto errors = make_child_pipe();
    if (!errors) {
        return std::unexpected(errors.error());
    }
    auto channel = make_child_pipe();
    if (!channel) {
        return std::unexpected(channel.error());
    }
    const OwnedHandle input = open_null_device(GENERIC_READ);
    const OwnedHandle output = open_null_device(GENERIC_WRITE);
    if (!input || !output) {
        return std::unexpected(error_text("cannot open the null device", ::GetLastError()));
    }
    // The child learns the channel by the number of the handle it inherits.
    std::vector<std::pair<std::string, std::string>> variables = environment;
    variables.emplace_back(channel_variable,
                           std::to_string(reinterpret_cast<std::uintptr_t>(channel->write.get())));
    auto block = detail::environment_block(variables);
    if (!block) {
        return std::unexpected(block.error());
    }

    // Only these handles go to the child, so that a child started meanwhile by another case's
    // check does not keep this child's pipes open.
    const HANDLE inherited[] = {channel->write.get()};
    const OwnedHandle job = detail::child_job();
    auto started = detail::start_own_executable(
        *line, *block, {input.get(), output.get(), errors->write.get()}, inherited, 0, job.get());
    if (!started) {
        return std::unexpected(started.error());
    }
    const OwnedHandle process(started->hProcess);
    // Only the child holds the writing ends now: each read ends when the child does.
    errors->write.reset();
    channel->write.reset();

    ChildRun run;
    // The channel carries a few bytes, which the pipe holds whole while standard error is read.
    read_to_end(errors->read.get(), run.error_output);
    read_to_end(channel->read.get(), run.channel);
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (!::GetExitCodeProcess(process.get(), &code)) {
        return std::unexpected(
            error_text("cannot learn how the child process ended", ::GetLastError()));
    }
    // An exception code (0xC0000005) reads as the negative number a 32-bit int makes of it.
    run.end = ProcessEnd{false, static_cast<int>(code)};
    return run;
}

void write_child_channel(const std::string& channel, std::string_view bytes) {
    std::uintptr_t value = 0;
    const auto [end, ec] = std::from_chars(channel.data(), channel.data() + channel.size(), value);
    if (ec != std::errc{} || end != channel.data() + channel.size() || value == 0) {
        return;
    }
    const auto handle = reinterpret_cast<HANDLE>(value);
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                         nullptr) ||
            written == 0) {
            return;
        }
        bytes.remove_prefix(written);
    }
}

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
