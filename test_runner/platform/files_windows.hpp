#pragma once

// Between the Windows file sources; not part of the runner's seam: opening a file for writing
// as the runner's output files need it, and what names a file.

#include "test_runner/platform/text_windows.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace test_runner::platform::detail {

// Other processes may read, write and delete what the runner opens.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

IoError refused(std::string_view what);
IoError not_a_path();

// The volume and file index of the opened file; zeros when the system does not tell.
std::pair<std::uint64_t, std::uint64_t> identity_of(HANDLE handle);

// Opens for writing and checks on the handle what it is: a disk file or a character device
// (NUL, CON). Opening a named pipe by name never waits on Windows; it is refused all the same.
std::expected<HANDLE, IoError> open_for_writing(const std::wstring& path, DWORD disposition,
                                                bool refuse_links, bool truncate);

} // namespace test_runner::platform::detail
