// The C library's writing calls on stdout and stderr, routed through the runner's stdio redirect
// so that what a case prints with printf or puts lands in its capture like std::cout does.
//
// Two ways in, chosen when the suite is linked, as for thread creation (docs/threads.md):
// - with a shared C library, this file defines the calls themselves: the executable's
//   definitions come first in symbol lookup, so the calls of shared libraries reach them as
//   well as the suite's own; the system's function is the next one (a sanitizer's, else the C
//   library's).
// - linked statically (TEST_RUNNER_WRAP_STDIO), the linker's --wrap sends every call of the
//   executable to __wrap_<name>, and __real_<name> is the C library's.
//
// The list covers what the calls compile to as well: GCC turns printf into puts, putchar or
// fwrite and fputs into fwrite, and _FORTIFY_SOURCE turns printf and its kin into __printf_chk
// and friends. This file includes nothing that declares the C library's stdio, so that its
// own definitions meet no conflicting declaration (inline or fortified variants).

#include "test_runner/platform/stdio_redirect.hpp"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#ifndef TEST_RUNNER_WRAP_STDIO
#include <dlfcn.h>
#include <unistd.h>
#endif

#if defined(_STDIO_H) || defined(_STDIO_H_)
#error "this file must not see <stdio.h>: it defines the functions that header declares"
#endif

extern "C" {
struct _IO_FILE;
extern _IO_FILE* stdout;
extern _IO_FILE* stderr;
int fflush(_IO_FILE* stream);
int vsnprintf(char* buffer, std::size_t size, const char* format, va_list arguments);
int __vsnprintf_chk(char* buffer, std::size_t size, int flag, std::size_t buffer_size,
                    const char* format, va_list arguments);
}

namespace {

using File = _IO_FILE;

using VfprintfFunction = int (*)(File*, const char*, va_list);
using VfprintfChkFunction = int (*)(File*, int, const char*, va_list);
using PutsFunction = int (*)(const char*);
using FputcFunction = int (*)(int, File*);
using FputsFunction = int (*)(const char*, File*);
using FwriteFunction = std::size_t (*)(const void*, std::size_t, std::size_t, File*);
using PerrorFunction = void (*)(const char*);

} // namespace

#ifdef TEST_RUNNER_WRAP_STDIO

#define STDIO_ENTRY(name) __wrap_##name
#define STDIO_REAL(name) __real_##name

extern "C" {
int __real_vfprintf(File*, const char*, va_list);
int __real___vfprintf_chk(File*, int, const char*, va_list);
int __real_puts(const char*);
int __real_putchar(int);
int __real_putchar_unlocked(int);
int __real_fputc(int, File*);
int __real_putc(int, File*);
int __real_fputc_unlocked(int, File*);
int __real_putc_unlocked(int, File*);
int __real_fputs(const char*, File*);
int __real_fputs_unlocked(const char*, File*);
std::size_t __real_fwrite(const void*, std::size_t, std::size_t, File*);
std::size_t __real_fwrite_unlocked(const void*, std::size_t, std::size_t, File*);
void __real_perror(const char*);
}

#else

#define STDIO_ENTRY(name) name
// Looked up once per function, at its first call that goes to the stream.
#define STDIO_REAL(name)                                                                           \
    ([]() noexcept {                                                                               \
        static const auto found = next_function<decltype(&signatures::__real_##name)>(#name);      \
        return found;                                                                              \
    }())

// Only the signatures of the system's functions, for decltype: never defined or called.
namespace signatures {
int __real_vfprintf(File*, const char*, va_list);
int __real___vfprintf_chk(File*, int, const char*, va_list);
int __real_puts(const char*);
int __real_putchar(int);
int __real_putchar_unlocked(int);
int __real_fputc(int, File*);
int __real_putc(int, File*);
int __real_fputc_unlocked(int, File*);
int __real_putc_unlocked(int, File*);
int __real_fputs(const char*, File*);
int __real_fputs_unlocked(const char*, File*);
std::size_t __real_fwrite(const void*, std::size_t, std::size_t, File*);
std::size_t __real_fwrite_unlocked(const void*, std::size_t, std::size_t, File*);
void __real_perror(const char*);
} // namespace signatures

namespace {

// The next definition after the executable's own: a sanitizer's interceptor or the C library's.
template <class Function> Function next_function(const char* name) noexcept {
    void* found = ::dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        // Only a fully static link gets here: it needs the wrapped variant instead.
        constexpr char message[] =
            "error: test_runner cannot reach the system's stdio; a suite linked with -static "
            "needs the target property TEST_RUNNER_FULLY_STATIC\n";
        (void)::write(2, message, sizeof message - 1);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

} // namespace

#endif

namespace test_runner::platform {

namespace {
// Read and written with the compiler's atomic operations: <atomic> brings in <stdio.h>.
const StdioRedirect* installed_redirect = nullptr;
} // namespace

namespace detail {
const StdioRedirect* current_redirect() noexcept {
    return __atomic_load_n(&installed_redirect, __ATOMIC_ACQUIRE);
}
} // namespace detail

namespace detail {
void remember_standard_descriptors() noexcept;
} // namespace detail

void redirect_stdio(const StdioRedirect* redirect) {
    detail::remember_standard_descriptors();
    __atomic_store_n(&installed_redirect, redirect, __ATOMIC_RELEASE);
}

} // namespace test_runner::platform

// After the declarations of stdout, stderr and fflush above.
#include "test_runner/platform/stdio_routing.hpp"

namespace {

// Formats into the target as printf would; flag < 0 formats without the fortified checks.
int append_formatted(void* target, int flag, const char* format, va_list arguments) noexcept {
    const auto format_into = [&](char* buffer, std::size_t size, va_list list) {
        return flag < 0 ? vsnprintf(buffer, size, format, list)
                        : __vsnprintf_chk(buffer, size, flag, size, format, list);
    };
    char local[1024];
    va_list first;
    va_copy(first, arguments);
    const int length = format_into(local, sizeof local, first);
    va_end(first);
    if (length < 0) {
        return length;
    }
    const auto size = static_cast<std::size_t>(length);
    if (size < sizeof local) {
        append(target, local, size);
        return length;
    }
    auto* heap = static_cast<char*>(std::malloc(size + 1));
    if (heap == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    va_list second;
    va_copy(second, arguments);
    (void)format_into(heap, size + 1, second);
    va_end(second);
    append(target, heap, size);
    std::free(heap);
    return length;
}

int formatted(File* stream, const char* format, va_list arguments) noexcept {
    if (void* target = target_for(stream)) {
        return append_formatted(target, -1, format, arguments);
    }
    return went_to_stream(stream, STDIO_REAL(vfprintf)(stream, format, arguments));
}

int formatted_checked(File* stream, int flag, const char* format, va_list arguments) noexcept {
    if (void* target = target_for(stream)) {
        return append_formatted(target, flag, format, arguments);
    }
    return went_to_stream(stream, STDIO_REAL(__vfprintf_chk)(stream, flag, format, arguments));
}

} // namespace

extern "C" {

int STDIO_ENTRY(printf)(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = formatted(stdout, format, arguments);
    va_end(arguments);
    return result;
}

int STDIO_ENTRY(vprintf)(const char* format, va_list arguments) {
    return formatted(stdout, format, arguments);
}

int STDIO_ENTRY(fprintf)(File* stream, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = formatted(stream, format, arguments);
    va_end(arguments);
    return result;
}

int STDIO_ENTRY(vfprintf)(File* stream, const char* format, va_list arguments) {
    return formatted(stream, format, arguments);
}

int STDIO_ENTRY(__printf_chk)(int flag, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = formatted_checked(stdout, flag, format, arguments);
    va_end(arguments);
    return result;
}

int STDIO_ENTRY(__vprintf_chk)(int flag, const char* format, va_list arguments) {
    return formatted_checked(stdout, flag, format, arguments);
}

int STDIO_ENTRY(__fprintf_chk)(File* stream, int flag, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = formatted_checked(stream, flag, format, arguments);
    va_end(arguments);
    return result;
}

int STDIO_ENTRY(__vfprintf_chk)(File* stream, int flag, const char* format, va_list arguments) {
    return formatted_checked(stream, flag, format, arguments);
}

int STDIO_ENTRY(puts)(const char* text) {
    if (void* target = target_for(stdout)) {
        return appended_text(target, text, true);
    }
    return went_to_stream(stdout, STDIO_REAL(puts)(text));
}

int STDIO_ENTRY(putchar)(int character) {
    if (void* target = target_for(stdout)) {
        return appended_character(target, character);
    }
    return went_to_stream(stdout, STDIO_REAL(putchar)(character));
}

int STDIO_ENTRY(putchar_unlocked)(int character) {
    if (void* target = target_for(stdout)) {
        return appended_character(target, character);
    }
    return went_to_stream(stdout, STDIO_REAL(putchar_unlocked)(character));
}

int STDIO_ENTRY(fputc)(int character, File* stream) {
    if (void* target = target_for(stream)) {
        return appended_character(target, character);
    }
    return went_to_stream(stream, STDIO_REAL(fputc)(character, stream));
}

int STDIO_ENTRY(putc)(int character, File* stream) {
    if (void* target = target_for(stream)) {
        return appended_character(target, character);
    }
    return went_to_stream(stream, STDIO_REAL(putc)(character, stream));
}

int STDIO_ENTRY(fputc_unlocked)(int character, File* stream) {
    if (void* target = target_for(stream)) {
        return appended_character(target, character);
    }
    return went_to_stream(stream, STDIO_REAL(fputc_unlocked)(character, stream));
}

int STDIO_ENTRY(putc_unlocked)(int character, File* stream) {
    if (void* target = target_for(stream)) {
        return appended_character(target, character);
    }
    return went_to_stream(stream, STDIO_REAL(putc_unlocked)(character, stream));
}

int STDIO_ENTRY(fputs)(const char* text, File* stream) {
    if (void* target = target_for(stream)) {
        return appended_text(target, text, false);
    }
    return went_to_stream(stream, STDIO_REAL(fputs)(text, stream));
}

int STDIO_ENTRY(fputs_unlocked)(const char* text, File* stream) {
    if (void* target = target_for(stream)) {
        return appended_text(target, text, false);
    }
    return went_to_stream(stream, STDIO_REAL(fputs_unlocked)(text, stream));
}

std::size_t STDIO_ENTRY(fwrite)(const void* data, std::size_t size, std::size_t count,
                                File* stream) {
    if (void* target = target_for(stream)) {
        return appended_items(target, data, size, count);
    }
    return went_to_stream(stream, STDIO_REAL(fwrite)(data, size, count, stream));
}

std::size_t STDIO_ENTRY(fwrite_unlocked)(const void* data, std::size_t size, std::size_t count,
                                         File* stream) {
    if (void* target = target_for(stream)) {
        return appended_items(target, data, size, count);
    }
    return went_to_stream(stream, STDIO_REAL(fwrite_unlocked)(data, size, count, stream));
}

void STDIO_ENTRY(perror)(const char* prefix) {
    const int code = errno; // before anything else can change it
    if (void* target = target_for(stderr)) {
        if (prefix != nullptr && *prefix != '\0') {
            (void)appended_text(target, prefix, false);
            append(target, ": ", 2);
        }
        (void)appended_text(target, std::strerror(code), true);
        return;
    }
    errno = code;
    STDIO_REAL(perror)(prefix);
}

} // extern "C"
