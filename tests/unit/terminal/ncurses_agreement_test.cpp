// Our expansion against ncurses' own, for terminal types of the system's database: tput
// expands "setaf" and "sgr" with ncurses' tparm, so their bytes must be ours exactly.

#include "test_runner/terminal/capability_expansion.hpp"
#include "test_runner/terminal/terminfo_finder.hpp"
#include "test_runner/terminal/terminfo_reader.hpp"

#include "terminal_test_support.hpp"

#include <gtest/gtest.h>

namespace {

using namespace terminal_test;
using test_runner::terminal::expand_capability;
using test_runner::terminal::ExpansionVariables;
using test_runner::terminal::find_description;
using test_runner::terminal::read_description;

// The test passes over types that have no description on this machine, so the list can name more
// than one system installs.
constexpr std::string_view terminal_types[] = {
    "xterm",         "xterm-256color", "xterm-direct",
    "xterm-16color", "screen",         "screen-256color",
    "tmux-256color", "linux",          "vt100",
    "vt220",         "ansi",           "rxvt-unicode",
    "putty",         "konsole",        "alacritty",
    "kitty",         "st-256color",    "cygwin",
    "mintty",        "ms-terminal",    "dg+color",
    "d220",          "wy350",          "nsterm",
    "iterm2",        "hpterm-color",   "aixterm",
    "cons25",        "sun-color",      "Eterm",
};

// tput hands its output to tputs, which turns delays such as $<2> into time, not bytes.
std::string without_padding(std::string bytes) {
    std::size_t start = 0;
    // For "a$<2>b" the search stops at 1, the ">" is at 4 and the first character outside the
    // delay alphabet is that same ">", so four characters go and "ab" is left. start stays where
    // it is, so a second delay directly behind is found too.
    while ((start = bytes.find("$<", start)) != std::string::npos) {
        const std::size_t end = bytes.find('>', start);
        const bool delay =
            end != std::string::npos && bytes.find_first_not_of("0123456789.*/", start + 2) == end;
        if (delay) {
            bytes.erase(start, end - start + 1);
        } else {
            // Text that only looks like a delay stays in the output; without this step the search
            // would find the same "$<" again and never end.
            start += 2;
        }
    }
    return bytes;
}

// Each call runs the program in a shell and overwrites one output file, so calls on the same
// directory must follow one another. The exit status is dropped: a failed run shows only through
// the bytes it leaves.
std::string tput(const fs::path& program, const TempDir& temp, std::string_view arguments) {
    const fs::path output = temp.path() / "tput.out";
    const std::string command =
        quoted(program) + " " + std::string(arguments) + " > " + quoted(output) + " 2>/dev/null";
    (void)std::system(command.c_str());
    return read_file(output);
}

TEST(NcursesAgreement, SetafAndSgrExpandAsNcursesDoes) {
    const auto program = find_program("tput");
    if (!program) {
        GTEST_SKIP() << "ncurses' tput is not installed";
    }
    const TempDir temp;
    int compared = 0;
    for (const std::string_view name : terminal_types) {
        // The process's own variables are used because tput inherits them, so TERMINFO and
        // TERMINFO_DIRS steer both searches.
        const auto path = find_description(name, process_environment(), std::nullopt);
        if (!path) {
            continue;
        }
        const auto description = read_description(*path);
        ASSERT_TRUE(description.has_value()) << name << ": " << description.error();
        const std::string type = "-T" + std::string(name);
        const auto& strings = description->strings;
        if (const auto setaf = strings.find("setaf"); setaf != strings.end()) {
            // In xterm-256color these reach the three branches of setaf: 2 gives "32", 10 gives
            // "92" and 196 gives "38;5;196".
            for (const std::int32_t color : {1, 2, 3, 10, 196}) {
                // A new set for each expansion matches tput, which starts as a new process each
                // time and carries nothing over.
                ExpansionVariables variables;
                const std::array parameters{color};
                const auto ours = expand_capability(setaf->second, parameters, variables);
                ASSERT_TRUE(ours.has_value()) << name << ": " << ours.error();
                EXPECT_EQ(without_padding(*ours),
                          tput(*program, temp, type + " setaf " + std::to_string(color)))
                    << name << " setaf " << color;
                ++compared;
            }
        }
        if (const auto sgr = strings.find("sgr"); sgr != strings.end()) {
            ExpansionVariables variables;
            // No parameters are given here while tput gets nine zeros, so the bytes agree only if
            // missing parameters count as zero.
            const auto ours = expand_capability(sgr->second, {}, variables);
            ASSERT_TRUE(ours.has_value()) << name << ": " << ours.error();
            EXPECT_EQ(without_padding(*ours), tput(*program, temp, type + " sgr 0 0 0 0 0 0 0 0 0"))
                << name << " sgr";
            ++compared;
        }
        // tput writes parameterless strings as they are; without a "%" that is their expansion.
        for (const char* capability : {"sgr0", "op"}) {
            const auto found = strings.find(capability);
            if (found == strings.end() || found->second.find('%') != std::string::npos) {
                continue;
            }
            ExpansionVariables variables;
            const auto ours = expand_capability(found->second, {}, variables);
            ASSERT_TRUE(ours.has_value()) << name << ": " << ours.error();
            EXPECT_EQ(without_padding(*ours), tput(*program, temp, type + " " + capability))
                << name << " " << capability;
            ++compared;
        }
    }
    // Without this, a machine with no matching entry would report a pass although nothing was
    // checked.
    if (compared == 0) {
        GTEST_SKIP() << "none of the terminal types is in the system's database";
    }
}

} // namespace
