#pragma once

// Between the Windows platform sources; not part of the runner's seam: UTF-8 and the system's
// UTF-16, the system's error codes as IoError, and whole writes to a handle.

#include "test_runner/records/io_error.hpp"

#include <optional>
#include <string>
#include <string_view>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace test_runner::platform::detail {

// UTF-16 from the system as UTF-8, an unpaired surrogate written as its own code point (the
// three bytes that no valid UTF-8 holds).
std::string narrow_keeping_surrogates(std::wstring_view wide);

// UTF-16 from the system as UTF-8, or nothing when it holds an unpaired surrogate.
std::optional<std::string> narrow(std::wstring_view wide);

// UTF-8 as UTF-16: nothing when the bytes are not well formed, unless lossy, where each
// maximal invalid subpart becomes U+FFFD (as captured output shows everywhere else).
std::optional<std::wstring> widen(std::string_view bytes, bool lossy = false);
std::wstring widen_lossy(std::string_view bytes);

// The system's message for the error code, and the IoError kind it stands for.
IoError io_error_from_code(DWORD code);
IoError last_io_error();

// Writes every byte to the handle (a file or a pipe).
IoResult write_file_all(HANDLE handle, std::string_view bytes);

// True when the handle is a console.
bool is_console(HANDLE handle);

// Takes copies of the standard output and error handles as they are now, which the runner's own
// writes use from then on: a case that points descriptor 1 or 2 elsewhere (_dup2, which also
// sets the process's standard handle) moves neither the report nor the crash text. Called at
// start and once a worker has its streams.
void keep_report_handles();
// The kept copy of the standard handle, or the process's standard handle before any is kept.
HANDLE report_handle(DWORD which);

// A function of kernel32 that older systems lack, or null.
template <typename Function> Function kernel32_function(const char* name) {
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) {
        return nullptr;
    }
    // The detour through a generic function pointer keeps GCC's cast warning quiet.
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(::GetProcAddress(kernel32, name)));
}

} // namespace test_runner::platform::detail
