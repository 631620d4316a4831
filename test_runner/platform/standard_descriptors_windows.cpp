// Whether descriptors 1 and 2 still refer to the files they referred to when capture began,
// for the C runtime's descriptors on Windows.
//
// A case may point descriptor 1 or 2 elsewhere (_dup2 of a pipe or a file, as GoogleTest's
// CaptureStdout and formatting libraries' output checks do) and expect what it then writes to
// land there. The C runtime keeps no identity of the file behind a descriptor that could be
// compared cheaply, so the calls that copy, move and close descriptors are stood in for (the
// linker's --wrap, as for the stdio calls) and each keeps, per descriptor, which of the two
// standard files it is a copy of: descriptor 1 is where it was as long as it holds a copy of
// the first descriptor 1, whichever way it got back there.

#include "test_runner/platform/stdio_redirect.hpp"

#include <cstddef>
#include <cstdio>
#include <io.h>

namespace {

// The standard descriptor (1 or 2) whose first file each descriptor refers to; 0 for any other
// file. Descriptors past the table are never copies of either. Read and written with the
// compiler's atomic operations, as the stdio redirect is.
constexpr int tracked_descriptors = 256;
int origin[tracked_descriptors] = {0, 1, 2};
bool remembering = false;

bool tracked(int descriptor) noexcept {
    return descriptor >= 0 && descriptor < tracked_descriptors;
}

int origin_of(int descriptor) noexcept {
    return tracked(descriptor) ? __atomic_load_n(&origin[descriptor], __ATOMIC_ACQUIRE) : 0;
}

void set_origin(int descriptor, int value) noexcept {
    if (tracked(descriptor)) {
        __atomic_store_n(&origin[descriptor], value, __ATOMIC_RELEASE);
    }
}

using DescriptorCall = int(__cdecl*)(int);
using MoveCall = int(__cdecl*)(int, int);

int copied(int from, int result) noexcept {
    if (result >= 0) {
        set_origin(result, origin_of(from));
    }
    return result;
}

int moved_onto(int from, int to, int result) noexcept {
    if (result == 0) {
        set_origin(to, origin_of(from));
    }
    return result;
}

int closed(int descriptor, int result) noexcept {
    if (result == 0) {
        set_origin(descriptor, 0);
    }
    return result;
}

} // namespace

extern "C" {

// The import slots of the runtime's own names (declared dllimport, so calls read the slot) and
// the old names, which are plain functions.
extern DescriptorCall __real___imp__dup;
extern MoveCall __real___imp__dup2;
extern DescriptorCall __real___imp__close;
int __cdecl __real_dup(int);
int __cdecl __real_dup2(int, int);
int __cdecl __real_close(int);
FILE* __cdecl __real_freopen(const char*, const char*, FILE*);

int __cdecl __wrap_dup(int descriptor) { return copied(descriptor, __real_dup(descriptor)); }
int __cdecl __wrap_dup2(int from, int to) { return moved_onto(from, to, __real_dup2(from, to)); }
int __cdecl __wrap_close(int descriptor) { return closed(descriptor, __real_close(descriptor)); }

FILE* __cdecl __wrap_freopen(const char* path, const char* mode, FILE* stream) {
    const int descriptor = stream == stdout ? 1 : stream == stderr ? 2 : -1;
    FILE* const result = __real_freopen(path, mode, stream);
    if (descriptor > 0) {
        set_origin(descriptor, 0); // another file now, even when it is the same path
    }
    return result;
}

namespace {
int __cdecl runtime_dup(int descriptor) {
    return copied(descriptor, __real___imp__dup(descriptor));
}
int __cdecl runtime_dup2(int from, int to) {
    return moved_onto(from, to, __real___imp__dup2(from, to));
}
int __cdecl runtime_close(int descriptor) {
    return closed(descriptor, __real___imp__close(descriptor));
}
} // namespace

DescriptorCall __wrap___imp__dup = &runtime_dup;
MoveCall __wrap___imp__dup2 = &runtime_dup2;
DescriptorCall __wrap___imp__close = &runtime_close;

} // extern "C"

namespace test_runner::platform {

namespace detail {
void remember_standard_descriptors() noexcept {
    // What the descriptors are at this moment is what "not moved" means from now on.
    __atomic_store_n(&origin[1], 1, __ATOMIC_RELEASE);
    __atomic_store_n(&origin[2], 2, __ATOMIC_RELEASE);
    __atomic_store_n(&remembering, true, __ATOMIC_RELEASE);
}
} // namespace detail

bool standard_descriptor_moved(int descriptor) noexcept {
    return (descriptor == 1 || descriptor == 2) &&
           __atomic_load_n(&remembering, __ATOMIC_ACQUIRE) && origin_of(descriptor) != descriptor;
}

void write_to_descriptor(int descriptor, const char* bytes, std::size_t count) noexcept {
    while (count > 0) {
        const unsigned chunk = count > 1U << 30 ? 1U << 30 : static_cast<unsigned>(count);
        const int written = _write(descriptor, bytes, chunk);
        if (written <= 0) {
            return;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

} // namespace test_runner::platform
