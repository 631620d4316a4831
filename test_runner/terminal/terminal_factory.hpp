#pragma once

#include "test_runner/records/terminal_output.hpp"
#include "test_runner/terminal/console_api.hpp"
#include "test_runner/terminal/held_stdout.hpp"
#include "test_runner/terminal/output_sink.hpp"
#include "test_runner/terminal/terminfo_finder.hpp"

#include <memory>
#include <optional>
#include <string>

namespace test_runner::terminal {

// What choosing an output looks at; injected so that tests choose without the process's own
// environment, files or console.
struct TerminalSetting {
    EnvironmentLookup environment;
    std::optional<std::string> home;
    // The console to colour when no description applies; without one (no Windows console
    // services) the output is plain text.
    std::unique_ptr<ConsoleApi> console;
    std::unique_ptr<OutputSink> sink;
};

// The output for this run: a CapabilityTerminal with the description TERM names; failing
// that, inside mintty (MSYSCON is exactly "mintty.exe"), one with the built-in description;
// otherwise the console. A missing or malformed description is never reported.
std::unique_ptr<TerminalOutput> make_terminal_output(TerminalSetting setting);

// The same for the process's own environment, home directory, console and standard output;
// with held, into it, except where colours are set on a console (a colour set between held
// bytes would apply to bytes written before it).
std::unique_ptr<TerminalOutput> make_terminal_output(HeldStdout* held = nullptr);

// Standard output for a report that never changes colours. Every variant writes text the same
// way, so which one the rules above would choose cannot show: none is looked up, and no
// terminal description is read. With held, the text goes into it.
std::unique_ptr<TerminalOutput> make_plain_output(HeldStdout* held = nullptr);

} // namespace test_runner::terminal
