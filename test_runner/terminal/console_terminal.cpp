#include "test_runner/terminal/console_terminal.hpp"

namespace test_runner::terminal {

namespace {

ConsoleColors initial_colors(ConsoleApi& console) {
    const auto attributes = console.attributes();
    return attributes ? colors_of_attributes(*attributes) : ConsoleColors{7, 0};
}

} // namespace

ConsoleTerminal::ConsoleTerminal(std::unique_ptr<ConsoleApi> console,
                                 std::unique_ptr<OutputSink> sink)
    : console_(std::move(console)), sink_(std::move(sink)), defaults_(initial_colors(*console_)),
      current_(defaults_) {}

IoResult ConsoleTerminal::write(std::string_view bytes) { return sink_->write(bytes); }

IoResult ConsoleTerminal::flush() { return sink_->flush(); }

std::expected<bool, IoError> ConsoleTerminal::set_foreground(TerminalColor color) {
    current_.foreground = color;
    apply();
    return true;
}

std::expected<bool, IoError> ConsoleTerminal::reset() {
    current_ = defaults_;
    apply();
    return true;
}

void ConsoleTerminal::apply() {
    // Text written before the change keeps the colours it was written under. A flush error
    // is ignored: a colour change never fails.
    (void)sink_->flush();
    console_->set_attributes(attribute_word(current_));
}

} // namespace test_runner::terminal
