#pragma once

#include "test_runner/records/io_error.hpp"
#include "test_runner/records/terminal_output.hpp"

#include <string_view>

namespace test_runner::report {

// The two ways the human-readable reporters write. Every write is flushed before it returns,
// so a line is on screen before the runner handles the next event. Used by the runner's
// thread only; the output must outlive the writer.
// Writes the text and flushes, so that it is on screen when the call returns: the one way
// every report format hands text to its output.
IoResult write_and_flush(TerminalOutput& out, std::string_view text);

class ConsoleWriter {
public:
    ConsoleWriter(TerminalOutput& out, bool use_color) : out_(&out), use_color_(use_color) {}

    // The text unchanged.
    IoResult plain(std::string_view text);
    // The text in the colour when colour is on, reset right after it; else the text alone.
    IoResult colored(std::string_view text, TerminalColor color);

    bool use_color() const { return use_color_; }

private:
    TerminalOutput* out_;
    bool use_color_;
};

} // namespace test_runner::report
