/*
 * Chooses how reports are coloured on standard output. With TERM set, a readable description wins,
 * then the built-in one under mintty; otherwise a supplied console is used, and plain output comes
 * last. The overload taking a HeldStdout fills a setting from the process and passes it to the one
 * that chooses, while make_plain_output() skips the choice.
 */
#include "test_runner/terminal/terminal_factory.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/terminal/builtin_description.hpp"
#include "test_runner/terminal/capability_terminal.hpp"
#include "test_runner/terminal/console_terminal.hpp"
#include "test_runner/terminal/plain_terminal.hpp"
#include "test_runner/terminal/terminfo_reader.hpp"

namespace test_runner::terminal {

namespace {

// An entry that is not found and one that cannot be read both give nothing, so the caller moves on
// to its next choice.
std::optional<TerminalDescription> description_for(const std::string& term,
                                                   const TerminalSetting& setting) {
    const auto path = find_description(term, setting.environment, setting.home);
    if (!path) {
        return std::nullopt;
    }
    auto description = read_description(*path);
    if (!description) {
        return std::nullopt;
    }
    return std::move(*description);
}

} // namespace

std::unique_ptr<TerminalOutput> make_terminal_output(TerminalSetting setting) {
    if (const auto term = setting.environment("TERM")) {
        if (auto description = description_for(*term, setting)) {
            return std::make_unique<CapabilityTerminal>(std::move(*description),
                                                        std::move(setting.sink));
        }
        // An unset MSYSCON compares unequal, so control falls through to the console or plain
        // output.
        if (setting.environment("MSYSCON") == "mintty.exe") {
            return std::make_unique<CapabilityTerminal>(msys_builtin_description(),
                                                        std::move(setting.sink));
        }
    }
    if (setting.console) {
        return std::make_unique<ConsoleTerminal>(std::move(setting.console),
                                                 std::move(setting.sink));
    }
    return std::make_unique<PlainTerminal>(std::move(setting.sink));
}

namespace {

std::unique_ptr<OutputSink> stdout_sink(HeldStdout* held) {
    if (held != nullptr) {
        return std::make_unique<HeldStdoutSink>(*held);
    }
    return std::make_unique<StdoutSink>();
}

} // namespace

std::unique_ptr<TerminalOutput> make_terminal_output(HeldStdout* held) {
    TerminalSetting setting;
    setting.environment = [](std::string_view name) {
        return platform::env_text(std::string(name).c_str());
    };
    setting.home = platform::home_directory();
#ifdef _WIN32
    setting.console = std::make_unique<PlatformConsole>();
    // ConsoleTerminal flushes its sink before changing attributes, but HeldStdoutSink's flush
    // leaves bytes held, so held text would appear in a later colour.
    held = nullptr;
#endif
    setting.sink = stdout_sink(held);
    return make_terminal_output(std::move(setting));
}

std::unique_ptr<TerminalOutput> make_plain_output(HeldStdout* held) {
    return std::make_unique<PlainTerminal>(stdout_sink(held));
}

} // namespace test_runner::terminal
