// Feeds arbitrary bytes to the compiled-entry parser. Besides crashes and sanitizer reports it
// traps on broken properties: only known capability names, and an entry that parses the same
// way again; the strings of a parsed entry then go through the expander as colour changes do.

#include "test_runner/terminal/capability_expansion.hpp"
#include "test_runner/terminal/capability_names.hpp"
#include "test_runner/terminal/terminfo_reader.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace test_runner::terminal;

void check(bool property) {
    if (!property) {
        __builtin_trap();
    }
}

template <std::size_t N>
bool known(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto description = parse_description(bytes);
    if (!description) {
        check(!description.error().empty());
        return 0;
    }
    check(!description->names.empty());
    for (const auto& [name, present] : description->booleans) {
        check(present && known(boolean_capability_names, name));
    }
    for (const auto& [name, value] : description->numbers) {
        check(known(number_capability_names, name));
    }
    for (const auto& [name, value] : description->strings) {
        check(known(string_capability_names, name));
        check(value.find('\0') == std::string::npos);
        ExpansionVariables variables;
        const std::array<std::int32_t, 1> colour{2};
        (void)expand_capability(value, colour, variables);
    }
    check(parse_description(bytes) == description);
    return 0;
}
