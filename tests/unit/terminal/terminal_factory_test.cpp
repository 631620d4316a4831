/*
 * Checks which kind of terminal the factory picks from TERM, MSYSCON, the terminfo files and the
 * console services, and which bytes that terminal then writes. Each test builds a TerminalSetting
 * with an injected environment, moves it into the factory, finds the result's class by
 * dynamic_cast and sends calls through it. The sink appends to a string owned by the test, which
 * therefore has to outlive the terminal.
 */
#include "test_runner/terminal/terminal_factory.hpp"

#include "test_runner/terminal/capability_terminal.hpp"
#include "test_runner/terminal/console_terminal.hpp"
#include "test_runner/terminal/plain_terminal.hpp"

#include "terminal_test_support.hpp"

#include <gtest/gtest.h>

namespace {

using namespace terminal_test;
using test_runner::TerminalOutput;
using test_runner::terminal::CapabilityTerminal;
using test_runner::terminal::ConsoleApi;
using test_runner::terminal::ConsoleTerminal;
using test_runner::terminal::make_terminal_output;
using test_runner::terminal::PlainTerminal;
using test_runner::terminal::TerminalSetting;

// Reports no attributes and ignores changes, so the console cases need no real console and expect
// just "ok" in the sink.
class SilentConsole final : public ConsoleApi {
public:
    std::optional<std::uint16_t> attributes() override { return std::nullopt; }
    void set_attributes(std::uint16_t) override {}
};

enum class Kind { Capability, Console, Plain };

Kind kind_of(const TerminalOutput& output) {
    if (dynamic_cast<const CapabilityTerminal*>(&output) != nullptr) {
        return Kind::Capability;
    }
    if (dynamic_cast<const ConsoleTerminal*>(&output) != nullptr) {
        return Kind::Console;
    }
    // Reached only when both casts failed, so a class outside the three is reported as a failure
    // instead of passing for plain.
    EXPECT_NE(dynamic_cast<const PlainTerminal*>(&output), nullptr);
    return Kind::Plain;
}

// What a reporter writes for one coloured word.
std::string coloured_ok(TerminalOutput& output, const std::string& bytes) {
    EXPECT_TRUE(output.set_foreground(2).has_value());
    EXPECT_TRUE(output.write("ok").has_value());
    EXPECT_TRUE(output.reset().has_value());
    EXPECT_TRUE(output.flush().has_value());
    // This is the string behind the output's sink, copied after the flush so that nothing held
    // back is missed.
    return bytes;
}

TEST(TerminalFactory, FollowsTheCreationSteps) {
    const TempDir temp;
    const fs::path database = temp.path() / "terminfo";
    write_file(database / "g" / "good", entry_with(8, {{sgr0_position, "<sgr0>"},
                                                       {setaf_position, "<fg%p1%d>"},
                                                       {setab_position, "<bg%p1%d>"}})
                                            .bytes());
    // The file lies where the finder looks, but it does not parse; such cases must end like those
    // with a missing entry.
    write_file(database / "b" / "broken", "not a compiled entry");

    struct Case {
        const char* what;
        std::optional<std::string> term;
        std::optional<std::string> msyscon;
        bool console;
        Kind kind;
        std::string bytes;
    };
    const std::string msys = "\x1b[32mok\x1b[0m";
    // A usable entry wins over everything else. Failing that, a TERM that is set, even to an empty
    // string, together with exactly "mintty.exe" gives the fixed msys sequences, ahead of the
    // console. "Mintty.exe" or an unset TERM falls through to the console, and without one to
    // plain output.
    const std::vector<Case> cases = {
        {"found", "good", std::nullopt, true, Kind::Capability, "<fg2>ok<sgr0>"},
        {"found in mintty", "good", "mintty.exe", true, Kind::Capability, "<fg2>ok<sgr0>"},
        {"missing in mintty", "missing", "mintty.exe", true, Kind::Capability, msys},
        {"malformed in mintty", "broken", "mintty.exe", false, Kind::Capability, msys},
        {"empty in mintty", "", "mintty.exe", false, Kind::Capability, msys},
        {"missing", "missing", std::nullopt, true, Kind::Console, "ok"},
        {"malformed", "broken", std::nullopt, true, Kind::Console, "ok"},
        {"other MSYSCON", "missing", "Mintty.exe", true, Kind::Console, "ok"},
        {"MSYSCON without TERM", std::nullopt, "mintty.exe", true, Kind::Console, "ok"},
        {"no TERM", std::nullopt, std::nullopt, true, Kind::Console, "ok"},
        {"no console services", "missing", std::nullopt, false, Kind::Plain, "ok"},
    };
    for (const auto& c : cases) {
        // Setting TERMINFO_DIRS too keeps the system's directories out of the search, so the
        // outcome depends on this temporary database alone.
        std::map<std::string, std::string> variables = {{"TERMINFO", database.string()},
                                                        {"TERMINFO_DIRS", database.string()}};
        if (c.term) {
            variables["TERM"] = *c.term;
        }
        if (c.msyscon) {
            variables["MSYSCON"] = *c.msyscon;
        }
        std::string bytes;
        TerminalSetting setting;
        setting.environment = environment_of(variables);
        if (c.console) {
            setting.console = std::make_unique<SilentConsole>();
        }
        setting.sink = std::make_unique<RecordingSink>(bytes);
        const auto output = make_terminal_output(std::move(setting));
        EXPECT_EQ(kind_of(*output), c.kind) << c.what;
        EXPECT_EQ(coloured_ok(*output, bytes), c.bytes) << c.what;
    }
}

TEST(TerminalFactory, ReadsTheHomeDirectoryEntry) {
    const TempDir temp;
    write_file(temp.path() / ".terminfo" / "h" / "home-term",
               entry_with(8, {{sgr0_position, "R"}}).bytes());
    std::string bytes;
    TerminalSetting setting;
    setting.environment = environment_of({{"TERM", "home-term"}});
    // With neither TERMINFO nor TERMINFO_DIRS set, .terminfo below this directory is searched
    // before the system's defaults.
    setting.home = temp.path().string();
    setting.sink = std::make_unique<RecordingSink>(bytes);
    const auto output = make_terminal_output(std::move(setting));
    ASSERT_EQ(kind_of(*output), Kind::Capability);
    // The entry has no setaf, so the call succeeds with false and writes nothing; reset finds sgr0
    // and yields true, which leaves "R" as the sole output.
    EXPECT_EQ(output->set_foreground(2), false);
    EXPECT_EQ(output->reset(), true);
    EXPECT_EQ(bytes, "R");
}

} // namespace
