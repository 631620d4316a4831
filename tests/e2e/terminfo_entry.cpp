/*
 * Builds a small compiled terminfo entry in memory. The strings are first laid out in a table
 * while their offsets are noted, because the header holds the sizes of both and comes first. After
 * the header follow names, numbers, offsets and table.
 */
#include "tests/e2e/terminfo_entry.hpp"

#include <algorithm>

namespace e2e {

std::string
compiled_terminfo_entry(std::string_view names, const std::vector<std::uint16_t>& numbers,
                        std::initializer_list<std::pair<std::size_t, std::string_view>> strings) {
    std::string bytes;
    const auto put16 = [&](std::uint16_t value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    };
    std::size_t count = 0;
    for (const auto& string : strings) {
        count = std::max(count, string.first + 1);
    }
    // 0xFFFF marks an absent string; a highest index of 360 gives 361 offsets.
    std::vector<std::uint16_t> offsets(count, 0xFFFF);
    std::string table;
    for (const auto& [index, text] : strings) {
        offsets[index] = static_cast<std::uint16_t>(table.size());
        table += text;
        table += '\0';
    }
    put16(0432); // the legacy format's magic number
    put16(static_cast<std::uint16_t>(names.size() + 1));
    put16(0);
    put16(static_cast<std::uint16_t>(numbers.size()));
    put16(static_cast<std::uint16_t>(offsets.size()));
    put16(static_cast<std::uint16_t>(table.size()));
    bytes += names;
    bytes += '\0';
    // The header's 12 bytes are even, so only the names matter: 20 characters and their NUL make
    // 21, which needs one byte of padding.
    if ((names.size() + 1) % 2 != 0) {
        bytes += '\0'; // the numbers start on an even byte
    }
    for (const std::uint16_t number : numbers) {
        put16(number);
    }
    for (const std::uint16_t offset : offsets) {
        put16(offset);
    }
    bytes += table;
    return bytes;
}

} // namespace e2e
