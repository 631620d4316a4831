#pragma once

#include <cstdint>
#include <optional>

namespace test_runner::terminal {

// The console services behind standard output that ConsoleTerminal needs; a fake stands in
// for them in tests, so the console logic runs without a Windows console.
class ConsoleApi {
public:
    virtual ~ConsoleApi() = default;

    // The current text attribute word, or nothing when standard output is no console.
    virtual std::optional<std::uint16_t> attributes() = 0;
    // Sets the text attribute word; a failure (no console) is ignored.
    virtual void set_attributes(std::uint16_t attributes) = 0;
};

// The console of the process's standard output.
class PlatformConsole final : public ConsoleApi {
public:
    std::optional<std::uint16_t> attributes() override;
    void set_attributes(std::uint16_t attributes) override;
};

} // namespace test_runner::terminal
