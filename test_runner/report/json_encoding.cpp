#include "test_runner/report/json_encoding.hpp"

#include "test_runner/records/utf8.hpp"

#include <array>
#include <charconv>

namespace test_runner::report::json {

namespace {

// For each byte: 0 when it is copied, else the letter after the backslash ('u' for \u00XX).
constexpr std::array<char, 256> make_escape_table() {
    std::array<char, 256> table{};
    for (std::size_t b = 0; b < 0x20; ++b) {
        table[b] = 'u';
    }
    table[0x08] = 'b';
    table[0x09] = 't';
    table[0x0A] = 'n';
    table[0x0C] = 'f';
    table[0x0D] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    table[0x7F] = 'u';
    return table;
}

constexpr std::array<char, 256> escape_table = make_escape_table();
constexpr std::string_view hex_digits = "0123456789abcdef";

// Escapes text that is already valid UTF-8: copies runs of plain bytes in one append each.
void append_escaped_valid(std::string& out, std::string_view text) {
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    while (cursor != end) {
        const char* const run = cursor;
        while (cursor != end && escape_table[static_cast<unsigned char>(*cursor)] == 0) {
            ++cursor;
        }
        out.append(run, cursor);
        if (cursor == end) {
            break;
        }
        const auto byte = static_cast<unsigned char>(*cursor);
        const char letter = escape_table[byte];
        if (letter == 'u') {
            const std::array<char, 6> escape{
                '\\', 'u', '0', '0', hex_digits[byte >> 4], hex_digits[byte & 0x0F]};
            out.append(escape.data(), escape.size());
        } else {
            const std::array<char, 2> escape{'\\', letter};
            out.append(escape.data(), escape.size());
        }
        ++cursor;
    }
}

} // namespace

void append_escaped(std::string& out, std::string_view text) {
    if (is_valid_utf8(text)) {
        append_escaped_valid(out, text);
    } else {
        append_escaped_valid(out, decode_utf8_lossy(text));
    }
}

void append_seconds(std::string& out, Duration duration) {
    // The fixed form of any double fits in 330 characters; durations need far fewer.
    std::array<char, 352> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                            duration_seconds(duration), std::chars_format::fixed);
    out.append(buffer.data(), error == std::errc{} ? end : buffer.data());
}

void append_unsigned(std::string& out, std::uint64_t value) {
    std::array<char, 20> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), error == std::errc{} ? end : buffer.data());
}

} // namespace test_runner::report::json
