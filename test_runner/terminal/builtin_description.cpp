/*
 * Builds by hand a description with eight colours whose setaf and setab take a colour number:
 * setaf with 1 expands to ESC[31m.
 */
#include "test_runner/terminal/builtin_description.hpp"

namespace test_runner::terminal {

TerminalDescription msys_builtin_description() {
    TerminalDescription description;
    description.names = {"cygwin"};
    description.numbers = {{"colors", 8}};
    description.strings = {
        {"sgr0", "\x1b[0m"},
        {"bold", "\x1b[1m"},
        {"setaf", "\x1b[3%p1%dm"},
        {"setab", "\x1b[4%p1%dm"},
    };
    return description;
}

} // namespace test_runner::terminal
