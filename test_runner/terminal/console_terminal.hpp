#pragma once

#include "test_runner/records/terminal_output.hpp"
#include "test_runner/terminal/console_api.hpp"
#include "test_runner/terminal/console_attributes.hpp"
#include "test_runner/terminal/output_sink.hpp"

#include <memory>

namespace test_runner::terminal {

// Colours through the text attributes of the console. The defaults are the colours the
// console showed at creation (white on black when there is no console), and every reset
// returns to them.
class ConsoleTerminal final : public TerminalOutput {
public:
    explicit ConsoleTerminal(
        std::unique_ptr<ConsoleApi> console = std::make_unique<PlatformConsole>(),
        std::unique_ptr<OutputSink> sink = std::make_unique<StdoutSink>());

    IoResult write(std::string_view bytes) override;
    IoResult flush() override;
    // Never fails and always applies.
    std::expected<bool, IoError> set_foreground(TerminalColor color) override;
    // Restores both default colours; never fails.
    std::expected<bool, IoError> reset() override;

    const ConsoleColors& default_colors() const { return defaults_; }
    const ConsoleColors& current_colors() const { return current_; }

private:
    void apply();

    std::unique_ptr<ConsoleApi> console_;
    std::unique_ptr<OutputSink> sink_;
    ConsoleColors defaults_;
    ConsoleColors current_;
};

} // namespace test_runner::terminal
