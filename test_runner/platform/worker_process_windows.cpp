#include "test_runner/platform/fault_text_windows.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/process_start_windows.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_runner::platform {

using detail::error_text;
using detail::OwnedHandle;

namespace detail {
void remember_standard_descriptors() noexcept; // standard_descriptors_windows.cpp
} // namespace detail

namespace {

// Names the worker role and the numbers of the handles it inherits: "<commands> <events> <standard
// output> <standard error>" (the last two 0 where this process has none).
constexpr const char* worker_variable = "TEST_RUNNER_WORKER_PIPES";
constexpr const wchar_t* worker_variable_wide = L"TEST_RUNNER_WORKER_PIPES";

// The job every worker runs in: closed when this process ends, however it ends, it ends them.
HANDLE worker_job() {
    static const OwnedHandle job = detail::child_job();
    return job.get();
}

// A standard handle of this process as the worker inherits it.
OwnedHandle inheritable_standard_handle(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS)) {
        return {};
    }
    return OwnedHandle(copy);
}

OwnedHandle open_null_output() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return OwnedHandle(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The console's interrupt reaches every process on it: the worker leaves it to the host, which
// ends it.
BOOL WINAPI ignore_console_control(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

struct Role {
    WorkerPipes pipes;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
};

// Read once: the variable goes from the environment, so that a process the worker's cases
// start is no worker.
std::optional<Role> read_worker_role() {
    const auto value = env_bytes(worker_variable);
    if (!value) {
        return std::nullopt;
    }
    (void)::_wputenv_s(worker_variable_wide, L"");
    ::SetEnvironmentVariableW(worker_variable_wide, nullptr);
    std::array<std::uintptr_t, 4> numbers{};
    std::string_view text(*value);
    for (std::uintptr_t& number : numbers) {
        const std::size_t space = std::min(text.find(' '), text.size());
        const auto [end, ec] = std::from_chars(text.data(), text.data() + space, number);
        if (ec != std::errc{} || end != text.data() + space) {
            return std::nullopt;
        }
        text.remove_prefix(std::min(space + 1, text.size()));
    }
    if (numbers[0] == 0 || numbers[1] == 0) {
        return std::nullopt;
    }
    ::SetConsoleCtrlHandler(&ignore_console_control, TRUE);
    return Role{WorkerPipes{static_cast<Handle>(numbers[0]), static_cast<Handle>(numbers[1])},
                reinterpret_cast<HANDLE>(numbers[2]), reinterpret_cast<HANDLE>(numbers[3])};
}

const std::optional<Role>& worker_role_once() {
    static const std::optional<Role> role = read_worker_role();
    return role;
}

// Points the C runtime's descriptor and the system's standard handle at the host's stream.
void take_stream(int descriptor, DWORD which, HANDLE handle) {
    if (handle == nullptr) {
        return;
    }
    ::SetStdHandle(which, handle);
    const int opened =
        ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (opened >= 0) {
        ::_dup2(opened, descriptor);
        ::_close(opened);
    }
}

HANDLE as_handle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

} // namespace

std::optional<WorkerPipes> worker_role() {
    const auto& role = worker_role_once();
    return role ? std::optional(role->pipes) : std::nullopt;
}

std::optional<WorkerPipes> become_worker() {
    const auto& role = worker_role_once();
    if (!role) {
        return std::nullopt;
    }
    // What the process printed before (a suite's own main, before the runner's) went to the
    // null device: the host's run printed it once already.
    std::fflush(nullptr);
    take_stream(1, STD_OUTPUT_HANDLE, role->output);
    take_stream(2, STD_ERROR_HANDLE, role->error);
    // These are the worker's own streams from now on, not a case's redirection.
    detail::keep_report_handles();
    detail::remember_standard_descriptors();
    return role->pipes;
}

// The worker is this executable started again with the same command line: it makes the same
// selection from the same arguments and environment, and learns its cases over the pipe.
std::expected<StartedWorker, std::string> start_worker_process(void (*)(WorkerPipes),
                                                               const FirstCommands& before_start) {
    HANDLE pipe_ends[4] = {};
    if (!::CreatePipe(&pipe_ends[0], &pipe_ends[1], nullptr, 0)) {
        return std::unexpected(
            error_text("cannot make a pipe for a worker process", ::GetLastError()));
    }
    OwnedHandle commands_read(pipe_ends[0]);
    OwnedHandle commands_write(pipe_ends[1]);
    if (!::CreatePipe(&pipe_ends[2], &pipe_ends[3], nullptr, 0)) {
        return std::unexpected(
            error_text("cannot make a pipe for a worker process", ::GetLastError()));
    }
    OwnedHandle events_read(pipe_ends[2]);
    OwnedHandle events_write(pipe_ends[3]);
    for (const HANDLE end : {commands_read.get(), events_write.get()}) {
        if (!::SetHandleInformation(end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
            return std::unexpected(
                error_text("cannot hand a pipe to a worker process", ::GetLastError()));
        }
    }
    const OwnedHandle input = inheritable_standard_handle(STD_INPUT_HANDLE);
    const OwnedHandle output = inheritable_standard_handle(STD_OUTPUT_HANDLE);
    const OwnedHandle error = inheritable_standard_handle(STD_ERROR_HANDLE);
    const OwnedHandle quiet = open_null_output();
    const auto number = [](HANDLE handle) {
        return std::to_string(reinterpret_cast<std::uintptr_t>(handle));
    };
    const std::string numbers = number(commands_read.get()) + " " + number(events_write.get()) +
                                " " + number(output.get()) + " " + number(error.get());
    auto line = detail::command_line({});
    auto block = detail::environment_block({{worker_variable, numbers}});
    if (!line || !block) {
        return std::unexpected(!line ? line.error() : block.error());
    }
    // It starts printing to the null device; the host's streams are its once it is a worker.
    std::vector<HANDLE> inherited = {commands_read.get(), events_write.get()};
    for (const HANDLE stream : {output.get(), error.get()}) {
        if (stream != nullptr) {
            inherited.push_back(stream);
        }
    }
    // Its own process group: the console's Ctrl+C is the host's to act on.
    auto started =
        detail::start_own_executable(*line, *block, {input.get(), quiet.get(), quiet.get()},
                                     inherited, CREATE_NEW_PROCESS_GROUP, worker_job());
    if (!started) {
        return std::unexpected(started.error());
    }
    // The worker reads its commands as soon as it is one: a write that fills the pipe only
    // waits for it, and fails once it has gone (the host holds no reading end of its own).
    commands_read.reset();
    events_write.reset();
    if (before_start) {
        before_start(reinterpret_cast<Handle>(commands_write.get()),
                     std::numeric_limits<std::size_t>::max());
    }
    return StartedWorker{reinterpret_cast<std::int64_t>(started->hProcess),
                         WorkerPipes{reinterpret_cast<Handle>(events_read.release()),
                                     reinterpret_cast<Handle>(commands_write.release())}};
}

bool worker_processes_supported() { return true; }

// Cases run on a thread of their own here: its overflow is reported as any thread's.
bool main_thread_takes_cases(std::size_t) { return false; }

// The main thread's stack is the reserve that the executable's header asks for.
std::size_t main_thread_stack_limit() {
    const auto* image = reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
    if (image == nullptr) {
        return 0;
    }
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return static_cast<std::size_t>(headers->OptionalHeader.SizeOfStackReserve);
}

std::expected<std::size_t, IoError> read_handle(Handle handle, std::span<char> buffer) {
    DWORD got = 0;
    const auto size = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1U << 30));
    if (::ReadFile(as_handle(handle), buffer.data(), size, &got, nullptr)) {
        return got;
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA) {
        return 0; // every writer has gone
    }
    return std::unexpected(
        IoError{IoErrorKind::Other, error_text("read from a worker process", code)});
}

bool write_handle(Handle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        DWORD written = 0;
        if (!::WriteFile(as_handle(handle), bytes.data(), chunk, &written, nullptr) ||
            written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool write_handle_gathered(Handle handle, std::span<const std::string_view> pieces) {
    // A pipe here has no gathering write: small pieces are copied together on the stack and go
    // out in one write, a large one goes out from where it is.
    std::array<char, 4096> buffer;
    std::size_t used = 0;
    for (const std::string_view piece : pieces) {
        if (used + piece.size() > buffer.size()) {
            if (used > 0 && !write_handle(handle, std::string_view(buffer.data(), used))) {
                return false;
            }
            used = 0;
            if (piece.size() > buffer.size()) {
                if (!write_handle(handle, piece)) {
                    return false;
                }
                continue;
            }
        }
        if (!piece.empty()) {
            std::memcpy(buffer.data() + used, piece.data(), piece.size());
            used += piece.size();
        }
    }
    return used == 0 || write_handle(handle, std::string_view(buffer.data(), used));
}

void close_handle(Handle handle) {
    if (handle != no_handle && handle != 0) {
        ::CloseHandle(as_handle(handle));
    }
}

// An anonymous pipe is no object to wait on: each is asked what it holds, a short sleep apart
// once none has anything. Nothing when the deadline, if any, passes first.
static std::optional<std::size_t>
wait_for_readable_until(std::span<const Handle> handles,
                        std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (unsigned round = 0;; ++round) {
        for (std::size_t i = 0; i < handles.size(); ++i) {
            DWORD available = 0;
            if (!::PeekNamedPipe(as_handle(handles[i]), nullptr, 0, nullptr, &available, nullptr) ||
                available > 0) {
                return i; // bytes, or the end of the stream
            }
        }
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            return std::nullopt;
        }
        if (round < 64) {
            ::SwitchToThread();
        } else {
            ::Sleep(1);
        }
    }
}

std::size_t wait_for_readable(std::span<const Handle> handles) {
    return *wait_for_readable_until(handles, std::nullopt);
}

std::optional<std::size_t> wait_for_readable(std::span<const Handle> handles,
                                             std::chrono::nanoseconds timeout) {
    return wait_for_readable_until(handles, std::chrono::steady_clock::now() + timeout);
}

ProcessEnd wait_for_process(std::int64_t process) {
    const HANDLE handle = reinterpret_cast<HANDLE>(process);
    ::WaitForSingleObject(handle, INFINITE);
    DWORD code = 0;
    const bool known = ::GetExitCodeProcess(handle, &code) != 0;
    ::CloseHandle(handle);
    if (!known) {
        return ProcessEnd{false, 101};
    }
    // An exception's status (0xC0000005...) is the Windows counterpart of a signal.
    if ((code & 0xF0000000U) == 0xC0000000U) {
        return ProcessEnd{true, static_cast<int>(code)};
    }
    return ProcessEnd{false, static_cast<int>(code)};
}

void kill_process(std::int64_t process) {
    if (process > 0) {
        ::TerminateProcess(reinterpret_cast<HANDLE>(process), 1);
    }
}

std::int64_t current_process_id() { return static_cast<std::int64_t>(::GetCurrentProcessId()); }

void wait_forever() {
    for (;;) {
        ::Sleep(INFINITE);
    }
}

std::string signal_description(int signal_number) {
    return detail::fault_description(static_cast<DWORD>(signal_number));
}

} // namespace test_runner::platform
