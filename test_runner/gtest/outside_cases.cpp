/*
 * Runs a function under its own capture buffer, failure record and case state, and sums up how it
 * ended in one OutsideResult. Whatever the function throws is caught and turned into a flag.
 */
#include "test_runner/gtest/outside_cases.hpp"

#include "test_runner/gtest/case_state.hpp"
#include "test_runner/run/capture.hpp"
#include "test_runner/run/case_skip.hpp"
#include "test_runner/run/panic.hpp"

#include <exception>
#include <iostream>
#include <memory>
#include <source_location>

namespace testing::detail {

OutsideResult run_outside_cases(const std::function<void()>& function, std::string_view where) {
    OutsideResult result;
    const auto buffer = std::make_shared<test_runner::CaptureBuffer>();
    const auto failures = std::make_shared<test_runner::ThreadFailures>(
        test_runner::PanicLocation::from(std::source_location::current()));
    // A copy, put back after the call so that the function's changes to the case state are undone.
    const CaseState outer = case_state();
    {
        const test_runner::CaptureScope capture(buffer);
        const test_runner::ThreadFailuresScope failure_scope(failures);
        // The handlers run inside both scopes, so the lines they write are captured as well.
        try {
            // A skip is caught ahead of the general handlers, which would count it as a failure.
            function();
        } catch (const test_runner::CaseSkipped& skip) {
            result.skipped = true;
            result.skip_reason = std::string(skip.message());
        } catch (const test_runner::Panic&) {
            result.failed = true; // its report is written already
        } catch (const std::exception& e) {
            std::cerr << "error: C++ exception with description \"" << e.what() << "\" thrown in "
                      << where << "\n";
            result.failed = true;
        } catch (...) {
            std::cerr << "error: unknown C++ exception thrown in " << where << "\n";
            result.failed = true;
        }
    }
    // A failed check need not throw, so the record is asked too; a result can be both skipped and
    // failed.
    result.failed = result.failed || failures->failed_checks() > 0 || failures->first();
    case_state() = outer;
    result.output = buffer->take();
    return result;
}

} // namespace testing::detail
