// Feeds arbitrary capability strings and parameters to the expander. Besides crashes and
// sanitizer reports (division, overflow, shifts) it traps on broken properties: every failure
// has a message, output stays within what the input can produce, and the same input with the
// same variables expands the same way.

#include "test_runner/terminal/capability_expansion.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace {

using namespace test_runner::terminal;

void check(bool property) {
    if (!property) {
        __builtin_trap();
    }
}

// The largest output one input byte can produce: a width or precision of 65535 plus a sign.
constexpr std::size_t max_output_per_byte = 65536 + 2;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // First byte: how many parameters follow, four bytes each; the rest is the capability.
    const std::size_t wanted = data[0] % 11U;
    std::size_t offset = 1;
    std::array<std::int32_t, 10> parameters{};
    std::size_t count = 0;
    while (count < wanted && offset + 4 <= size) {
        std::memcpy(&parameters[count], data + offset, 4);
        ++count;
        offset += 4;
    }
    const std::string_view capability(reinterpret_cast<const char*>(data + offset), size - offset);
    const std::span<const std::int32_t> given(parameters.data(), count);

    ExpansionVariables variables;
    const auto first = expand_capability(capability, given, variables);
    if (!first) {
        check(!first.error().empty());
    } else {
        check(first->size() <= capability.size() * max_output_per_byte);
    }
    ExpansionVariables again;
    check(expand_capability(capability, given, again) == first);
    return 0;
}
