/*
 * Formats a failed check and delivers it to the running case. report_failure() builds two texts
 * from the same place and text: the report for the output, and the message offered as the case's
 * first failure.
 */
#include "test_runner/gtest/failure_report.hpp"

#include "test_runner/gtest/case_state.hpp"
#include "test_runner/platform/platform.hpp"
#include "test_runner/run/capture.hpp"
#include "test_runner/run/panic.hpp"

namespace testing::detail {

namespace {
std::string place_text(const SourcePlace& where) {
    std::string place = where.file != nullptr ? where.file : "unknown file";
    if (where.line > 0) {
        place += ':';
        place += std::to_string(where.line);
    }
    return place;
}
} // namespace

std::string failure_report_text(const SourcePlace& where, std::string_view text) {
    std::string report = "\n" + place_text(where) + ": Failure\n";
    report += text;
    report += '\n';
    return report;
}

std::string failure_message_text(const SourcePlace& where, std::string_view text) {
    std::string message = place_text(where) + "\n";
    message += text;
    return message;
}

void report_failure(const SourcePlace& where, const std::string& text) {
    // An empty handle means no case can take the failure, so the runner gets it directly.
    const test_runner::ThreadFailuresHandle& failures = test_runner::current_thread_failures();
    if (!failures) {
        test_runner::report_failed_check(text, {where.file, where.line, where.column});
        return;
    }
    const std::string report = failure_report_text(where, text);
    if (const test_runner::CaptureTarget& target = test_runner::current_capture_target()) {
        target->append(report);
    } else {
        (void)test_runner::platform::write_stderr(report);
    }
    failures->count_failed_check();
    note_first_failure(failure_message_text(where, text));
}

} // namespace testing::detail
