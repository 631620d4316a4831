// Whether descriptors 1 and 2 still refer to the files they referred to when capture began.
//
// A case may point descriptor 1 or 2 elsewhere (dup2 of a pipe or a file, as GoogleTest's
// CaptureStdout and formatting libraries' output checks do) and expect what it then writes to
// land there. The calls that can change what a descriptor refers to are few and rare, so they
// are stood in for here, the same two ways as the stdio calls (stdio_capture_posix.cpp), and each
// one that touches descriptor 1 or 2 compares that descriptor's file with the one remembered:
// the writing calls then read one flag instead of asking the system on every write.
//
// This file includes nothing that declares the calls it defines (<unistd.h>).

#include "test_runner/platform/stdio_redirect.hpp"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/types.h>

#ifndef TEST_RUNNER_WRAP_STDIO
#include <dlfcn.h>
#endif

struct _IO_FILE;

extern "C" {
ssize_t write(int descriptor, const void* bytes, std::size_t count);
}

#ifdef TEST_RUNNER_WRAP_STDIO

#define DESCRIPTOR_ENTRY(name) __wrap_##name
#define DESCRIPTOR_REAL(name) __real_##name

extern "C" {
int __real_dup(int);
int __real_dup2(int, int);
int __real_dup3(int, int, int);
int __real_close(int);
_IO_FILE* __real_freopen(const char*, const char*, _IO_FILE*);
_IO_FILE* __real_freopen64(const char*, const char*, _IO_FILE*);
}

#else

#define DESCRIPTOR_ENTRY(name) name
#define DESCRIPTOR_REAL(name)                                                                      \
    ([]() noexcept {                                                                               \
        static const auto found = next_function<decltype(&signatures::__real_##name)>(#name);      \
        return found;                                                                              \
    }())

// Only the signatures of the system's functions, for decltype: never defined or called.
namespace signatures {
int __real_dup(int);
int __real_dup2(int, int);
int __real_dup3(int, int, int);
int __real_close(int);
_IO_FILE* __real_freopen(const char*, const char*, _IO_FILE*);
_IO_FILE* __real_freopen64(const char*, const char*, _IO_FILE*);
} // namespace signatures

namespace {

// The next definition after the executable's own: a sanitizer's interceptor or the C library's.
template <class Function> Function next_function(const char* name) noexcept {
    void* found = ::dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        std::abort(); // only a fully static link gets here; stdio_capture_posix.cpp says why
    }
    return reinterpret_cast<Function>(found);
}

} // namespace

#endif

namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

// Index 1 and 2 for the descriptors; written once before cases run, then only read.
FileIdentity remembered[3];
// Read and written with the compiler's atomic operations, as the stdio redirect is.
bool remembering = false;
bool moved[3] = {false, false, false};

bool is_standard(int descriptor) noexcept { return descriptor == 1 || descriptor == 2; }

// Compares what the descriptor refers to now with what it referred to at the start.
void recheck(int descriptor) noexcept {
    if (!is_standard(descriptor) || !__atomic_load_n(&remembering, __ATOMIC_ACQUIRE)) {
        return;
    }
    struct stat now {};
    const int saved_errno = errno;
    const bool same = ::fstat(descriptor, &now) == 0 &&
                      now.st_dev == remembered[descriptor].device &&
                      now.st_ino == remembered[descriptor].inode;
    errno = saved_errno;
    __atomic_store_n(&moved[descriptor], !same, __ATOMIC_RELEASE);
}

void recheck_both() noexcept {
    recheck(1);
    recheck(2);
}

} // namespace

namespace test_runner::platform {

namespace detail {
void remember_standard_descriptors() noexcept {
    for (int descriptor = 1; descriptor <= 2; ++descriptor) {
        struct stat now {};
        if (::fstat(descriptor, &now) == 0) {
            remembered[descriptor] = FileIdentity{now.st_dev, now.st_ino};
        }
    }
    __atomic_store_n(&remembering, true, __ATOMIC_RELEASE);
    recheck_both();
}
} // namespace detail

bool standard_descriptor_moved(int descriptor) noexcept {
    return is_standard(descriptor) && __atomic_load_n(&moved[descriptor], __ATOMIC_ACQUIRE);
}

void write_to_descriptor(int descriptor, const char* bytes, std::size_t count) noexcept {
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return; // as a stream's failed write: the writer goes on
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

} // namespace test_runner::platform

extern "C" {

int DESCRIPTOR_ENTRY(dup)(int descriptor) {
    const int result = DESCRIPTOR_REAL(dup)(descriptor);
    recheck(result); // a closed 1 or 2 is the lowest free number
    return result;
}

int DESCRIPTOR_ENTRY(dup2)(int from, int to) {
    const int result = DESCRIPTOR_REAL(dup2)(from, to);
    recheck(to);
    return result;
}

int DESCRIPTOR_ENTRY(dup3)(int from, int to, int flags) {
    const int result = DESCRIPTOR_REAL(dup3)(from, to, flags);
    recheck(to);
    return result;
}

int DESCRIPTOR_ENTRY(close)(int descriptor) {
    const int result = DESCRIPTOR_REAL(close)(descriptor);
    recheck(descriptor);
    return result;
}

_IO_FILE* DESCRIPTOR_ENTRY(freopen)(const char* path, const char* mode, _IO_FILE* stream) {
    _IO_FILE* const result = DESCRIPTOR_REAL(freopen)(path, mode, stream);
    recheck_both();
    return result;
}

_IO_FILE* DESCRIPTOR_ENTRY(freopen64)(const char* path, const char* mode, _IO_FILE* stream) {
    _IO_FILE* const result = DESCRIPTOR_REAL(freopen64)(path, mode, stream);
    recheck_both();
    return result;
}

} // extern "C"
