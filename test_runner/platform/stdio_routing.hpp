#pragma once

// The part of routing the C library's writing calls that does not depend on which library it
// is: whether a call's output goes to the calling thread's capture, and what a routed call
// returns. Included once by each system's stdio capture file, after that file's own
// declarations of stdout, stderr and fflush; includes nothing that declares C stdio.

#include "test_runner/platform/stdio_redirect.hpp"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

namespace test_runner::platform::detail {
const StdioRedirect* current_redirect() noexcept;
} // namespace test_runner::platform::detail

namespace {

using test_runner::platform::detail::current_redirect;

// The calling thread's target for output to the stream; null when the stream is neither of
// the standard two, its descriptor was pointed elsewhere (the stream then writes there), or
// the thread's output reaches the streams.
template <class File> void* target_for(File* stream) noexcept {
    if (stream == nullptr || (stream != stdout && stream != stderr)) {
        return nullptr;
    }
    if (test_runner::platform::standard_descriptor_moved(stream == stdout ? 1 : 2)) {
        return nullptr;
    }
    const auto* redirect = current_redirect();
    return redirect != nullptr ? redirect->target() : nullptr;
}

void append(void* target, const char* bytes, std::size_t count) noexcept {
    current_redirect()->append(target, bytes, count);
}

// What a call that went to the stream returns: stdout is flushed at once, so that the bytes
// keep their place among the runner's unbuffered writes and are never lost at the process's
// end (stderr has no buffer).
template <class File, class Result> Result went_to_stream(File* stream, Result result) noexcept {
    if (stream == stdout) {
        (void)fflush(stdout);
    }
    return result;
}

int appended_character(void* target, int character) noexcept {
    const char byte = static_cast<char>(static_cast<unsigned char>(character));
    append(target, &byte, 1);
    return static_cast<unsigned char>(character);
}

int appended_text(void* target, const char* text, bool line) noexcept {
    const std::size_t length = std::strlen(text);
    append(target, text, length);
    if (line) {
        append(target, "\n", 1);
    }
    const std::size_t total = length + (line ? 1 : 0);
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

std::size_t appended_items(void* target, const void* data, std::size_t size,
                           std::size_t count) noexcept {
    if (size == 0 || count == 0) {
        return 0;
    }
    std::size_t length = 0;
    if (__builtin_mul_overflow(size, count, &length)) {
        // What each C library's fwrite sets for a size it cannot hold.
#ifdef _WIN32
        errno = EINVAL;
#else
        errno = EOVERFLOW;
#endif
        return 0;
    }
    append(target, static_cast<const char*>(data), length);
    return count;
}

} // namespace
