#include "test_runner/report/junit_encoding.hpp"

#include "test_runner/records/byte_scan.hpp"
#include "test_runner/platform/large_buffer.hpp"
#include "test_runner/records/utf8.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace test_runner::report::junit {

namespace {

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
std::size_t noncharacter_length(std::string_view text, std::size_t i) {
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

constexpr bool is_line_break(char c) { return c == '\n' || c == '\r'; }

// Writes the character at i, which starts with a byte from 0x80 up: copied when it is well
// formed and XML can carry it, else U+FFFD in its place; returns the input bytes consumed.
std::size_t put_multibyte(Cursor& out, std::string_view text, std::size_t i) {
    const std::string_view rest = text.substr(i);
    const std::size_t length = utf8_sequence_length(rest);
    if (length == 0) {
        out.put(replacement_character);
        return utf8_invalid_subpart_length(rest);
    }
    if (rest[0] == '\xEF' && noncharacter_length(text, i) != 0) {
        out.put(replacement_character);
    } else {
        out.put(rest.substr(0, length));
    }
    return length;
}

// The bytes that are not simply copied into character data.
using CdataSpecial = scan::ByteSet<0x20, '>', '?'>;

// The character data of text from i up to end (or a little past it, to finish a character);
// returns where it stopped. What each character writes depends only on its neighbours: a ">"
// after "]]" and a "?" after "<" close the section and open a new one first; a line break
// closes the section unless the previous character was a line break, writes its reference,
// and opens a new section unless the next character is a line break, so consecutive breaks
// share one pair of sections. The neighbours looked at are ASCII bytes, which mean the same
// before and after invalid sequences are replaced.
std::size_t encode_cdata(std::string_view text, std::size_t i, std::size_t end, Cursor& cursor) {
    // A local cursor: stores through its pointer cannot alias it, so it stays in a register.
    Cursor out = cursor;
    while (true) {
        i = scan::copy_until<CdataSpecial>(text.data(), i, end, out.at);
        if (i >= end) {
            cursor = out;
            return i;
        }
        const char c = text[i];
        const std::uint8_t special = cdata_table[static_cast<unsigned char>(c)];
        if (static_cast<unsigned char>(c) >= 0x80) {
            i += put_multibyte(out, text, i);
        } else if (special == Plain) {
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
            out.put(replacement_character);
            ++i;
        }
    }
}

std::string_view entity(char c) {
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

// The bytes that are not simply copied into an attribute value.
using AttributeSpecial = scan::ByteSet<0x20, '&', '<', '>', '"'>;

// The attribute value of text from i up to end (or a little past it); returns where it stopped.
std::size_t encode_attribute(std::string_view text, std::size_t i, std::size_t end,
                             Cursor& cursor) {
    // A local cursor: stores through its pointer cannot alias it, so it stays in a register.
    Cursor out = cursor;
    while (true) {
        i = scan::copy_until<AttributeSpecial>(text.data(), i, end, out.at);
        if (i >= end) {
            cursor = out;
            return i;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            i += put_multibyte(out, text, i);
        } else if (attribute_table[byte] == Markup) {
            out.put(entity(text[i]));
            ++i;
        } else {
            out.put(replacement_character);
            ++i;
        }
    }
}

using RangeEncoder = std::size_t (*)(std::string_view, std::size_t, std::size_t, Cursor&);

// Input bytes encoded per step.
constexpr std::size_t chunk_size = 16384;
// Room beyond each chunk's worst case: a character started near the chunk's end is finished
// in it, and the bulk copy may write a little past what it copies.
constexpr std::size_t chunk_slack = 3 + scan::copy_overrun;

// Encodes text from i up to stop (or a little past it, to finish a character) chunk by chunk,
// each into room for its worst case (MaxExpansion output bytes per input byte), so that the
// encoder writes through a plain pointer instead of growing the string piece by piece.
// Returns where it stopped.
template <std::size_t MaxExpansion, RangeEncoder Encode>
std::size_t append_range(std::string& out, std::string_view text, std::size_t i, std::size_t stop) {
    while (i < stop) {
        const std::size_t end = std::min(stop, i + chunk_size);
        const std::size_t start = out.size();
        out.resize_and_overwrite(start + (end - i) * MaxExpansion + chunk_slack,
                                 [&](char* data, std::size_t) {
                                     Cursor cursor{data + start};
                                     i = Encode(text, i, end, cursor);
                                     return static_cast<std::size_t>(cursor.at - data);
                                 });
    }
    return i;
}

template <std::size_t MaxExpansion, RangeEncoder Encode>
void append_in_chunks(std::string& out, std::string_view text) {
    append_range<MaxExpansion, Encode>(out, text, 0, text.size());
}

// The most output one input byte can need: a line break between two other characters writes
// "]]>&#xA;<![CDATA["; in an attribute, '"' writes "&quot;".
constexpr std::size_t max_cdata_expansion = 17;
constexpr std::size_t max_attribute_expansion = 6;

void append_cdata_valid(std::string& out, std::string_view text) {
    // Room for text with a line break every few dozen bytes and for the last chunk's worst
    // case, so that a long text is not moved again just before its end.
    reserve_for_filling(out, out.size() + text.size() + text.size() / 2 +
                                 std::min(text.size(), chunk_size) * max_cdata_expansion +
                                 chunk_slack);
    out += section_open;
    append_in_chunks<max_cdata_expansion, encode_cdata>(out, text);
    out += section_close;
}

constexpr bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

CaseNames unit_names(std::string_view name) {
    // The separator found last by a left-to-right scan, as splitting at every "::" finds it
    // (in "a:::b" that is the first two colons).
    std::size_t last = std::string_view::npos;
    for (std::size_t at = name.find("::"); at != std::string_view::npos;
         at = name.find("::", at + 2)) {
        last = at;
    }
    if (last == std::string_view::npos) {
        return {"crate", name};
    }
    return {name.substr(0, last), name.substr(last + 2)};
}

CaseNames doctest_names(std::string_view name) {
    const std::size_t at = name.find(" - ");
    if (at == std::string_view::npos) {
        return {"doctest", trimmed(name)};
    }
    return {trimmed(name.substr(0, at)), trimmed(name.substr(at + 3))};
}

} // namespace

void append_cdata(std::string& out, std::string_view output) { append_cdata_valid(out, output); }

void append_attribute(std::string& out, std::string_view text) {
    append_in_chunks<max_attribute_expansion, encode_attribute>(out, text);
}

void CdataPieces::append_next(std::string& out, std::size_t input_bytes) {
    if (finished_) {
        return;
    }
    if (!started_) {
        out += section_open;
        started_ = true;
    }
    const std::size_t stop = std::min(text_.size(), at_ + std::max<std::size_t>(input_bytes, 1));
    at_ = append_range<max_cdata_expansion, encode_cdata>(out, text_, at_, stop);
    if (at_ >= text_.size()) {
        out += section_close;
        finished_ = true;
    }
}

CaseNames case_names(const TestDescriptor& descriptor) {
    switch (descriptor.case_kind) {
    case CaseKind::Integration:
        // A grouped case (group::name, Fixture::name) keeps its group as the class.
        if (descriptor.name.find("::") != std::string_view::npos) {
            return unit_names(descriptor.name);
        }
        return {"integration", descriptor.name};
    case CaseKind::Unit:
        return unit_names(descriptor.name);
    case CaseKind::Doctest:
        return doctest_names(descriptor.name);
    case CaseKind::Unknown:
        break;
    }
    return {"unknown", descriptor.name};
}

} // namespace test_runner::report::junit
