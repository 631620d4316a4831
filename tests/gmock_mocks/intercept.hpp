#pragma once

// Runs a piece of a test as if it were a case of its own: what it prints and the failures it
// reports are kept apart and handed back, so that a test can check a mock's failure reports
// without failing itself.

#include "test_runner/run/capture.hpp"

#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <utility>

namespace gmock_tests {

struct Intercepted {
    std::string output;
    std::uint64_t failures = 0;
};

// Each report's first line (a panic's thread line or a check's "file:line: Failure") becomes
// "[file:line]"; the process's one backtrace note goes.
inline std::string without_thread_lines(const std::string& text) {
    static const std::regex thread_line("\nthread '[^']*' \\([0-9]+\\) panicked at "
                                        "([^\n]*):[0-9]+:\n|\n([^\n]*:[0-9]+): Failure\n");
    static const std::regex note(
        "note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace\n");
    return std::regex_replace(std::regex_replace(text, note, ""), thread_line, "[$1$2]\n");
}

template <class F> Intercepted intercept(F&& body) {
    const auto buffer = std::make_shared<test_runner::CaptureBuffer>();
    const auto failures =
        std::make_shared<test_runner::ThreadFailures>(test_runner::PanicLocation{"here", 1, 1});
    {
        const test_runner::CaptureScope capture(buffer);
        const test_runner::ThreadFailuresScope scope(failures);
        std::forward<F>(body)();
    }
    return {without_thread_lines(buffer->take()), failures->failed_checks()};
}

} // namespace gmock_tests
