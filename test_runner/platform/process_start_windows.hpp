#pragma once

// Between the Windows platform sources; not part of the runner's seam: starting the own
// executable again, with only the handles named inherited, in a job that ends it with this
// process.

#include "test_runner/platform/text_windows.hpp"

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_runner::platform::detail {

// A handle closed when it goes out of scope.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, nullptr); }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void reset() {
        if (*this) {
            ::CloseHandle(handle_);
        }
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

std::string error_text(std::string_view what, DWORD code);

// The command line for the arguments, each quoted as the C runtime reads it back (none: the
// line this process was started with).
std::expected<std::wstring, std::string> command_line(const std::vector<std::string>& arguments);

// This process's environment with the variables added (or replaced), as CreateProcessW takes it.
std::expected<std::wstring, std::string>
environment_block(const std::vector<std::pair<std::string, std::string>>& added);

// A job that ends its processes when its last handle closes; nothing where the system refuses.
OwnedHandle child_job();

struct StandardHandles {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
};

// Starts the own executable with the line and the environment block; only the standard
// handles and those listed are inherited. In the job, when there is one, before it runs.
std::expected<PROCESS_INFORMATION, std::string>
start_own_executable(std::wstring& line, std::wstring& block, const StandardHandles& standard,
                     std::span<const HANDLE> inherited, DWORD flags, HANDLE job);

} // namespace test_runner::platform::detail
