#pragma once

#include "test_runner/records/io_error.hpp"

#include <string_view>

namespace test_runner::terminal {

// Where a terminal output's bytes go: standard output in the runner, a buffer in tests.
class OutputSink {
public:
    virtual ~OutputSink() = default;

    // Writes all of the bytes.
    virtual IoResult write(std::string_view bytes) = 0;
    // Pushes written bytes to the device.
    virtual IoResult flush() = 0;
};

// Standard output with no buffer in between: one system write per call, so flush has
// nothing left to push.
class StdoutSink final : public OutputSink {
public:
    IoResult write(std::string_view bytes) override;
    IoResult flush() override { return {}; }
};

} // namespace test_runner::terminal
