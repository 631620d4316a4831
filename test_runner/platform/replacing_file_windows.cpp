/*
 * Writes a file under a temporary name in the destination's folder and moves it over the
 * destination on commit, so that readers do not see a half-written result there. Without a commit
 * the destructor deletes the temporary file. Each temporary path is also held in a process-wide
 * slot table from create until commit or destruction, and the exit and console handlers delete
 * what is still in it. Character devices such as NUL are written directly, with no temporary file
 * and no slot.
 */
#include "test_runner/platform/files_windows.hpp"
#include "test_runner/platform/partial_file_slots.hpp"
#include "test_runner/platform/partial_files.hpp"
#include "test_runner/platform/platform.hpp"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace test_runner::platform {

using detail::identity_of;
using detail::last_io_error;
using detail::narrow;
using detail::not_a_path;
using detail::open_for_writing;
using detail::refused;
using detail::share_all;
using detail::widen;

namespace {

// --- temporary files that an abnormal end removes -----------------------------------------

constinit detail::PartialFileSlots<wchar_t> partial_paths;

void remove_partial_files_at_exit() { detail::remove_partial_files(); }

// The system calls this on a thread of its own, so it can run while other threads are still
// writing or committing.
BOOL WINAPI on_console_event(DWORD) {
    detail::remove_partial_files();
    return FALSE; // the next handler (by default: the process ends) takes the event
}

void install_partial_file_cleanup() {
    static std::once_flag once;
    std::call_once(once, [] {
        // (The toolchain's C runtime offers no at_quick_exit to register with.)
        std::atexit(remove_partial_files_at_exit);
        // The report host takes the console's events itself, and removes the files when one
        // ends the run: a handler called before its own would remove them from a run that goes on.
        if (!detail::termination_requests_watched()) {
            ::SetConsoleCtrlHandler(on_console_event, TRUE);
        }
    });
}

// The handlers are installed before the path is stored, so no path is in the table without them.
// The slot returned is what forget_partial_file later takes.
int remember_partial_file(const std::wstring& path) {
    install_partial_file_cleanup();
    return partial_paths.remember(path);
}

// The destructor also passes -1 here, for a device, a committed file or one that was moved from.
void forget_partial_file(int slot) { partial_paths.forget(slot); }

std::size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

// The file a link leads to, or the path itself when it cannot be told.
std::wstring final_path_of(const std::wstring& path) {
    // Access 0 is enough to ask for the name and needs no read permission;
    // FILE_FLAG_BACKUP_SEMANTICS lets the open succeed on a directory too.
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return path;
    }
    std::wstring resolved(32768, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(
        handle, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    ::CloseHandle(handle);
    // A length not below the buffer's size means that the path did not fit and the value is the
    // size needed, so the buffer holds no usable path.
    if (length == 0 || length >= resolved.size()) {
        return path;
    }
    resolved.resize(length);
    return resolved;
}

} // namespace

namespace detail {

void remove_partial_files() noexcept {
    partial_paths.remove_all([](const wchar_t* path) { ::DeleteFileW(path); });
}

} // namespace detail

// Refuses what cannot be replaced, hands back a device as it is, and otherwise opens a new
// temporary file next to the destination. The destination itself is not changed before commit.
std::expected<ReplacingFile, IoError> ReplacingFile::create(const std::string& path, Links links) {
    auto wide = widen(path);
    if (!wide) {
        return std::unexpected(not_a_path());
    }
    std::wstring final_path = *wide;
    // The attributes are those of the link, not of its target. A name that does not exist yet
    // skips these checks.
    const DWORD attributes = ::GetFileAttributesW(final_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            if (links == Links::Refuse) {
                return std::unexpected(refused("is a symbolic link, which is not followed"));
            }
            // With the target's path, commit replaces the target and leaves the link in place.
            final_path = final_path_of(final_path);
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::unexpected(refused("is a directory, not a regular file"));
        }
    }
    // A device (NUL) or a pipe answers an open of an existing name; a disk file is replaced.
    const HANDLE existing = ::CreateFileW(final_path.c_str(), GENERIC_WRITE, share_all, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed open is no error at this point: the destination may simply not exist yet.
    if (existing != INVALID_HANDLE_VALUE) {
        const DWORD type = ::GetFileType(existing);
        if (type == FILE_TYPE_CHAR) {
            // The device takes over the handle, so it is not closed here. The empty temporary path
            // and slot -1 leave commit nothing to move and the destructor nothing to delete.
            OutputFile device(reinterpret_cast<std::intptr_t>(existing));
            device.is_device_ = true;
            return ReplacingFile(std::move(device), path, {}, -1);
        }
        ::CloseHandle(existing);
        if (type != FILE_TYPE_DISK) {
            return std::unexpected(refused(type == FILE_TYPE_PIPE
                                               ? "is a named pipe, not a regular file"
                                               : "is not a regular file"));
        }
    }
    const std::string final_text = narrow(final_path).value_or(path);
    const auto separator = last_separator(final_text);
    // The temporary file shares the destination's folder because MoveFileExW, with the flags used
    // in commit, cannot move a file to another volume.
    const std::string folder =
        separator == std::string::npos ? std::string(".") : final_text.substr(0, separator);
    const std::string base =
        separator == std::string::npos ? final_text : final_text.substr(separator + 1);
    static std::atomic<unsigned> counter{0};
    // The process id keeps concurrent processes apart and the counter keeps files within one
    // process apart. For out\report.xml, process 42 and counter 0 this gives
    // out\.report.xml.42.0.partial.
    const std::string temporary = folder + "\\." + base + "." +
                                  std::to_string(::GetCurrentProcessId()) + "." +
                                  std::to_string(counter.fetch_add(1)) + ".partial";
    const auto wide_temporary = widen(temporary);
    if (!wide_temporary) {
        return std::unexpected(not_a_path());
    }
    // CREATE_NEW fails if the name is already taken, so another file is not overwritten.
    auto handle = open_for_writing(*wide_temporary, CREATE_NEW, true, false);
    if (!handle) {
        return std::unexpected(std::move(handle.error()));
    }
    OutputFile file(reinterpret_cast<std::intptr_t>(*handle));
    // Remembered only after the open succeeded, so the cleanup does not delete a file that this
    // call did not create.
    const int slot = remember_partial_file(*wide_temporary);
    return ReplacingFile(std::move(file), final_text, temporary, slot);
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(std::move(other.file_)), final_path_(std::move(other.final_path_)),
      temporary_path_(std::move(other.temporary_path_)),
      partial_slot_(std::exchange(other.partial_slot_, -1)) {
    // A moved-from optional still counts as set and a moved-from string may keep its text. Both
    // are emptied so that the other object's destructor does not delete the file that now belongs
    // to this one.
    other.file_.reset();
    other.temporary_path_.clear();
}

ReplacingFile::~ReplacingFile() {
    // The handle is closed before the delete, and the slot is given up last, so an exit in between
    // still finds the path.
    file_.reset();
    if (!temporary_path_.empty()) {
        if (const auto wide = widen(temporary_path_)) {
            ::DeleteFileW(wide->c_str());
        }
    }
    forget_partial_file(partial_slot_);
}

IoResult ReplacingFile::write(std::string_view bytes) {
    if (!file_) {
        return std::unexpected(IoError{IoErrorKind::Other, "the file is already complete"});
    }
    return file_->write(bytes);
}

IoResult ReplacingFile::commit() {
    // Closed first, since an open handle can block the move; from here on write reports that the
    // file is complete.
    file_.reset();
    if (temporary_path_.empty()) {
        return {};
    }
    const auto from = widen(temporary_path_);
    const auto to = widen(final_path_);
    if (!from || !to) {
        return std::unexpected(not_a_path());
    }
    // On failure the temporary path and the slot are kept, so commit can be called again and the
    // destructor still removes the file.
    if (!::MoveFileExW(from->c_str(), to->c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return std::unexpected(last_io_error());
    }
    // The temporary name no longer exists, so the destructor must not delete it, and the -1 keeps
    // it from forgetting the same slot twice.
    temporary_path_.clear();
    forget_partial_file(std::exchange(partial_slot_, -1));
    return {};
}

} // namespace test_runner::platform
