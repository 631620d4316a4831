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
    // Starts capturing the descriptor (1 or 2); nothing when no temporary file could be made or
    // the descriptor could not be copied.
    static std::optional<DescriptorCapture> start(int descriptor);

    DescriptorCapture(DescriptorCapture&&) noexcept;
    DescriptorCapture& operator=(DescriptorCapture&&) noexcept;
    // Puts the descriptor back if finish was not called.
    ~DescriptorCapture();

    // Flushes C stdio, points the descriptor back where it pointed before start and returns
    // what was written to it meanwhile.
    std::string finish();

    struct State {
        int descriptor = -1;
        int saved = -1; // where the descriptor pointed before
        int file = -1;  // the temporary file, gone once it is closed
    };

private:
    explicit DescriptorCapture(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

namespace detail {
// What the capture asks of the system, in each one's own calls (descriptor_capture_*.cpp).
int anonymous_temporary_file();
int copy_descriptor(int descriptor);
void move_descriptor(int from, int to);
void close_descriptor(int descriptor);
std::string read_from_start(int file);
} // namespace detail

} // namespace test_runner::platform
