#include "test_runner/run/thread_inheritance.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/run/capture.hpp"

#include <cxxabi.h>
#include <memory>

namespace test_runner {

namespace {

class CaseThreadInheritance final : public platform::ThreadInheritance {
public:
    CaseThreadInheritance(CaptureTarget target, ThreadFailuresHandle failures)
        : target_(std::move(target)), failures_(std::move(failures)) {}

    // Cancellation (pthread_cancel, pthread_exit) unwinds through here and ends the thread as
    // it would without the runner. Its exception has no object, which the undefined-behaviour
    // sanitizer reports for the catch by reference that the C++ runtime prescribes.
    __attribute__((no_sanitize("null"))) void run(void (*body)(void*), void* context) override {
        const CaptureScope scope(target_);
        const ThreadFailuresScope failure_scope(failures_);
        try {
            body(context);
        } catch (const abi::__forced_unwind&) {
            throw;
        } catch (...) {
            detail::thread_ended_by_exception(failures_);
        }
    }

private:
    CaptureTarget target_;
    ThreadFailuresHandle failures_;
};

std::unique_ptr<platform::ThreadInheritance> inherit_from_calling_thread() {
    const CaptureTarget& target = current_capture_target();
    const ThreadFailuresHandle& failures = current_thread_failures();
    if (!target && !failures) {
        return nullptr;
    }
    return std::make_unique<CaseThreadInheritance>(target, failures);
}

} // namespace

void install_thread_inheritance() {
    platform::set_thread_inheritance_source(&inherit_from_calling_thread);
}

} // namespace test_runner
