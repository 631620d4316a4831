#include "test_runner/platform/crash_handler.hpp"
#include "test_runner/platform/fault_text_windows.hpp"
#include "test_runner/platform/partial_files.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/platform/text_windows.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace test_runner::platform {

namespace {

// What stays of a thread's stack for the overflow handler once the stack has overflowed.
constexpr ULONG overflow_reserve = 64 * 1024;
// The status an abort ends with on Windows.
constexpr UINT abort_status = 3;

std::atomic<CrashReporter> crash_reporter{nullptr};
// Set by the first thread that faults; any other thread that faults waits for it to end the
// process, so that two reports never interleave.
std::atomic<bool> reporting{false};
std::atomic<bool> installed{false};

// "access violation (exception 0xC0000005)", written into a fixed buffer.
class FaultText {
public:
    FaultText(std::string_view name, DWORD code) {
        append(name);
        append(" (exception 0x");
        for (int shift = 28; shift >= 0; shift -= 4) {
            text_[used_++] = "0123456789ABCDEF"[(code >> shift) & 0xF];
        }
        append(")");
    }
    std::string_view view() const { return std::string_view(text_.data(), used_); }

private:
    void append(std::string_view part) {
        // Room is kept for the code's digits and the closing parenthesis.
        const std::size_t room = text_.size() - 16 > used_ ? text_.size() - 16 - used_ : 0;
        const std::size_t n = std::min(part.size(), room);
        std::copy_n(part.data(), n, text_.data() + used_);
        used_ += n;
    }
    std::array<char, 96> text_{};
    std::size_t used_ = 0;
};

std::string_view fault_name(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "access violation";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW:
        return "integer overflow";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK:
        return "floating-point fault";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return "misaligned access";
    case EXCEPTION_IN_PAGE_ERROR:
        return "in-page error";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        return "array bounds exceeded";
    case EXCEPTION_BREAKPOINT:
        return "breakpoint";
    default:
        return "unhandled exception";
    }
}

// Returns on the first thread to fault; any later one waits here for the process to end.
void claim_report() {
    if (!reporting.exchange(true)) {
        return;
    }
    for (;;) {
        ::Sleep(INFINITE);
    }
}

void report(std::string_view fault) {
    if (const CrashReporter reporter = crash_reporter.load()) {
        reporter(fault);
    }
    detail::remove_partial_files();
}

[[noreturn]] void report_and_end(DWORD code) {
    const FaultText fault(fault_name(code), code);
    report(fault.view());
    ::TerminateProcess(::GetCurrentProcess(), code);
    for (;;) {
        ::Sleep(INFINITE);
    }
}

// An overflowed stack has too little room left for the report (under wine a page, whatever the
// thread's guarantee), so the report runs on a stack kept for it, as a fiber of the same thread:
// the thread's own thread-locals, which the reporter reads, stay in place.
void* report_fiber = nullptr;

void WINAPI report_overflow(void*) { report_and_end(EXCEPTION_STACK_OVERFLOW); }

LONG WINAPI on_stack_overflow(EXCEPTION_POINTERS* pointers) {
    if (pointers == nullptr || pointers->ExceptionRecord == nullptr ||
        pointers->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW ||
        report_fiber == nullptr) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    claim_report();
    if (::IsThreadAFiber() || ::ConvertThreadToFiber(nullptr) != nullptr) {
        ::SwitchToFiber(report_fiber);
    }
    report_and_end(EXCEPTION_STACK_OVERFLOW); // no fiber: try on what is left
}

// Reached by every exception that no frame handles: C++ exceptions never get here (an uncaught
// one ends in std::terminate first), so whatever arrives is a fault.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* pointers) {
    const DWORD code = pointers != nullptr && pointers->ExceptionRecord != nullptr
                           ? pointers->ExceptionRecord->ExceptionCode
                           : 0;
    claim_report();
    report_and_end(code);
}

// abort() is no exception on Windows: the C runtime raises SIGABRT, then ends with status 3.
void on_abort(int) {
    // A thread that has told of a crash already may abort next (std::terminate's report), while
    // the thread that claimed the report waits for it to end the process: it ends it.
    if (reporting.exchange(true)) {
        ::TerminateProcess(::GetCurrentProcess(), abort_status);
    }
    report("abort (SIGABRT)");
    ::TerminateProcess(::GetCurrentProcess(), abort_status);
}

} // namespace

namespace detail {

std::string fault_description(unsigned long code) {
    const FaultText fault(fault_name(code), code);
    return std::string(fault.view());
}

void prepare_thread_for_crashes() {
    ULONG reserve = overflow_reserve;
    ::SetThreadStackGuarantee(&reserve);
}

} // namespace detail

void install_crash_handler(CrashReporter reporter) {
    crash_reporter.store(reporter);
    if (installed.exchange(true)) {
        return;
    }
    detail::prepare_thread_for_crashes();
    report_fiber = ::CreateFiber(256 * 1024, &report_overflow, nullptr);
    ::AddVectoredExceptionHandler(1, &on_stack_overflow);
    ::SetUnhandledExceptionFilter(&on_unhandled_exception);
    std::signal(SIGABRT, &on_abort);
}

void write_crash_text(std::string_view bytes) {
    const HANDLE handle = detail::report_handle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD mode = 0;
    const bool console = ::GetConsoleMode(handle, &mode) != 0;
    while (!bytes.empty()) {
        if (!console) {
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
            DWORD written = 0;
            if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
                return;
            }
            bytes.remove_prefix(written);
            continue;
        }
        // A console takes UTF-16: convert a piece at a time in a fixed buffer, never splitting
        // a UTF-8 sequence.
        std::array<wchar_t, 2048> wide{};
        std::size_t take = std::min<std::size_t>(bytes.size(), wide.size());
        if (take < bytes.size()) {
            std::size_t back = take;
            while (back > 0 && take - back < 3 &&
                   (static_cast<unsigned char>(bytes[back]) & 0xC0) == 0x80) {
                --back;
            }
            if (back > 0) {
                take = back;
            }
        }
        const int converted =
            ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(take), wide.data(),
                                  static_cast<int>(wide.size()));
        DWORD written = 0;
        if (converted <= 0 || !::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(converted),
                                               &written, nullptr)) {
            return;
        }
        bytes.remove_prefix(take);
    }
}

} // namespace test_runner::platform
