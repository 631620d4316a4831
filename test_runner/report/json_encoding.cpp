#include "test_runner/report/json_encoding.hpp"

#include "test_runner/records/utf8.hpp"

#include <algorithm>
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

// Input bytes escaped per step, and the most output one input byte can need (\u00XX).
constexpr std::size_t chunk_size = 4096;
constexpr std::size_t max_escape_length = 6;

// Escapes a piece of valid UTF-8 into room made beforehand; returns the end of the output.
char* escape_into(std::string_view text, char* out) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char letter = escape_table[byte];
        if (letter == 0) {
            *out++ = c;
            continue;
        }
        *out++ = '\\';
        *out++ = letter;
        if (letter == 'u') {
            *out++ = '0';
            *out++ = '0';
            *out++ = hex_digits[byte >> 4];
            *out++ = hex_digits[byte & 0x0F];
        }
    }
    return out;
}

// Escapes chunk by chunk, each into room for its worst case, so that the loop above writes
// through a plain pointer instead of growing the string piece by piece.
void append_escaped_valid(std::string& out, std::string_view text) {
    // Room for text with a few escapes and for the last chunk's worst case, so that a long
    // text is not moved again just before its end.
    out.reserve(out.size() + text.size() + text.size() / 8 +
                std::min(text.size(), chunk_size) * max_escape_length);
    for (std::size_t at = 0; at < text.size(); at += chunk_size) {
        const std::string_view chunk = text.substr(at, chunk_size);
        const std::size_t start = out.size();
        out.resize_and_overwrite(
            start + chunk.size() * max_escape_length, [&](char* data, std::size_t) {
                return static_cast<std::size_t>(escape_into(chunk, data + start) - data);
            });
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
