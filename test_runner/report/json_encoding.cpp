#include "test_runner/report/json_encoding.hpp"

#include "test_runner/records/byte_scan.hpp"
#include "test_runner/platform/large_buffer.hpp"
#include "test_runner/records/utf8.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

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
constexpr std::size_t chunk_size = 16384;
constexpr std::size_t max_escape_length = 6;
// A character started near a chunk's end is finished in that chunk (its bytes past the end),
// and the bulk copy may write a little past what it copies.
constexpr std::size_t chunk_overrun = 3 + scan::copy_overrun;

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The bytes that are not simply copied: those escaped, and those that start or continue a
// multi-byte sequence, which is copied when it is well formed and replaced otherwise.
using Special = scan::ByteSet<0x20, '"', '\\', 0x7F>;

// Escapes text from i up to end (or up to three bytes past it, to finish a character) into
// room made beforehand, copying the runs between special bytes in bulk; returns the end of the
// output and leaves position where it stopped. (Works on a local copy of the position: a
// store through a char pointer could alias a referenced one and force a reload per byte.)
struct Written {
    std::size_t consumed; // input bytes
    char* out;            // the end of the output
};

// Writes the escape of the special byte at i, or the character it starts. (Takes and returns
// the output pointer by value: stores through a char pointer could alias a referenced one.)
Written put_special(std::string_view text, std::size_t i, char* out) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
        const std::string_view rest = text.substr(i);
        if (const std::size_t length = utf8_sequence_length(rest); length != 0) {
            std::memcpy(out, rest.data(), length);
            return {length, out + length};
        }
        std::memcpy(out, replacement_character.data(), replacement_character.size());
        return {utf8_invalid_subpart_length(rest), out + replacement_character.size()};
    }
    const char letter = escape_table[byte];
    out[0] = '\\';
    out[1] = letter;
    if (letter != 'u') {
        return {1, out + 2};
    }
    out[2] = '0';
    out[3] = '0';
    out[4] = hex_digits[byte >> 4];
    out[5] = hex_digits[byte & 0x0F];
    return {1, out + 6};
}

#if defined(TEST_RUNNER_VECTOR_SCAN)
// The bulk of a chunk, 64 bytes at a time: one mask of the special bytes per block, whose
// bits are then taken one by one, so that the stops inside a block do not wait for one
// another. Stops where fewer than 80 bytes are left before end (the copies read ahead).
std::size_t escape_blocks(std::string_view text, std::size_t i, std::size_t end, char*& cursor) {
    char* out = cursor; // a local copy, which stores through char pointers cannot alias
    {
        while (i + 80 <= end) {
            const std::size_t block = i;
            std::uint64_t mask = scan::block_mask<Special>(text.data() + block);
            while (mask != 0) {
                const std::size_t stop = block + static_cast<std::size_t>(std::countr_zero(mask));
                if (stop >= i) {
                    scan::copy_short(out, text.data() + i, stop - i);
                    out += stop - i;
                    const Written w = put_special(text, stop, out);
                    i = stop + w.consumed;
                    out = w.out;
                }
                mask &= mask - 1; // bits of bytes a character took are skipped by stop < i
            }
            if (i < block + 64) {
                scan::copy_short(out, text.data() + i, block + 64 - i);
                out += block + 64 - i;
                i = block + 64;
            }
        }
    }
    cursor = out;
    return i;
}
#endif

char* escape_into(std::string_view text, std::size_t& position, std::size_t end, char* out) {
#if defined(TEST_RUNNER_VECTOR_SCAN)
    std::size_t i = escape_blocks(text, position, end, out);
#else
    std::size_t i = position;
#endif
    while (true) {
        i = scan::copy_until<Special>(text.data(), i, end, out);
        if (i >= end) {
            position = i;
            return out;
        }
        const Written w = put_special(text, i, out);
        i += w.consumed;
        out = w.out;
    }
}

} // namespace

void append_escaped(std::string& out, std::string_view text) {
    // Room for text with a few escapes and for the last chunk's worst case, so that a long
    // text is not moved again just before its end.
    reserve_for_filling(out, out.size() + text.size() + text.size() / 8 +
                                 std::min(text.size(), chunk_size) * max_escape_length +
                                 chunk_overrun);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = std::min(text.size(), i + chunk_size);
        const std::size_t start = out.size();
        out.resize_and_overwrite(
            start + (end - i) * max_escape_length + chunk_overrun, [&](char* data, std::size_t) {
                return static_cast<std::size_t>(escape_into(text, i, end, data + start) - data);
            });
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
