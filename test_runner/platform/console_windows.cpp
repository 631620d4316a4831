/*
 * Sends the runner's text to standard output and standard error, and answers questions about where
 * standard output leads. Writes and queries alike get their handle from report_handle, which
 * prefers the copy stored by keep_report_handles and otherwise asks the system for the current
 * one. Text for a console is converted to UTF-16 and written in chunks, while a file or pipe
 * receives the bytes unchanged. The stored handles and the line state of standard error are
 * atomics, so threads may use them without a lock, but nothing here keeps concurrent writes from
 * interleaving.
 */
#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/text_windows.hpp"

#include <algorithm>
#include <atomic>

namespace test_runner::platform {

using detail::is_console;
using detail::last_io_error;
using detail::narrow;
using detail::widen_lossy;
using detail::write_file_all;

namespace {

std::atomic<HANDLE> kept_output{nullptr};
std::atomic<HANDLE> kept_error{nullptr};

std::atomic<HANDLE>& kept(DWORD which) {
    return which == STD_ERROR_HANDLE ? kept_error : kept_output;
}

} // namespace

namespace detail {

// Each duplicate stays usable if the process later replaces or closes its standard handle. A
// stream that is missing or cannot be duplicated stores null, which sends report_handle back to
// GetStdHandle.
void keep_report_handles() {
    for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = ::GetStdHandle(which);
        HANDLE copy = nullptr;
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
            !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0,
                               FALSE, DUPLICATE_SAME_ACCESS)) {
            copy = nullptr;
        }
        // An earlier copy stays open: a thread may be writing through it at this moment.
        kept(which).store(copy, std::memory_order_release);
    }
}

// The result can still be null or INVALID_HANDLE_VALUE when there is no copy, so callers must
// allow for both.
HANDLE report_handle(DWORD which) {
    const HANDLE copy = kept(which).load(std::memory_order_acquire);
    return copy != nullptr ? copy : ::GetStdHandle(which);
}

} // namespace detail

using detail::report_handle;

namespace {

IoResult write_console_all(HANDLE handle, std::string_view bytes) {
    const std::wstring wide = widen_lossy(bytes);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
        // Old consoles refuse large writes; a chunk never splits a surrogate pair.
        std::size_t chunk = std::min<std::size_t>(rest.size(), 8192);
        // With 10000 units left and a high surrogate at index 8191, the chunk shrinks to 8191 and
        // the pair opens the next one. The size test leaves a lone surrogate at the very end in
        // place, so a chunk never drops to zero.
        if (chunk < rest.size() && rest[chunk - 1] >= 0xD800 && rest[chunk - 1] <= 0xDBFF) {
            --chunk;
        }
        DWORD written = 0;
        if (!::WriteConsoleW(handle, rest.data(), static_cast<DWORD>(chunk), &written, nullptr)) {
            return std::unexpected(last_io_error());
        }
        // A success that wrote nothing would otherwise repeat this loop forever.
        if (written == 0) {
            return std::unexpected(IoError{IoErrorKind::Other, "failed to write whole buffer"});
        }
        // The count is in UTF-16 units, not bytes, and may be less than the chunk.
        rest.remove_prefix(written);
    }
    return {};
}

IoResult write_standard(DWORD which, std::string_view bytes) {
    const HANDLE handle = report_handle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        // A process started without this stream: the text has nowhere to go.
        return {};
    }
    return is_console(handle) ? write_console_all(handle, bytes) : write_file_all(handle, bytes);
}

} // namespace

IoResult write_stdout(std::string_view bytes) { return write_standard(STD_OUTPUT_HANDLE, bytes); }

namespace {
// Whether the last text written to standard error ended without a line break.
std::atomic<bool> stderr_line_open{false};
} // namespace

IoResult write_stderr(std::string_view bytes) {
    // Empty text leaves the line state as it was. Other text sets it before the write, so it
    // changes even if the write fails.
    if (!bytes.empty()) {
        stderr_line_open.store(bytes.back() != '\n', std::memory_order_relaxed);
    }
    return write_standard(STD_ERROR_HANDLE, bytes);
}

bool stderr_at_line_start() { return !stderr_line_open.load(std::memory_order_relaxed); }

bool stdout_has_console_mode() { return is_console(report_handle(STD_OUTPUT_HANDLE)); }

std::optional<std::string> stdout_pipe_name() {
    const HANDLE handle = report_handle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        ::GetFileType(handle) != FILE_TYPE_PIPE) {
        return std::nullopt;
    }
    // FILE_NAME_INFO: a byte count followed by that many bytes of UTF-16, not terminated.
    constexpr std::size_t name_capacity = 1024;
    struct {
        DWORD length;
        wchar_t name[name_capacity];
    } info{};
    if (!::GetFileInformationByHandleEx(handle, FileNameInfo, &info, sizeof info)) {
        return std::nullopt;
    }
    // The length is in bytes: 20 bytes give 10 characters. The cap keeps the view inside the
    // array.
    const std::size_t length = std::min<std::size_t>(info.length / sizeof(wchar_t), name_capacity);
    return narrow(std::wstring_view(info.name, length));
}

std::optional<std::uint16_t> stdout_console_attributes() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(report_handle(STD_OUTPUT_HANDLE), &info)) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(info.wAttributes);
}

void set_stdout_console_attributes(std::uint16_t attributes) {
    ::SetConsoleTextAttribute(report_handle(STD_OUTPUT_HANDLE), attributes);
}

// Measures the visible window, not the screen buffer. Both edges are inclusive, so Left 0 and
// Right 79 give 80.
std::optional<unsigned> stdout_columns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(report_handle(STD_OUTPUT_HANDLE), &info) ||
        info.srWindow.Right < info.srWindow.Left) {
        return std::nullopt;
    }
    return static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1);
}

} // namespace test_runner::platform
