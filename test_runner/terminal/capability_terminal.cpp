/*
 * Turns colour requests into escape sequences taken from a terminal description and passes them,
 * like plain text, to one sink. Both set_foreground and reset look up a capability by name and
 * hand it to write_expanded, which expands it and writes the bytes. False means that the
 * description offers nothing suitable and nothing was written; an error means that expansion or
 * the write failed.
 */
#include "test_runner/terminal/capability_terminal.hpp"

#include "test_runner/terminal/capability_expansion.hpp"

#include <array>

namespace test_runner::terminal {

namespace {

std::uint32_t colors_of(const TerminalDescription& description) {
    const auto colors = description.numbers.find("colors");
    if (colors == description.numbers.end() || !description.strings.contains("setaf") ||
        !description.strings.contains("setab")) {
        return 0;
    }
    return colors->second;
}

} // namespace

// num_colors_ reads the member description_, not the moved-from parameter, so description_ must
// stay declared before it.
CapabilityTerminal::CapabilityTerminal(TerminalDescription description,
                                       std::unique_ptr<OutputSink> sink)
    : description_(std::move(description)), num_colors_(colors_of(description_)),
      sink_(std::move(sink)) {}

IoResult CapabilityTerminal::write(std::string_view bytes) { return sink_->write(bytes); }

IoResult CapabilityTerminal::flush() { return sink_->flush(); }

std::expected<bool, IoError> CapabilityTerminal::set_foreground(TerminalColor color) {
    // With 8 colours, 12 becomes 4; with 16 it stays 12.
    if (color >= 8 && color < 16 && color >= num_colors_) {
        color -= 8;
    }
    const auto setaf = description_.strings.find("setaf");
    if (color >= num_colors_ || setaf == description_.strings.end()) {
        return false;
    }
    const std::array parameters{static_cast<std::int32_t>(color)};
    return write_expanded(setaf->second, parameters);
}

std::expected<bool, IoError> CapabilityTerminal::reset() {
    // "sgr" is expanded without parameters, so each of them counts as 0.
    for (const std::string_view name : {"sgr0", "sgr", "op"}) {
        const auto capability = description_.strings.find(name);
        if (capability != description_.strings.end()) {
            return write_expanded(capability->second, {});
        }
    }
    return false;
}

std::expected<bool, IoError>
CapabilityTerminal::write_expanded(const std::string& capability,
                                   std::span<const std::int32_t> parameters) {
    ExpansionVariables variables;
    const auto bytes = expand_capability(capability, parameters, variables);
    // A malformed capability becomes InvalidData before any byte reaches the sink.
    if (!bytes) {
        return std::unexpected(IoError{IoErrorKind::InvalidData, bytes.error()});
    }
    if (auto written = sink_->write(*bytes); !written) {
        return std::unexpected(written.error());
    }
    return true;
}

} // namespace test_runner::terminal
