#include "test_runner/platform/crash_handler.hpp"
#include "test_runner/platform/partial_files.hpp"
#include "test_runner/platform/platform.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace test_runner::platform {

namespace {

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// A frame larger than the guard page skips it; a fault this far below it is an overflow too.
constexpr std::uintptr_t overflow_slack = 64 * 1024;

std::atomic<CrashReporter> crash_reporter{nullptr};
// Set by the first thread that faults; any other thread that faults waits for it to end the
// process, so that two reports never interleave.
std::atomic<bool> reporting{false};
std::atomic<bool> installed{false};
// The process the reporter speaks for: a process that a case forks dies by its fault silently,
// as it would without the runner.
std::atomic<pid_t> reporting_process{0};

// The guard page of the calling thread's stack, when the runner made that stack. Plain integers,
// trivially destructible like every thread-local of the runner.
thread_local std::uintptr_t guard_begin = 0;
thread_local std::uintptr_t guard_end = 0;

bool is_stack_overflow(const siginfo_t* info) {
    if (info == nullptr || guard_end == 0) {
        return false;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const std::uintptr_t low = guard_begin > overflow_slack ? guard_begin - overflow_slack : 0;
    return address >= low && address < guard_end;
}

std::string_view describe(int signal_number, const siginfo_t* info) {
    switch (signal_number) {
    case SIGSEGV:
        return is_stack_overflow(info) ? "stack overflow (SIGSEGV)"
                                       : "segmentation fault (SIGSEGV)";
    case SIGBUS:
        return "bus error (SIGBUS)";
    case SIGILL:
        return "illegal instruction (SIGILL)";
    case SIGFPE:
        return "arithmetic fault (SIGFPE)";
    case SIGABRT:
        return "abort (SIGABRT)";
    default:
        return "fatal signal";
    }
}

// Ends the process by the signal itself, so that whoever started it sees the same death as
// without the handler.
[[noreturn]] void end_with(int signal_number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    ::sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    sigset_t unblocked;
    ::sigemptyset(&unblocked);
    ::sigaddset(&unblocked, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::raise(signal_number);
    ::_exit(128 + signal_number); // not reached: the default action of every signal here ends
}

void on_fault(int signal_number, siginfo_t* info, void*) {
    if (::getpid() != reporting_process.load()) {
        end_with(signal_number);
    }
    if (reporting.exchange(true)) {
        for (;;) {
            ::pause();
        }
    }
    if (const CrashReporter reporter = crash_reporter.load()) {
        reporter(describe(signal_number, info));
    }
    detail::remove_partial_files();
    end_with(signal_number);
}

std::size_t page_size() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

} // namespace

namespace detail {

std::size_t signal_stack_size() {
    static const std::size_t size = [] {
        const std::size_t page = page_size();
        const long suggested = ::sysconf(_SC_SIGSTKSZ);
        const std::size_t wanted = std::max<std::size_t>(64 * 1024, suggested > 0 ? suggested : 0);
        return (wanted + page - 1) / page * page;
    }();
    return size;
}

SignalStack map_signal_stack() {
    const std::size_t page = page_size();
    const std::size_t size = signal_stack_size();
    void* mapping = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) {
        return {};
    }
    ::mprotect(mapping, page, PROT_NONE); // an overflow of the handler faults, not corrupts
    return SignalStack{static_cast<char*>(mapping) + page, size};
}

void prepare_thread_for_crashes(const SignalStack& stack, const void* guard,
                                const void* guard_limit) {
    if (stack.base != nullptr) {
        stack_t alternate{};
        alternate.ss_sp = stack.base;
        alternate.ss_size = stack.size;
        stack_t previous{};
        if (::sigaltstack(&alternate, &previous) == 0 && (previous.ss_flags & SS_DISABLE) == 0) {
            // The thread has one already (a sanitizer gives every thread its own, and unmaps
            // whatever stack is in place when the thread ends): keep that one.
            ::sigaltstack(&previous, nullptr);
        }
    }
    guard_begin = reinterpret_cast<std::uintptr_t>(guard);
    guard_end = reinterpret_cast<std::uintptr_t>(guard_limit);
}

void claim_crash_handler() noexcept { reporting_process.store(::getpid()); }

} // namespace detail

void install_crash_handler(CrashReporter reporter) {
    crash_reporter.store(reporter);
    detail::claim_crash_handler();
    if (installed.exchange(true)) {
        return;
    }
    detail::prepare_thread_for_crashes(detail::map_signal_stack(), nullptr, nullptr);
    struct sigaction action {};
    action.sa_sigaction = &on_fault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (const int signal_number : crash_signals) {
        ::sigaddset(&action.sa_mask, signal_number);
    }
    for (const int signal_number : crash_signals) {
        ::sigaction(signal_number, &action, nullptr);
    }
}

void write_crash_text(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return; // nowhere to report to: the process ends all the same
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace test_runner::platform
