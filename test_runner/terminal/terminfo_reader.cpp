/*
 * Turns the bytes of a compiled terminfo entry into a TerminalDescription keyed by capability
 * name. One Cursor is passed through the whole parse, so the sections must be taken in file order:
 * magic, five counts, names, booleans, padding, numbers, string offsets, string table. The counts
 * are checked before anything is indexed with them, and the first inconsistency ends the parse
 * with a message. Reading from a path only loads the bytes and passes them to the same parser.
 */
#include "test_runner/terminal/terminfo_reader.hpp"

#include "test_runner/platform/platform.hpp"
#include "test_runner/records/utf8.hpp"
#include "test_runner/terminal/capability_names.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace test_runner::terminal {

namespace {

// Written in octal, as the error message prints an unknown magic. The file holds the low byte
// first, so bytes 1A 01 read as 0x011A, which is 0432.
constexpr std::uint16_t legacy_magic = 0432;
constexpr std::uint16_t extended_numbers_magic = 01036;

constexpr std::uint32_t absent_number = 0xFFFF;
constexpr std::uint16_t absent_string = 0xFFFF;
constexpr std::uint16_t cancelled_string = 0xFFFE;

// An entry's standard part can never be larger than this: the sections are bounded by the
// 16-bit sizes and the capability counts. Reading stops here, so a huge or endless file
// costs nothing.
constexpr std::size_t max_entry_bytes = std::size_t{1} << 17;

constexpr const char* end_of_file_message = "failed to fill whole buffer: unexpected end of file";

// Walks the bytes front to back; every take checks the remaining length first.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : rest_(bytes) {}

    // A take that fails leaves the position unchanged. The returned view points into the caller's
    // bytes, so it is valid only while they are.
    std::optional<std::string_view> take(std::size_t count) {
        if (count > rest_.size()) {
            return std::nullopt;
        }
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return taken;
    }

    // Assembles a little-endian value by starting from the last byte: for 1A 01 the value is first
    // 0x01, then 0x011A. The result has 32 bits, so width must not exceed 4.
    std::optional<std::uint32_t> take_unsigned(std::size_t width) {
        const auto bytes = take(width);
        if (!bytes) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t i = width; i > 0; --i) {
            value = (value << 8) | static_cast<unsigned char>((*bytes)[i - 1]);
        }
        return value;
    }

private:
    std::string_view rest_;
};

std::string octal(std::uint32_t value) {
    std::string digits;
    // The body runs at least once so that zero gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + (value & 7U)));
        value >>= 3;
    } while (value != 0);
    return digits;
}

// Keeps empty pieces: "a||b" gives three names, and an empty text gives one empty name.
std::vector<std::string> split_names(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            names.emplace_back(text.substr(start));
            return names;
        }
        names.emplace_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

struct Counts {
    std::size_t names_size = 0;
    std::size_t booleans = 0;
    std::size_t numbers = 0;
    std::size_t strings = 0;
    std::size_t string_table_size = 0;
};

std::expected<Counts, std::string> read_counts(Cursor& cursor) {
    std::array<std::size_t, 5> values{};
    for (std::size_t& value : values) {
        const auto raw = cursor.take_unsigned(2);
        if (!raw) {
            return std::unexpected(end_of_file_message);
        }
        // The raw value is reinterpreted as signed: 0xFFFF becomes -1 and counts as an empty
        // section, while 0xFFFE becomes -2 and is rejected.
        const auto count = static_cast<std::int16_t>(*raw);
        if (count < -1) {
            return std::unexpected("incompatible file: length fields must be  >= -1");
        }
        value = count == -1 ? 0 : static_cast<std::size_t>(count);
    }
    const Counts counts{values[0], values[1], values[2], values[3], values[4]};
    // The size includes the terminating NUL. Rejecting zero here keeps the later names_size - 1
    // from wrapping around.
    if (counts.names_size == 0) {
        return std::unexpected("incompatible file: names field must be at least 1 byte wide");
    }
    // These three limits keep later indexes inside the capability name tables and the fixed
    // offsets array. A smaller count is fine: the capabilities past it are simply not set.
    if (counts.booleans > boolean_capability_count) {
        return std::unexpected("incompatible file: more booleans than expected");
    }
    if (counts.numbers > number_capability_count) {
        return std::unexpected("incompatible file: more numbers than expected");
    }
    if (counts.strings > string_capability_count) {
        return std::unexpected("incompatible file: more string offsets than expected");
    }
    return counts;
}

std::expected<void, std::string> read_strings(Cursor& cursor, const Counts& counts,
                                              TerminalDescription& description) {
    if (counts.strings == 0) {
        return {};
    }
    std::array<std::uint16_t, string_capability_count> offsets{};
    for (std::size_t i = 0; i < counts.strings; ++i) {
        const auto offset = cursor.take_unsigned(2);
        if (!offset) {
            return std::unexpected(end_of_file_message);
        }
        offsets[i] = static_cast<std::uint16_t>(*offset);
    }
    // The table follows all the offsets, so no string can be resolved until every offset has been
    // read.
    const auto table = cursor.take(counts.string_table_size);
    if (!table) {
        return std::unexpected(end_of_file_message);
    }
    for (std::size_t i = 0; i < counts.strings; ++i) {
        const std::string name(string_capability_names[i]);
        if (offsets[i] == absent_string) {
            continue;
        }
        // A cancelled capability is stored as an empty string, whereas an absent one gets no key,
        // so a lookup can tell them apart.
        if (offsets[i] == cancelled_string) {
            description.strings[name] = std::string();
            continue;
        }
        if (offsets[i] >= table->size()) {
            return std::unexpected("invalid file: string offset beyond string_table");
        }
        // Offsets count from the start of the table, and the search for the NUL cannot leave it.
        // With the table "ab\0cd\0", offset 3 finds the NUL at 5 and gives "cd"; offset 4 gives
        // "d", so entries may share a tail.
        const std::size_t end = table->find('\0', offsets[i]);
        if (end == std::string_view::npos) {
            return std::unexpected("invalid file: missing NUL in string_table");
        }
        description.strings[name] = std::string(table->substr(offsets[i], end - offsets[i]));
    }
    return {};
}

} // namespace

std::expected<TerminalDescription, std::string> parse_description(std::string_view bytes) {
    Cursor cursor(bytes);
    const auto magic = cursor.take_unsigned(2);
    if (!magic) {
        return std::unexpected(end_of_file_message);
    }
    if (*magic != legacy_magic && *magic != extended_numbers_magic) {
        return std::unexpected("invalid magic number, found " + octal(*magic));
    }
    // The magic decides only the width of the numbers; counts and string offsets take two bytes in
    // both formats.
    const std::size_t number_width = *magic == legacy_magic ? 2 : 4;

    const auto counts = read_counts(cursor);
    if (!counts) {
        return std::unexpected(counts.error());
    }

    TerminalDescription description;
    // The terminator is left out here and taken separately below, so that it does not end up in
    // the last name.
    const auto names = cursor.take(counts->names_size - 1);
    if (!names) {
        return std::unexpected(end_of_file_message);
    }
    if (!is_valid_utf8(*names)) {
        return std::unexpected("input not utf-8");
    }
    description.names = split_names(*names);
    const auto terminator = cursor.take(1);
    if (!terminator) {
        return std::unexpected(end_of_file_message);
    }
    if ((*terminator)[0] != '\0') {
        return std::unexpected("incompatible file: missing null terminator for names section");
    }

    const auto booleans = cursor.take(counts->booleans);
    if (!booleans) {
        return std::unexpected(end_of_file_message);
    }
    for (std::size_t i = 0; i < booleans->size(); ++i) {
        // Only the byte 1 sets a capability; any other value leaves it out of the map, the same as
        // absent.
        if ((*booleans)[i] == 1) {
            description.booleans[std::string(boolean_capability_names[i])] = true;
        }
    }
    // Numbers start at an even offset. The magic and counts fill 12 bytes, so only the next two
    // sections matter: 5 name bytes and 2 booleans make 7, and one padding byte is consumed by the
    // take in this condition.
    if ((counts->names_size + counts->booleans) % 2 != 0 && !cursor.take(1)) {
        return std::unexpected(end_of_file_message);
    }

    for (std::size_t i = 0; i < counts->numbers; ++i) {
        const auto value = cursor.take_unsigned(number_width);
        if (!value) {
            return std::unexpected(end_of_file_message);
        }
        // 0xFFFF marks an absent number in both widths.
        if (*value != absent_number) {
            description.numbers[std::string(number_capability_names[i])] = *value;
        }
    }

    if (auto strings = read_strings(cursor, *counts, description); !strings) {
        return std::unexpected(strings.error());
    }
    return description;
}

std::expected<TerminalDescription, std::string>
read_description(const std::filesystem::path& path) {
    // Only a regular file, checked on the opened file: a FIFO or a device named like an entry
    // would block or never end.
    const std::u8string utf8 = path.u8string();
    // The path is passed as UTF-8 bytes, copied from char8_t to char one by one without
    // conversion.
    auto bytes =
        platform::read_regular_file(std::string(utf8.begin(), utf8.end()), max_entry_bytes);
    if (!bytes) {
        return std::unexpected(std::move(bytes.error().message));
    }
    // Names and strings are copied during parsing, so the description outlives these bytes.
    return parse_description(*bytes);
}

} // namespace test_runner::terminal
