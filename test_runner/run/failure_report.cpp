#include "test_runner/run/failure_report.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/run/capture.hpp"
#include "test_runner/run/crash_report.hpp"
#include "test_runner/run/thread_identity.hpp"
#include "test_runner/run/worker_channel.hpp"

#include <atomic>
#include <cstdlib>
#include <exception>

namespace test_runner {

namespace {

// Only the first report of the process tells how to get a backtrace.
std::atomic<bool> note_written{false};

void (*previous_terminate_handler)() = nullptr;

[[noreturn]] void terminate_with_captured_output() {
    // In a worker process the case's output goes into its result, sent to the report host with
    // the crash report, not onto the report.
    if (send_crash("uncaught exception (std::terminate)") || channel::worker_sender() != nullptr) {
        if (previous_terminate_handler != nullptr) {
            previous_terminate_handler();
        }
        std::abort();
    }
    if (const CaptureTarget& target = current_capture_target()) {
        (void)platform::write_stdout(target->contents());
    }
    // What the previous handler prints (the C++ runtime's names the exception, through C
    // stdio) goes to the real standard error, not into the buffer just shown.
    const CaptureScope uncaptured{CaptureTarget{}};
    if (previous_terminate_handler != nullptr) {
        previous_terminate_handler();
    }
    std::abort();
}

} // namespace

bool backtrace_requested() {
    static const bool requested = [] {
        const auto value = platform::env_text("TEST_RUNNER_BACKTRACE");
        return value && (*value == "1" || *value == "full");
    }();
    return requested;
}

std::string format_failure_report(std::string_view thread_name, std::uint64_t thread_id,
                                  const PanicLocation& where, std::string_view message,
                                  bool first_report, bool with_backtrace) {
    std::string report = "\nthread '";
    report += thread_name;
    report += "' (";
    report += std::to_string(thread_id);
    report += ") panicked at ";
    report += where.file;
    report += ':';
    report += std::to_string(where.line);
    report += ':';
    report += std::to_string(where.column);
    report += ":\n";
    report += message;
    report += '\n';
    if (with_backtrace) {
        report += platform::capture_backtrace();
    } else if (first_report) {
        report += "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a "
                  "backtrace\n";
    }
    return report;
}

void write_failure_report(std::string_view message, const PanicLocation& where) {
    const bool with_backtrace = backtrace_requested();
    const bool first = !with_backtrace && !note_written.exchange(true);
    const std::string report =
        format_failure_report(current_thread_label(), platform::current_thread_id(), where, message,
                              first, with_backtrace);
    if (const CaptureTarget& target = current_capture_target()) {
        target->append(report);
    } else {
        (void)platform::write_stderr(report);
    }
}

void backtrace_note_written_before() { note_written.store(true); }

TerminateHandlerScope::TerminateHandlerScope() {
    previous_ = std::set_terminate(&terminate_with_captured_output);
    previous_terminate_handler = previous_;
}

TerminateHandlerScope::~TerminateHandlerScope() {
    std::set_terminate(previous_);
    previous_terminate_handler = nullptr;
}

} // namespace test_runner
