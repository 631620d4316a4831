// How the mock layer reports: failures through the front end's failure path, counted in the
// case that set the expectation and written into that case's output; warnings through
// std::cout of the calling thread, so that a case's capture holds them.

#include "test_runner/gmock/default_value.hpp"
#include "test_runner/gmock/flags.hpp"
#include "test_runner/gmock/mock_registry.hpp"

#include "test_runner/gtest/assertions.hpp"
#include "test_runner/run/capture.hpp"
#include "test_runner/run/panic.hpp"

#include <iostream>
#include <sstream>

namespace testing::internal {

struct CaseOwner {
    test_runner::ThreadFailuresHandle failures;
    test_runner::CaptureTarget capture;
};

std::recursive_mutex& gmock_mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::shared_ptr<CaseOwner> current_case_owner() {
    const test_runner::ThreadFailuresHandle& failures = test_runner::current_thread_failures();
    if (!failures) {
        return nullptr;
    }
    return std::make_shared<CaseOwner>(CaseOwner{failures, test_runner::current_capture_target()});
}

bool is_current_case(const CaseOwner* owner) {
    return owner != nullptr && owner->failures == test_runner::current_thread_failures();
}

namespace {

void report_here(const char* file, int line, const std::string& message) {
    if (!test_runner::current_thread_failures()) {
        // Outside every case (a mock destroyed after the run, say): nothing to fail, so the
        // report is at least seen.
        std::cerr << (file != nullptr ? file : "unknown file") << ":" << line << ": Failure\n"
                  << message << (message.ends_with('\n') ? "" : "\n") << std::flush;
        return;
    }
    std::string text = message;
    while (text.ends_with('\n')) {
        text.pop_back();
    }
    testing::detail::Failure::at(testing::detail::FailureKind::NonFatal, "",
                                 file != nullptr ? file : "unknown file", line) = testing::Message()
                                                                                  << text;
}

} // namespace

void report_expectation_failure(const CaseOwner* owner, const char* file, int line,
                                const std::string& message) {
    if (owner == nullptr || is_current_case(owner)) {
        report_here(file, line, message);
        return;
    }
    // Another thread than the case's own (a mock destroyed or called elsewhere): the report
    // still belongs to the case that set the expectation.
    const test_runner::CaptureScope capture(owner->capture);
    const test_runner::ThreadFailuresScope failures(owner->failures);
    report_here(file, line, message);
}

void report_call_failure(const char* file, int line, const std::string& message) {
    report_here(file, line, message);
}

bool warnings_visible() { return FLAGS_gmock_verbose != "error"; }
bool info_visible() { return FLAGS_gmock_verbose == "info"; }

void log_warning(const std::string& message) {
    if (!warnings_visible()) {
        return;
    }
    // One write, so that the lines of two threads' warnings do not interleave.
    std::cout << "\nGMOCK WARNING:\n" + message + (message.ends_with('\n') ? "" : "\n")
              << std::flush;
}

void report_uninteresting_call(CallReaction reaction, const char* file, int line,
                               const std::string& message) {
    switch (reaction) {
    case kAllow:
        if (info_visible()) {
            std::cout << "\n" + message + "\n" << std::flush;
        }
        break;
    case kWarn:
        log_warning(message +
                    "\nNOTE: You can safely ignore the above warning unless this call should "
                    "not happen.  Do not suppress it by blindly adding an EXPECT_CALL() if you "
                    "don't mean to enforce the call.  See "
                    "https://github.com/google/googletest/blob/main/docs/"
                    "gmock_cook_book.md#knowing-when-to-expect for details.\n");
        break;
    case kFail:
        report_call_failure(file, line, message);
        break;
    }
}

void fail_without_default_value(const std::string& type_name) {
    test_runner::panic("the mock function returns " + type_name +
                       ", which has no default value: give the call an action (WillOnce, "
                       "WillRepeatedly, ON_CALL) or set DefaultValue<T>");
}

} // namespace testing::internal
