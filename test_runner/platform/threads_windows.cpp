#include "test_runner/platform/crash_handler.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/stack_size.hpp"
#include "test_runner/platform/text_windows.hpp"

#include <utility>

namespace test_runner::platform {

using detail::io_error_from_code;

std::uint64_t current_thread_id() { return ::GetCurrentThreadId(); }

void set_current_thread_name(std::string_view name) {
    // Windows 10 1607 and later; older systems simply show no name.
    using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto set_description =
        detail::kernel32_function<SetThreadDescriptionFunction>("SetThreadDescription");
    if (set_description != nullptr) {
        const std::wstring wide = detail::widen_lossy(name);
        set_description(::GetCurrentThread(), wide.c_str());
    }
}

namespace {

// The priority the coordinating thread had before it raised its own, while it is raised.
std::optional<int> priority_before_raise;

} // namespace

bool raise_current_thread_priority() {
    if (priority_before_raise) {
        return true;
    }
    const HANDLE self = ::GetCurrentThread();
    const int before = ::GetThreadPriority(self);
    if (before == THREAD_PRIORITY_ERROR_RETURN ||
        ::SetThreadPriority(self, THREAD_PRIORITY_HIGHEST) == 0) {
        return false;
    }
    // New threads start at normal priority whatever their creator's is.
    priority_before_raise = before;
    return true;
}

void restore_current_thread_priority() {
    if (priority_before_raise) {
        ::SetThreadPriority(::GetCurrentThread(), *priority_before_raise);
        priority_before_raise.reset();
    }
}

struct Thread::State {
    std::move_only_function<void()> body;
    bool panicked = false;
    HANDLE handle = nullptr;
};

namespace {

DWORD WINAPI thread_main(LPVOID argument) {
    auto* state = static_cast<Thread::State*>(argument);
    detail::prepare_thread_for_crashes();
    try {
        state->body();
    } catch (...) {
        state->panicked = true;
    }
    state->body = nullptr; // release what the body holds before the joiner looks
    return 0;
}

bool is_resource_shortage(DWORD code) {
    return code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY ||
           code == ERROR_COMMITMENT_LIMIT || code == ERROR_MAX_THRDS_REACHED;
}

// The system reserves stacks in units of its allocation granularity, a guard page included.
std::optional<StackSize> round_stack_size(std::size_t requested) {
    constexpr std::size_t granularity = 64 * 1024;
    return stack_size_for(requested, granularity, granularity);
}

} // namespace

Thread::~Thread() {
    if (state_ != nullptr) {
        // An unjoined thread may still use its state: let it run and keep the state.
        ::CloseHandle(state_->handle);
        state_ = nullptr;
    }
}

bool Thread::join() {
    State* state = std::exchange(state_, nullptr);
    if (state == nullptr) {
        return false;
    }
    ::WaitForSingleObject(state->handle, INFINITE);
    ::CloseHandle(state->handle);
    const bool panicked = state->panicked;
    delete state;
    return panicked;
}

bool reserve_thread_stack(std::size_t stack_size) {
    const auto size = round_stack_size(stack_size);
    if (!size) {
        return false;
    }
    // Address space for it must exist; the reservation itself is the thread's own.
    void* reserved = ::VirtualAlloc(nullptr, size->mapped, MEM_RESERVE, PAGE_READWRITE);
    if (reserved == nullptr) {
        return false;
    }
    ::VirtualFree(reserved, 0, MEM_RELEASE);
    return true;
}

std::expected<Thread, SpawnError> spawn_thread(std::size_t stack_size,
                                               std::move_only_function<void()> body) {
    // The system reserves the stack and commits pages as they are touched; unlike glibc it
    // keeps no cache to defeat, so a plain thread per case is enough.
    const auto size = round_stack_size(stack_size);
    if (!size) {
        return std::unexpected(
            SpawnError{false, io_error_from_code(ERROR_NOT_ENOUGH_MEMORY).message});
    }
    auto* state = new Thread::State{std::move(body), false, nullptr};
    const HANDLE handle = ::CreateThread(nullptr, size->usable, &thread_main, state,
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == nullptr) {
        const DWORD code = ::GetLastError();
        delete state;
        return std::unexpected(
            SpawnError{is_resource_shortage(code), io_error_from_code(code).message});
    }
    state->handle = handle;
    return Thread(state);
}

} // namespace test_runner::platform
