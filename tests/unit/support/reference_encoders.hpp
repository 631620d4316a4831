#pragma once

// The encoders as they were before they scanned many bytes at a time: one byte per step, the
// text decoded as UTF-8 in a pass of its own first. Kept as the reference that the faster
// encoders must agree with byte for byte (tests) and as the baseline they are timed against
// (benchmarks).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "test_runner/records/utf8.hpp"

namespace reference {

namespace utf8_detail {
using namespace test_runner;
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Bytes of the maximal subpart of an ill-formed sequence at the start of bytes (at least 1).
inline std::size_t invalid_prefix_length(std::string_view bytes) {
    const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(bytes[0]));
    return lead.length == 0 ? 1 : utf8_valid_prefix(bytes, lead);
}

// Length of the leading run of ASCII bytes, eight at a time while no byte has its high bit.
inline std::size_t ascii_run(std::string_view bytes) {
    std::size_t i = 0;
    while (i + 8 <= bytes.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) {
            break;
        }
        i += 8;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) {
        ++i;
    }
    return i;
}

inline bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t ascii = ascii_run(bytes);
        bytes.remove_prefix(ascii);
        if (bytes.empty()) {
            break;
        }
        const std::size_t length = utf8_sequence_length(bytes);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

inline std::string decode_utf8_lossy(std::string_view bytes) {
    std::string text;
    append_utf8_lossy(text, bytes);
    return text;
}

inline void append_utf8_lossy(std::string& text, std::string_view bytes) {
    if (is_valid_utf8(bytes)) {
        text.append(bytes);
        return;
    }
    text.reserve(text.size() + bytes.size() + 16);
    while (!bytes.empty()) {
        const std::size_t ascii = ascii_run(bytes);
        text.append(bytes.substr(0, ascii));
        bytes.remove_prefix(ascii);
        if (bytes.empty()) {
            break;
        }
        if (const std::size_t length = utf8_sequence_length(bytes); length != 0) {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        } else {
            text.append(replacement_character);
            bytes.remove_prefix(invalid_prefix_length(bytes));
        }
    }
}

} // namespace utf8_detail

using utf8_detail::append_utf8_lossy;
using utf8_detail::decode_utf8_lossy;
using utf8_detail::is_valid_utf8;

namespace json_detail {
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
inline char* escape_into(std::string_view text, char* out) {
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
inline void append_escaped_valid(std::string& out, std::string_view text) {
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

} // namespace json_detail

namespace json {
using namespace json_detail;
inline void append_escaped(std::string& out, std::string_view text) {
    if (is_valid_utf8(text)) {
        append_escaped_valid(out, text);
    } else {
        append_escaped_valid(out, decode_utf8_lossy(text));
    }
}

} // namespace json

namespace junit_detail {
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";
constexpr std::string_view section_open = "<![CDATA[";
constexpr std::string_view section_close = "]]>";

// What a byte needs beyond being copied. Besides each encoding's own markup, every encoding
// treats bytes below 0x20 (control characters) and at 0xEF (lead byte of U+FFFE and
// U+FFFF), which XML 1.0 cannot carry.
enum Special : std::uint8_t { Plain = 0, Forbidden, LeadEF, Markup, LineBreak };

constexpr std::array<std::uint8_t, 256> base_table() {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t b = 0; b < 0x20; ++b) {
        table[b] = Forbidden;
    }
    table['\t'] = Plain;
    table[0xEF] = LeadEF;
    return table;
}

constexpr std::array<std::uint8_t, 256> make_cdata_table() {
    auto table = base_table();
    table['>'] = Markup;
    table['?'] = Markup;
    table['\n'] = LineBreak;
    table['\r'] = LineBreak;
    return table;
}

constexpr std::array<std::uint8_t, 256> make_attribute_table() {
    auto table = base_table();
    for (const unsigned char c : {'&', '<', '>', '"', '\t', '\n', '\r'}) {
        table[c] = Markup;
    }
    return table;
}

constexpr auto cdata_table = make_cdata_table();
constexpr auto attribute_table = make_attribute_table();

// Length of the U+FFFE or U+FFFF sequence at position i, or 0 when another character starts
// there. The text is valid UTF-8, so 0xEF is always followed by two more bytes.
inline std::size_t noncharacter_length(std::string_view text, std::size_t i) {
    if (i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
        return 3;
    }
    return 0;
}

// Writes through a pointer into room made beforehand.
struct Cursor {
    char* at;

    void put(std::string_view piece) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    }
    void put(char c) { *at++ = c; }
};

// Writes a Forbidden or LeadEF byte at i, or U+FFFD for the character it starts; returns the
// number of input bytes consumed.
inline std::size_t put_unrepresentable(Cursor& out, std::string_view text, std::size_t i,
                                       std::uint8_t special) {
    const std::size_t length = special == Forbidden ? 1 : noncharacter_length(text, i);
    if (length == 0) {
        out.put(text[i]);
        return 1;
    }
    out.put(replacement_character);
    return length;
}

constexpr bool is_line_break(char c) { return c == '\n' || c == '\r'; }

// The character data of text from i up to end (or a little past it, to finish a character);
// returns where it stopped. What each character writes depends only on its neighbours: a ">"
// after "]]" and a "?" after "<" close the section and open a new one first; a line break
// closes the section unless the previous character was a line break, writes its reference,
// and opens a new section unless the next character is a line break, so consecutive breaks
// share one pair of sections.
inline std::size_t encode_cdata(std::string_view text, std::size_t i, std::size_t end,
                                Cursor& out) {
    while (i < end) {
        const char c = text[i];
        const std::uint8_t special = cdata_table[static_cast<unsigned char>(c)];
        if (special == Plain) {
            out.put(c);
            ++i;
        } else if (special == LineBreak) {
            if (i == 0 || !is_line_break(text[i - 1])) {
                out.put(section_close);
            }
            out.put(c == '\n' ? "&#xA;" : "&#xD;");
            if (i + 1 == text.size() || !is_line_break(text[i + 1])) {
                out.put(section_open);
            }
            ++i;
        } else if (special == Markup) {
            if (c == '>' ? i >= 2 && text[i - 1] == ']' && text[i - 2] == ']'
                         : i >= 1 && text[i - 1] == '<') {
                out.put(section_close);
                out.put(section_open);
            }
            out.put(c);
            ++i;
        } else {
            i += put_unrepresentable(out, text, i, special);
        }
    }
    return i;
}

inline std::string_view entity(char c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\t':
        return "&#x9;";
    case '\n':
        return "&#xA;";
    default:
        return "&#xD;";
    }
}

// The attribute value of text from i up to end (or a little past it); returns where it stopped.
inline std::size_t encode_attribute(std::string_view text, std::size_t i, std::size_t end,
                                    Cursor& out) {
    while (i < end) {
        const std::uint8_t special = attribute_table[static_cast<unsigned char>(text[i])];
        if (special == Plain) {
            out.put(text[i]);
            ++i;
        } else if (special == Markup) {
            out.put(entity(text[i]));
            ++i;
        } else {
            i += put_unrepresentable(out, text, i, special);
        }
    }
    return i;
}

using RangeEncoder = std::size_t (*)(std::string_view, std::size_t, std::size_t, Cursor&);

// Input bytes encoded per step.
constexpr std::size_t chunk_size = 4096;

// Encodes chunk by chunk, each into room for its worst case (MaxExpansion output bytes per
// input byte), so that the encoder writes through a plain pointer instead of growing the
// string piece by piece.
template <std::size_t MaxExpansion, RangeEncoder Encode>
void append_in_chunks(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = std::min(text.size(), i + chunk_size);
        const std::size_t start = out.size();
        out.resize_and_overwrite(start + (end - i) * MaxExpansion, [&](char* data, std::size_t) {
            Cursor cursor{data + start};
            i = Encode(text, i, end, cursor);
            return static_cast<std::size_t>(cursor.at - data);
        });
    }
}

// The most output one input byte can need: a line break between two other characters writes
// "]]>&#xA;<![CDATA["; in an attribute, '"' writes "&quot;".
constexpr std::size_t max_cdata_expansion = 17;
constexpr std::size_t max_attribute_expansion = 6;

inline void append_cdata_valid(std::string& out, std::string_view text) {
    // Room for text with a line break every few dozen bytes and for the last chunk's worst
    // case, so that a long text is not moved again just before its end.
    out.reserve(out.size() + text.size() + text.size() / 2 +
                std::min(text.size(), chunk_size) * max_cdata_expansion);
    out += section_open;
    append_in_chunks<max_cdata_expansion, encode_cdata>(out, text);
    out += section_close;
}

} // namespace junit_detail

namespace junit {
using namespace junit_detail;
inline void append_cdata(std::string& out, std::string_view output) {
    if (is_valid_utf8(output)) {
        append_cdata_valid(out, output);
    } else {
        append_cdata_valid(out, decode_utf8_lossy(output));
    }
}

inline void append_attribute(std::string& out, std::string_view text) {
    if (is_valid_utf8(text)) {
        append_in_chunks<max_attribute_expansion, encode_attribute>(out, text);
    } else {
        append_in_chunks<max_attribute_expansion, encode_attribute>(out, decode_utf8_lossy(text));
    }
}

} // namespace junit

} // namespace reference
