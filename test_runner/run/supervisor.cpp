#include "test_runner/run/supervisor.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/run/crash_report.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#ifdef __GLIBC__
#include <stdlib.h>
#endif

namespace test_runner {

namespace {

constexpr std::string_view crash_variable = "TEST_RUNNER_ON_CRASH";
constexpr int failure_status = 101;

// The process whose cases the hooks speak for; a worker forked later is it too (the hooks ask
// the channel), a process that a case forks is not.
constinit std::atomic<std::int64_t> runner_process{0};

bool in_runner_process() { return platform::current_process_id() == runner_process.load(); }

void write_error(const std::string& text) { (void)platform::write_stderr("error: " + text + "\n"); }

#ifdef __GLIBC__
void exit_hook(int status, void*) {
    if (send_exit("exit", status)) {
        // The rest of exit would tear down what running cases still use.
        std::_Exit(status);
    }
    if (!in_runner_process()) {
        return;
    }
    if (const auto name = running_case_name()) {
        write_error("test '" + std::string(*name) + "' ended the process with exit(" +
                    std::to_string(status) + ") before the run finished");
        std::_Exit(failure_status);
    }
}
#else
void exit_hook() {
    if (send_exit("exit", std::nullopt)) {
        return;
    }
    if (!in_runner_process()) {
        return;
    }
    if (const auto name = running_case_name()) {
        write_error("test '" + std::string(*name) +
                    "' ended the process with exit before the run finished");
        std::_Exit(failure_status);
    }
}
#endif

[[maybe_unused]] void quick_exit_hook() {
    if (send_exit("quick_exit", std::nullopt)) {
        return; // quick_exit ends the process with its status next
    }
    if (!in_runner_process()) {
        return;
    }
    if (const auto name = running_case_name()) {
        write_error("test '" + std::string(*name) +
                    "' ended the process with quick_exit before the run finished");
        std::_Exit(failure_status);
    }
}

#ifdef __GLIBC__
// exit() runs the calling thread's thread-local destructors before any exit handler. This one
// registers the hook at that moment, so that the hook runs first: before the destructors of
// statics that a case first used while the others were running, which they may still use. At
// the end of a thread the case's scope has closed already, and it does nothing.
struct ExitSentinel {
    ExitSentinel() = default;
    ExitSentinel(const ExitSentinel&) = delete;
    ExitSentinel& operator=(const ExitSentinel&) = delete;
    ~ExitSentinel() {
        if (running_case_name()) {
            ::on_exit(&exit_hook, nullptr);
        }
    }
};
#endif

} // namespace

std::optional<std::string> crash_mode_error(const options::EnvLookup& environment) {
    const auto value = environment(crash_variable);
    if (!value || *value == "continue" || *value == "stop") {
        return std::nullopt;
    }
    return std::string(crash_variable) + " is `" + *value + "`: expected `continue` or `stop`";
}

// A value that is not understood also counts as a request for recovery; crash_mode_error is what
// reports it.
bool recovery_requested(const options::EnvLookup& environment) {
    const auto value = environment(crash_variable);
    return !value || *value != "stop";
}

void arm_exit_hook_on_this_thread() {
#ifdef __GLIBC__
    static thread_local const ExitSentinel sentinel;
    (void)sentinel;
#endif
}

void renew_exit_hooks() {
#ifndef __GLIBC__
    std::atexit(&exit_hook);
#endif
}

void install_exit_hooks() {
    runner_process.store(platform::current_process_id());
#ifdef __GLIBC__
    ::on_exit(&exit_hook, nullptr);
#else
    std::atexit(&exit_hook);
#endif
#ifndef _WIN32
    std::at_quick_exit(&quick_exit_hook);
#endif
}

} // namespace test_runner
