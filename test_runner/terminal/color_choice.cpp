/*
 * Decides whether reports are coloured, from the colour option first and then from what standard
 * output is connected to.
 */
#include "test_runner/terminal/color_choice.hpp"

#include "test_runner/platform/platform.hpp"

namespace test_runner::terminal {

bool is_msys_terminal_pipe(std::string_view pipe_name) {
    const std::size_t backslash = pipe_name.rfind('\\');
    // For "\x\msys-1-pty0" the name tested is "msys-1-pty0"; without a backslash the whole text is
    // tested.
    const std::string_view name =
        backslash == std::string_view::npos ? pipe_name : pipe_name.substr(backslash + 1);
    return (name.starts_with("msys-") || name.starts_with("cygwin-")) && name.contains("-pty");
}

bool is_terminal(bool has_console_mode, const std::optional<std::string>& pipe_name) {
    return has_console_mode || (pipe_name && is_msys_terminal_pipe(*pipe_name));
}

bool stdout_is_terminal() {
    // The short circuit leaves the pipe name unqueried when there is a console mode.
    return platform::stdout_has_console_mode() || is_terminal(false, platform::stdout_pipe_name());
}

bool use_color(const RunOptions& options, const std::function<bool()>& terminal_check) {
    switch (options.color) {
    case ColorChoice::Always:
        return true;
    case ColorChoice::Never:
        return false;
    case ColorChoice::Auto:
        break;
    }
    // With no_capture set, terminal_check is not called.
    return !options.no_capture && terminal_check();
}

bool use_color(const RunOptions& options) { return use_color(options, &stdout_is_terminal); }

} // namespace test_runner::terminal
