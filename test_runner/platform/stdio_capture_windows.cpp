// The C runtime's writing calls on stdout and stderr, routed through the runner's stdio
// redirect so that what a case prints with printf or puts lands in its capture like std::cout.
//
// The linker's --wrap options (docs/threads.md) send the executable's calls to __wrap_<name>.
// mingw-w64's headers compile printf, fprintf, vprintf and vfprintf into __mingw_vfprintf (its
// own C99 formatter, in the static libmingwex) and leave puts, putchar, fputc, putc, fputs,
// fwrite and perror as calls of the C runtime; the C runtime's own printf family is wrapped too
// for code built to call it. Only what is linked into the executable is wrapped: a DLL's calls
// are not.

#include "test_runner/platform/stdio_redirect.hpp"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <io.h>
#include <stdio.h>

extern "C" {
int __real___mingw_vfprintf(FILE*, const char*, va_list);
int __real_vfprintf(FILE*, const char*, va_list);
int __real_puts(const char*);
int __real_putchar(int);
int __real_fputc(int, FILE*);
int __real_putc(int, FILE*);
int __real_fputs(const char*, FILE*);
std::size_t __real_fwrite(const void*, std::size_t, std::size_t, FILE*);
void __real_perror(const char*);
}

namespace test_runner::platform {

namespace {
const StdioRedirect* installed_redirect = nullptr;
} // namespace

namespace detail {
const StdioRedirect* current_redirect() noexcept {
    return __atomic_load_n(&installed_redirect, __ATOMIC_ACQUIRE);
}
} // namespace detail

namespace detail {
void remember_standard_descriptors() noexcept; // standard_descriptors_windows.cpp
} // namespace detail

void redirect_stdio(const StdioRedirect* redirect) {
    detail::remember_standard_descriptors();
    __atomic_store_n(&installed_redirect, redirect, __ATOMIC_RELEASE);
}

} // namespace test_runner::platform

// After the declarations of stdout, stderr and fflush above.
#include "test_runner/platform/stdio_routing.hpp"

namespace {

enum class Formatter { Mingw, Runtime };

// Formats into the target with the formatter the call would have used.
int append_formatted(void* target, Formatter formatter, const char* format,
                     va_list arguments) noexcept {
    va_list measure;
    va_copy(measure, arguments);
    const int length = formatter == Formatter::Mingw
                           ? __mingw_vsnprintf(nullptr, 0, format, measure)
                           : _vscprintf(format, measure);
    va_end(measure);
    if (length < 0) {
        return length;
    }
    const auto size = static_cast<std::size_t>(length);
    char local[1024];
    char* buffer = size < sizeof local ? local : static_cast<char*>(std::malloc(size + 1));
    if (buffer == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    va_list write;
    va_copy(write, arguments);
    if (formatter == Formatter::Mingw) {
        (void)__mingw_vsnprintf(buffer, size + 1, format, write);
    } else {
        (void)_vsnprintf(buffer, size + 1, format, write);
    }
    va_end(write);
    append(target, buffer, size);
    if (buffer != local) {
        std::free(buffer);
    }
    return length;
}

int mingw_formatted(FILE* stream, const char* format, va_list arguments) noexcept {
    if (void* target = target_for(stream)) {
        return append_formatted(target, Formatter::Mingw, format, arguments);
    }
    return went_to_stream(stream, __real___mingw_vfprintf(stream, format, arguments));
}

int runtime_formatted(FILE* stream, const char* format, va_list arguments) noexcept {
    if (void* target = target_for(stream)) {
        return append_formatted(target, Formatter::Runtime, format, arguments);
    }
    return went_to_stream(stream, __real_vfprintf(stream, format, arguments));
}

} // namespace

extern "C" {

int __wrap___mingw_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = mingw_formatted(stdout, format, arguments);
    va_end(arguments);
    return result;
}

int __wrap___mingw_vprintf(const char* format, va_list arguments) {
    return mingw_formatted(stdout, format, arguments);
}

int __wrap___mingw_fprintf(FILE* stream, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = mingw_formatted(stream, format, arguments);
    va_end(arguments);
    return result;
}

int __wrap___mingw_vfprintf(FILE* stream, const char* format, va_list arguments) {
    return mingw_formatted(stream, format, arguments);
}

int __wrap_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = runtime_formatted(stdout, format, arguments);
    va_end(arguments);
    return result;
}

int __wrap_vprintf(const char* format, va_list arguments) {
    return runtime_formatted(stdout, format, arguments);
}

int __wrap_fprintf(FILE* stream, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = runtime_formatted(stream, format, arguments);
    va_end(arguments);
    return result;
}

int __wrap_vfprintf(FILE* stream, const char* format, va_list arguments) {
    return runtime_formatted(stream, format, arguments);
}

int __wrap_puts(const char* text) {
    if (void* target = target_for(stdout)) {
        return appended_text(target, text, true);
    }
    return went_to_stream(stdout, __real_puts(text));
}

int __wrap_putchar(int character) {
    if (void* target = target_for(stdout)) {
        return appended_character(target, character);
    }
    return went_to_stream(stdout, __real_putchar(character));
}

int __wrap_fputc(int character, FILE* stream) {
    if (void* target = target_for(stream)) {
        return appended_character(target, character);
    }
    return went_to_stream(stream, __real_fputc(character, stream));
}

int __wrap_putc(int character, FILE* stream) {
    if (void* target = target_for(stream)) {
        return appended_character(target, character);
    }
    return went_to_stream(stream, __real_putc(character, stream));
}

int __wrap_fputs(const char* text, FILE* stream) {
    if (void* target = target_for(stream)) {
        return appended_text(target, text, false);
    }
    return went_to_stream(stream, __real_fputs(text, stream));
}

std::size_t __wrap_fwrite(const void* data, std::size_t size, std::size_t count, FILE* stream) {
    if (void* target = target_for(stream)) {
        return appended_items(target, data, size, count);
    }
    return went_to_stream(stream, __real_fwrite(data, size, count, stream));
}

void __wrap_perror(const char* prefix) {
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
    __real_perror(prefix);
}

} // extern "C"
