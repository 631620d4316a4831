/*
 * Supplies the descriptor calls the capture is built on, using POSIX functions; failures come back
 * as a negative descriptor, or as shorter text when reading.
 */
#include "test_runner/platform/descriptor_capture.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace test_runner::platform {

namespace detail {

// A temporary file that no other process can open: unlinked as soon as it exists.
int anonymous_temporary_file() {
    std::string pattern;
    const char* directory = std::getenv("TMPDIR");
    pattern = directory != nullptr && *directory != '\0' ? directory : "/tmp";
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "test_runner_captured_stream.XXXXXX";
    // mkostemp replaces the X characters in place, so pattern then holds the real name that unlink
    // needs.
    const int file = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (file >= 0) {
        (void)::unlink(pattern.c_str());
    }
    return file;
}

std::string read_from_start(int file) {
    std::string bytes;
    char chunk[16384];
    off_t at = 0;
    for (;;) {
        // pread takes its own offset, so the position that the captured writes left at the end of
        // the file does not matter.
        const ssize_t got = ::pread(file, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
}

// Asking for 3 or above keeps the copy off the standard descriptors 0 to 2, even if one of them is
// closed.
int copy_descriptor(int descriptor) { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3); }

void move_descriptor(int from, int to) { (void)::dup2(from, to); }

void close_descriptor(int descriptor) { (void)::close(descriptor); }

} // namespace detail

} // namespace test_runner::platform
