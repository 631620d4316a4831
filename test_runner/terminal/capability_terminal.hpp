#pragma once

#include "test_runner/records/terminal_output.hpp"
#include "test_runner/terminal/output_sink.hpp"
#include "test_runner/terminal/terminal_description.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace test_runner::terminal {

// Colours through the escape sequences of a terminal capability description.
class CapabilityTerminal final : public TerminalOutput {
public:
    explicit CapabilityTerminal(TerminalDescription description,
                                std::unique_ptr<OutputSink> sink = std::make_unique<StdoutSink>());

    IoResult write(std::string_view bytes) override;
    IoResult flush() override;
    // Writes the expanded "setaf"; bright colours fall back to their base colour when the
    // terminal has fewer than 16.
    std::expected<bool, IoError> set_foreground(TerminalColor color) override;
    // Writes the first of "sgr0", "sgr" and "op" that the description has.
    std::expected<bool, IoError> reset() override;

    // The "colors" number when "setaf" and "setab" are both present, else 0.
    std::uint32_t num_colors() const { return num_colors_; }
    const TerminalDescription& description() const { return description_; }

private:
    std::expected<bool, IoError> write_expanded(const std::string& capability,
                                                std::span<const std::int32_t> parameters);

    TerminalDescription description_;
    std::uint32_t num_colors_;
    std::unique_ptr<OutputSink> sink_;
};

} // namespace test_runner::terminal
