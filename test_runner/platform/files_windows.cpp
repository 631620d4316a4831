/*
 * Opens, writes, identifies and removes files through Win32 wide-character calls, for paths given
 * as UTF-8. A path that cannot be widened is reported as InvalidData, except that file_key falls
 * back to the raw text and is_directory answers false. OutputFile's create and open share
 * open_for_writing and record the volume and index pair from identity_of. remove_file_if_same
 * compares such a pair with what the path names now before it deletes.
 */
#include "test_runner/platform/files_windows.hpp"
#include "test_runner/platform/platform.hpp"

#include <algorithm>
#include <array>

namespace test_runner::platform {

namespace detail {

IoError refused(std::string_view what) {
    return IoError{IoErrorKind::InvalidData, std::string(what)};
}

IoError not_a_path() { return IoError{IoErrorKind::InvalidData, "path is not valid UTF-8"}; }

// Volume serial number and file index together tell one file from another whatever path led to it.
// A failed query gives {0, 0}, which file_key takes as no identity. The index is joined from two
// halves: high 1 and low 5 give 4294967301.
std::pair<std::uint64_t, std::uint64_t> identity_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) {
        return {};
    }
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// On success the caller owns the handle. The disposition decides whether old contents survive the
// open itself; truncate empties the file afterwards, once its type is known.
std::expected<HANDLE, IoError> open_for_writing(const std::wstring& path, DWORD disposition,
                                                bool refuse_links, bool truncate) {
    // A path that does not exist yet has no attributes and goes straight on to CreateFileW, which
    // creates it under both dispositions used here.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (refuse_links && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return std::unexpected(refused("is a symbolic link, which is not followed"));
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::unexpected(refused("is a directory, not a regular file"));
        }
    }
    // With refuse_links the open acts on a reparse point itself, so a link that appears after the
    // attribute check is still not followed. Windows does not allow that flag together with
    // CREATE_ALWAYS, so create passes false.
    const HANDLE handle = ::CreateFileW(
        path.c_str(), GENERIC_WRITE, share_all, nullptr, disposition,
        FILE_ATTRIBUTE_NORMAL | (refuse_links ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::unexpected(last_io_error());
    }
    // Failures past this point go through here so that the handle is closed. The error is built as
    // the argument, before CloseHandle can change the thread's last error.
    const auto fail = [handle](IoError error) {
        ::CloseHandle(handle);
        return std::unexpected(std::move(error));
    };
    const DWORD type = ::GetFileType(handle);
    if (type == FILE_TYPE_PIPE) {
        return fail(refused("is a named pipe, not a regular file"));
    }
    // Character devices such as NUL or the console are accepted as well as disk files.
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) {
        return fail(refused("is not a regular file"));
    }
    // A device has no end of file to move, so only a disk file is cut to zero length.
    if (truncate && type == FILE_TYPE_DISK) {
        LARGE_INTEGER zero{};
        if (!::SetFilePointerEx(handle, zero, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
            return fail(last_io_error());
        }
    }
    return handle;
}

} // namespace detail

using detail::identity_of;
using detail::io_error_from_code;
using detail::last_io_error;
using detail::narrow;
using detail::not_a_path;
using detail::open_for_writing;
using detail::refused;
using detail::share_all;
using detail::widen;
using detail::write_file_all;

// A file or directory that is already missing counts as success, so removing twice is no error.
IoResult remove_file(const std::string& path) {
    const auto wide = widen(path);
    if (!wide) {
        return std::unexpected(IoError{IoErrorKind::InvalidData, "path is not valid UTF-8"});
    }
    if (::DeleteFileW(wide->c_str()) == 0) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            return std::unexpected(io_error_from_code(code));
        }
    }
    return {};
}

// CREATE_ALWAYS empties an existing file as it opens it, hence no separate truncation.
std::expected<OutputFile, IoError> OutputFile::create(const std::string& path) {
    const auto wide = widen(path);
    if (!wide) {
        return std::unexpected(not_a_path());
    }
    auto handle = open_for_writing(*wide, CREATE_ALWAYS, false, false);
    if (!handle) {
        return std::unexpected(std::move(handle.error()));
    }
    OutputFile file(reinterpret_cast<std::intptr_t>(*handle));
    file.is_device_ = ::GetFileType(*handle) == FILE_TYPE_CHAR;
    file.identity_ = identity_of(*handle);
    return file;
}

// OPEN_ALWAYS leaves existing contents alone, so nothing is lost if the type check then refuses
// the file; truncation follows that check.
std::expected<OutputFile, IoError> OutputFile::open(const std::string& path, Links links) {
    const auto wide = widen(path);
    if (!wide) {
        return std::unexpected(not_a_path());
    }
    auto handle = open_for_writing(*wide, OPEN_ALWAYS, links == Links::Refuse, true);
    if (!handle) {
        return std::unexpected(std::move(handle.error()));
    }
    OutputFile file(reinterpret_cast<std::intptr_t>(*handle));
    file.is_device_ = ::GetFileType(*handle) == FILE_TYPE_CHAR;
    file.identity_ = identity_of(*handle);
    return file;
}

// The source is left with -1, the mark for no handle, so its destructor closes nothing.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), is_device_(other.is_device_),
      identity_(other.identity_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    // Without this test a self-assignment would close the handle and then keep its stale value.
    if (this != &other) {
        if (handle_ != -1) {
            ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
        }
        handle_ = std::exchange(other.handle_, -1);
        is_device_ = other.is_device_;
        identity_ = other.identity_;
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (handle_ != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

IoResult OutputFile::write(std::string_view bytes) {
    return write_file_all(reinterpret_cast<HANDLE>(handle_), bytes);
}

// Gives paths that lead to the same existing file the same key, for example "file 7:42" for volume
// 7 and index 42. A character device gives an empty key, and a path that cannot be identified
// gives one built from its text.
std::string file_key(const std::string& path) {
    const auto wide = widen(path);
    if (!wide) {
        return "path " + path;
    }
    // Access 0 asks only for metadata, and backup semantics are needed to open a directory. Links
    // are followed here, so a link and its target share a key.
    const HANDLE handle = ::CreateFileW(wide->c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        const bool device = ::GetFileType(handle) == FILE_TYPE_CHAR;
        const auto [volume, index] = identity_of(handle);
        ::CloseHandle(handle);
        if (device) {
            return {};
        }
        if (volume != 0 || index != 0) {
            return "file " + std::to_string(volume) + ":" + std::to_string(index);
        }
    }
    std::wstring full(32768, L'\0');
    const DWORD length =
        ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // A length without the terminator means success; one at or above the buffer size means the
    // path did not fit.
    if (length == 0 || length >= full.size()) {
        return "path " + path;
    }
    full.resize(length);
    ::CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
    return "path " + narrow(full).value_or(path);
}

IoResult remove_file_if_same(const std::string& path,
                             std::pair<std::uint64_t, std::uint64_t> identity) {
    const auto wide = widen(path);
    if (!wide) {
        return std::unexpected(not_a_path());
    }
    // Opens a link itself rather than its target, matching DeleteFileW, which removes the link. A
    // link put in the file's place therefore has a different identity and stays.
    const HANDLE handle =
        ::CreateFileW(wide->c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                   ? IoResult{}
                   : std::unexpected(io_error_from_code(code));
    }
    const bool same = ::GetFileType(handle) == FILE_TYPE_DISK && identity_of(handle) == identity;
    ::CloseHandle(handle);
    // A path that now names something else is left alone and still counts as success.
    return same ? remove_file(path) : IoResult{};
}

bool is_directory(const std::string& path) {
    const auto wide = widen(path);
    if (!wide) {
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled
    // out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates each leading part in turn, accepting those that exist: for "C:\a\b" it skips "C:", then
// makes "C:\a" and "C:\a\b".
IoResult create_directories(const std::string& path) {
    std::size_t position = 0;
    while (position <= path.size()) {
        const auto separator = path.find_first_of("/\\", position);
        const std::size_t end = separator == std::string::npos ? path.size() : separator;
        const std::string prefix = path.substr(0, end);
        // Skip the root and a drive ("C:").
        if (!prefix.empty() && !(prefix.size() == 2 && prefix[1] == ':')) {
            const auto wide = widen(prefix);
            if (!wide) {
                return std::unexpected(not_a_path());
            }
            if (!::CreateDirectoryW(wide->c_str(), nullptr) &&
                ::GetLastError() != ERROR_ALREADY_EXISTS) {
                return std::unexpected(last_io_error());
            }
        }
        if (separator == std::string::npos) {
            break;
        }
        position = separator + 1;
    }
    // An ordinary file of that name also yields ERROR_ALREADY_EXISTS, so the final path is checked
    // once more.
    if (!is_directory(path)) {
        return std::unexpected(refused("is not a directory"));
    }
    return {};
}

// Returns at most limit bytes; a longer file is cut there without an error. With a limit of 10000
// the reads ask for 8192 and then at most 1808 bytes.
std::expected<std::string, IoError> read_regular_file(const std::string& path, std::size_t limit) {
    const auto wide = widen(path);
    if (!wide) {
        return std::unexpected(IoError{IoErrorKind::InvalidData, "path is not valid UTF-8"});
    }
    // Opening a pipe or device by name does not wait here, and only a disk file is read.
    const HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::unexpected(last_io_error());
    }
    // The lambda lets its several returns meet at the one CloseHandle below.
    const auto result = [&]() -> std::expected<std::string, IoError> {
        BY_HANDLE_FILE_INFORMATION information{};
        if (::GetFileType(handle) != FILE_TYPE_DISK ||
            !::GetFileInformationByHandle(handle, &information) ||
            (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::unexpected(IoError{IoErrorKind::InvalidData, "not a regular file"});
        }
        std::string bytes;
        std::array<char, 8192> buffer{};
        while (bytes.size() < limit) {
            const auto wanted =
                static_cast<DWORD>(std::min<std::size_t>(buffer.size(), limit - bytes.size()));
            DWORD got = 0;
            if (!::ReadFile(handle, buffer.data(), wanted, &got, nullptr)) {
                return std::unexpected(last_io_error());
            }
            // A successful read of zero bytes marks the end of the file.
            if (got == 0) {
                break;
            }
            bytes.append(buffer.data(), got);
        }
        return bytes;
    }();
    ::CloseHandle(handle);
    return result;
}

} // namespace test_runner::platform
