/*
 * Supplies the descriptor calls the capture is built on, using the C runtime's descriptor
 * functions over a file in the temporary directory; failures come back as -1, or as shorter text
 * when reading.
 */
#include "test_runner/platform/descriptor_capture.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <windows.h>

namespace test_runner::platform {

namespace detail {

// A temporary file of this process alone, removed by the system once its last descriptor is
// closed (_O_TEMPORARY), however the process ends.
int anonymous_temporary_file() {
    wchar_t directory[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, directory);
    // On success the length leaves out the terminator; a larger value is the size that would have
    // been needed, and the buffer then holds no path.
    if (length == 0 || length > MAX_PATH) {
        return -1;
    }
    const std::wstring prefix = std::wstring(directory, length) + L"test_runner_captured_stream." +
                                std::to_wstring(::GetCurrentProcessId()) + L".";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name =
            prefix + std::to_wstring(::GetTickCount64()) + L"." + std::to_wstring(attempt);
        const int file = ::_wopen(
            name.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_NOINHERIT,
            _S_IREAD | _S_IWRITE);
        // Only a name that is already taken is worth another try; the attempt number changes the
        // name even when the tick count has not moved.
        if (file >= 0 || errno != EEXIST) {
            return file;
        }
    }
    return -1;
}

std::string read_from_start(int file) {
    std::string bytes;
    // Descriptors made by _dup2 share one file position, which the captured writes left at the
    // end, so reading has to rewind first.
    if (::_lseeki64(file, 0, SEEK_SET) != 0) {
        return bytes;
    }
    char chunk[16384];
    for (;;) {
        const int got = ::_read(file, chunk, sizeof chunk);
        if (got <= 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

int copy_descriptor(int descriptor) { return ::_dup(descriptor); }

void move_descriptor(int from, int to) { (void)::_dup2(from, to); }

void close_descriptor(int descriptor) { (void)::_close(descriptor); }

} // namespace detail

} // namespace test_runner::platform
