#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test_runner::terminal {

// One parsed terminal capability entry. Maps are keyed by terminfo short name and compare
// transparently, so lookups take a string_view.
struct TerminalDescription {
    std::vector<std::string> names;
    std::map<std::string, bool, std::less<>> booleans;         // present capabilities only
    std::map<std::string, std::uint32_t, std::less<>> numbers; // present capabilities only
    std::map<std::string, std::string, std::less<>> strings;   // bytes; may be empty

    friend bool operator==(const TerminalDescription&, const TerminalDescription&) = default;
};

} // namespace test_runner::terminal
