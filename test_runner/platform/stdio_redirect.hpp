#pragma once

// Kept apart from platform.hpp: the sources that stand in for the C library's writing calls
// must not see <stdio.h>'s declarations of the names they define, and this header includes
// nothing that brings it in.

#include <cstddef>

namespace test_runner::platform {

// Where a thread's C stdio output to stdout and stderr goes instead of the streams: printf and
// its kin, puts, putchar, fputs, fputc, putc, fwrite and perror (docs/threads.md).
struct StdioRedirect {
    // The calling thread's target, or null when its output goes to the streams.
    void* (*target)();
    // Appends bytes to a target that `target` returned on the calling thread.
    void (*append)(void* target, const char* bytes, std::size_t count);
};

// Installed once, before cases run; the redirect lives for the rest of the process. Output of
// threads without a target goes to the streams, and stdout is flushed after each call, so that
// it keeps its place among the runner's own unbuffered writes.
void redirect_stdio(const StdioRedirect* redirect);

// True while descriptor 1 or 2 (the argument) refers to another file than it did when the
// redirect was installed: a case pointed it elsewhere (dup2, dup3, close, freopen). Output to
// that stream then goes to the descriptor, captured or not, as it would without the runner.
// Cheap: the calls that move a descriptor keep a flag (Windows: the C runtime's _dup, _dup2,
// _close and their old names, and freopen).
bool standard_descriptor_moved(int descriptor) noexcept;

// Writes the bytes to the descriptor as it is now; a failure is ignored, as a stream's is.
void write_to_descriptor(int descriptor, const char* bytes, std::size_t count) noexcept;

} // namespace test_runner::platform
