#include "test_runner/gtest/captured_output.hpp"

#include "test_runner/platform/descriptor_capture.hpp"
#include "test_runner/run/capture.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace testing::internal {

namespace {

// Where the platform cannot move a descriptor: the calling thread's output between the two
// calls, through the runner's per-thread capture.
struct ThreadCapture {
    test_runner::CaptureTarget buffer = std::make_shared<test_runner::CaptureBuffer>();
    std::unique_ptr<test_runner::CaptureScope> scope =
        std::make_unique<test_runner::CaptureScope>(buffer);
};

using Capture = std::variant<test_runner::platform::DescriptorCapture, ThreadCapture>;

// The captures in progress of one stream, innermost last. The descriptor is the process's, so
// these are too, as in GoogleTest.
struct Stream {
    std::mutex mutex;
    std::vector<Capture> captures;
};

Stream& stream_of(int descriptor) {
    // Never destroyed: a capture may still be open when the process ends.
    static Stream* const streams = new Stream[2];
    return streams[descriptor == 1 ? 0 : 1];
}

void start(int descriptor) {
    Stream& stream = stream_of(descriptor);
    const std::lock_guard lock(stream.mutex);
    if (auto moved = test_runner::platform::DescriptorCapture::start(descriptor)) {
        stream.captures.emplace_back(std::move(*moved));
    } else {
        stream.captures.emplace_back(ThreadCapture{});
    }
}

std::string finish(int descriptor) {
    Stream& stream = stream_of(descriptor);
    const std::lock_guard lock(stream.mutex);
    if (stream.captures.empty()) {
        return {};
    }
    Capture capture = std::move(stream.captures.back());
    stream.captures.pop_back();
    if (auto* moved = std::get_if<test_runner::platform::DescriptorCapture>(&capture)) {
        return moved->finish();
    }
    auto& thread = std::get<ThreadCapture>(capture);
    thread.scope.reset();
    return thread.buffer->take();
}

} // namespace

void CaptureStdout() { start(1); }
void CaptureStderr() { start(2); }
std::string GetCapturedStdout() { return finish(1); }
std::string GetCapturedStderr() { return finish(2); }

} // namespace testing::internal
