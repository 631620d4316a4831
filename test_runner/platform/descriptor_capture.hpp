#pragma once

// Points descriptor 1 or 2 at a temporary file for a while and reads back what reached it, as
// GoogleTest's CaptureStdout does: everything the process writes there in between (C stdio, the
// C++ streams, raw writes, other threads) lands in the file.

#include <memory>
#include <optional>
#include <string>

namespace test_runner::platform {

class DescriptorCapture {
public:
    // Starts capturing the descriptor (1 or 2); nothing where the platform cannot (Windows,
    // whose C runtime's descriptor moves the runner does not see), or when no temporary file
    // could be made.
    static std::optional<DescriptorCapture> start(int descriptor);

    DescriptorCapture(DescriptorCapture&&) noexcept;
    DescriptorCapture& operator=(DescriptorCapture&&) noexcept;
    // Puts the descriptor back if finish was not called.
    ~DescriptorCapture();

    // Flushes C stdio, points the descriptor back where it pointed before start and returns
    // what was written to it meanwhile.
    std::string finish();

    struct State;

private:
    explicit DescriptorCapture(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace test_runner::platform
