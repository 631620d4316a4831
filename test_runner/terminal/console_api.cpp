/*
 * Forwards the console interface to the platform layer and keeps no state, so each call reaches
 * standard output's console directly.
 */
#include "test_runner/terminal/console_api.hpp"

#include "test_runner/platform/platform.hpp"

namespace test_runner::terminal {

std::optional<std::uint16_t> PlatformConsole::attributes() {
    return platform::stdout_console_attributes();
}

void PlatformConsole::set_attributes(std::uint16_t attributes) {
    platform::set_stdout_console_attributes(attributes);
}

} // namespace test_runner::terminal
