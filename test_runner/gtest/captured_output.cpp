#include "test_runner/gtest/captured_output.hpp"

#include "test_runner/run/capture.hpp"

#include <memory>

namespace testing::internal {

namespace {

// One capture in progress on a thread; nested captures form a stack through outer.
struct Capture {
    test_runner::CaptureTarget buffer = std::make_shared<test_runner::CaptureBuffer>();
    test_runner::CaptureScope scope{buffer};
    Capture* outer = nullptr;
};

// A plain pointer, so trivially destructible.
thread_local Capture* innermost = nullptr;

void start() {
    auto* capture = new Capture();
    capture->outer = innermost;
    innermost = capture;
}

std::string finish() {
    if (innermost == nullptr) {
        return {};
    }
    const std::unique_ptr<Capture> capture(innermost);
    innermost = capture->outer;
    return capture->buffer->take();
}

} // namespace

void CaptureStdout() { start(); }
void CaptureStderr() { start(); }
std::string GetCapturedStdout() { return finish(); }
std::string GetCapturedStderr() { return finish(); }

} // namespace testing::internal
