#pragma once

#include "test_runner/records/terminal_output.hpp"
#include "test_runner/terminal/output_sink.hpp"

#include <memory>

namespace test_runner::terminal {

// Standard output without colour: where there is no console whose attributes could be set.
class PlainTerminal final : public TerminalOutput {
public:
    explicit PlainTerminal(std::unique_ptr<OutputSink> sink = std::make_unique<StdoutSink>())
        : sink_(std::move(sink)) {}

    IoResult write(std::string_view bytes) override { return sink_->write(bytes); }
    IoResult flush() override { return sink_->flush(); }
    std::expected<bool, IoError> set_foreground(TerminalColor) override { return false; }
    std::expected<bool, IoError> reset() override { return false; }

private:
    std::unique_ptr<OutputSink> sink_;
};

} // namespace test_runner::terminal
