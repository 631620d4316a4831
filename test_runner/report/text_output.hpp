#pragma once

#include "test_runner/records/terminal_output.hpp"

#include <string>

namespace test_runner::report {

// An output that keeps what is written, for a document wanted as one text.
class TextOutput final : public TerminalOutput {
public:
    IoResult write(std::string_view bytes) override {
        text += bytes;
        return {};
    }
    IoResult flush() override { return {}; }
    std::expected<bool, IoError> set_foreground(TerminalColor) override { return false; }
    std::expected<bool, IoError> reset() override { return false; }

    std::string text;
};

} // namespace test_runner::report
