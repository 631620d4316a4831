#include "test_runner/platform/partial_files.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/process_start_windows.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace test_runner::platform {

namespace {

// The status of a process that the console's Ctrl+C ended.
constexpr UINT interrupted_status = 0xC000013AU;

std::atomic<bool> requested{false};
std::atomic<HANDLE> request_pipe{nullptr};
std::atomic<HANDLE> watched_worker{nullptr};

int request_number(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return SIGINT;
    case CTRL_BREAK_EVENT:
        return SIGBREAK;
    default:
        return SIGTERM; // the console closes, the user logs off, the system shuts down
    }
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI on_console_control(DWORD event) {
    if (requested.exchange(true)) {
        if (const HANDLE worker = watched_worker.load()) {
            ::TerminateProcess(worker, interrupted_status);
        }
        detail::remove_partial_files();
        ::TerminateProcess(::GetCurrentProcess(), interrupted_status);
        return TRUE;
    }
    const char number = static_cast<char>(request_number(event));
    DWORD written = 0;
    (void)::WriteFile(request_pipe.load(), &number, 1, &written, nullptr);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process when this returns: the host's loop has until then.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

namespace detail {

bool termination_requests_watched() noexcept { return request_pipe.load() != nullptr; }

} // namespace detail

std::expected<Handle, std::string> watch_termination_requests() {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, nullptr, 0)) {
        return std::unexpected(
            detail::error_text("cannot make a pipe for termination requests", ::GetLastError()));
    }
    request_pipe.store(write);
    if (!::SetConsoleCtrlHandler(&on_console_control, TRUE)) {
        const DWORD code = ::GetLastError();
        ::CloseHandle(read);
        return std::unexpected(detail::error_text("cannot watch the console's interrupts", code));
    }
    return reinterpret_cast<Handle>(read);
}

void stop_watching_termination_requests(Handle requests) {
    ::SetConsoleCtrlHandler(&on_console_control, FALSE);
    if (const HANDLE write = request_pipe.exchange(nullptr)) {
        ::CloseHandle(write);
    }
    ::CloseHandle(reinterpret_cast<HANDLE>(requests));
    requested.store(false);
}

void set_watched_worker(std::int64_t process) {
    watched_worker.store(process > 0 ? reinterpret_cast<HANDLE>(process) : nullptr);
}

void end_like(const ProcessEnd& end) {
    detail::remove_partial_files();
    if (!end.signalled) {
        std::_Exit(end.code);
    }
    // A request's number (Ctrl+C, Ctrl+Break) ends as the console's interrupt would; an
    // exception's status is kept.
    const auto code = static_cast<UINT>(end.code);
    ::TerminateProcess(::GetCurrentProcess(),
                       (code & 0xF0000000U) == 0xC0000000U ? code : interrupted_status);
    std::_Exit(end.code);
}

} // namespace test_runner::platform
