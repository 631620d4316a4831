#pragma once

#include "test_runner/records/terminal_output.hpp"

#include <string>

namespace test_support {

// A TerminalOutput that keeps what reporters write; colour changes appear as "<fg N>" and
// "<reset>" so that tests see exactly which words were coloured.
class RecordingOutput : public test_runner::TerminalOutput {
public:
    explicit RecordingOutput(bool colour_capable = true) : colour_capable_(colour_capable) {}

    test_runner::IoResult write(std::string_view bytes) override {
        text += bytes;
        ++writes;
        return {};
    }
    test_runner::IoResult flush() override {
        ++flushes;
        return {};
    }
    std::expected<bool, test_runner::IoError>
    set_foreground(test_runner::TerminalColor c) override {
        if (!colour_capable_) {
            return false;
        }
        text += "<fg " + std::to_string(c) + ">";
        return true;
    }
    std::expected<bool, test_runner::IoError> reset() override {
        if (!colour_capable_) {
            return false;
        }
        text += "<reset>";
        return true;
    }

    std::string text;
    int writes = 0;
    int flushes = 0;

private:
    bool colour_capable_;
};

} // namespace test_support
